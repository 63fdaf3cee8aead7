// The modern reader, driven from memory: each row is a small drawing whose primitives (before
// they become records) or passed-over counts are compared with what the entity rules say.

#include "dxf/modern_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dxf/drawing_failure.h"
#include "dxf/drawing_signature.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"
#include "support/dxf_builder.h"
#include "support/modern_reading.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

// Copies every primitive field a test checks; layer, pen and text are copied into their own
// strings so they outlive the Draw call.
struct Drawn {
  PrimitiveKind kind;
  std::string layer, pen, text;
  double x1, y1, x2, y2, radius, start, end, height, rotation;
  int horizontal, vertical;
};

// Keeps primitives in drawing order; the tests address them by index.
class Recorder final : public PrimitiveSink {
 public:
  void Draw(const Primitive& p) override {
    drawn.push_back(Drawn{p.kind, std::string(p.layer), std::string(p.pen), std::string(p.text),
                          p.x1, p.y1, p.x2, p.y2, p.radius, p.startAngle, p.endAngle, p.height,
                          p.rotation, p.horizontal, p.vertical});
  }
  std::vector<Drawn> drawn;
};

struct Result {
  std::vector<Drawn> drawn;
  std::vector<std::string> passedOver;  // PassedOver::Lines()
};

// "0|LINE|8|0" -> one group value per line.
std::string Lines(std::string_view pipes) { return testing::DxfBuilder().Groups(pipes).Text(); }

// An AC1015 drawing: a LAYER table with these entries and a BLOCKS section with these blocks
// (each left out when empty), then the entities.
std::string Drawing(std::string_view layers, std::string_view blocks, std::string_view entities) {
  // Always writes an AC1015 header and closes the ENTITIES section with EOF; the layer table gets
  // fixed table groups of its own as the second argument.
  testing::DxfBuilder dxf;
  dxf.Header("AC1015");
  if (!layers.empty()) dxf.LayerTable(layers, "5|2|100|AcDbSymbolTable|70|3");
  if (!blocks.empty()) dxf.Section("BLOCKS", blocks);
  return dxf.Section("ENTITIES", entities).Eof().Text();
}

// Starts from the thousand-fold setup, under which the tests take a record unit to be 0.001, and
// stores the mapping mode text in kMappingModeSlot, empty by default.
PenSetup Pens(std::string_view mapping = "") {
  PenSetup pens = testing::ThousandFold();
  pens.table[kMappingModeSlot] = std::string(mapping);
  return pens;
}

// Records are written in CP932, and input is read in 64-byte chunks unless a test passes
// LineReader::kDefaultChunkSize for its long inputs.
Result Read(const std::string& dxf, const PenSetup& pens = Pens(), std::size_t chunk = 64) {
  Recorder recorder;
  std::vector<std::string> passedOver = testing::ReadModern(dxf, recorder, pens, "CP932", chunk);
  return Result{recorder.drawn, std::move(passedOver)};
}

void ExpectNear(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-9) << what;
}

void ExpectLine(const Drawn& d, double x1, double y1, double x2, double y2) {
  ASSERT_EQ(d.kind, PrimitiveKind::Line);
  ExpectNear(d.x1, x1, "x1");
  ExpectNear(d.y1, y1, "y1");
  ExpectNear(d.x2, x2, "x2");
  ExpectNear(d.y2, y2, "y2");
}

void ExpectArc(const Drawn& d, double cx, double cy, double r, double start, double end) {
  ASSERT_EQ(d.kind, PrimitiveKind::Arc);
  ExpectNear(d.x1, cx, "cx");
  ExpectNear(d.y1, cy, "cy");
  ExpectNear(d.radius, r, "radius");
  ExpectNear(d.start, start, "start");
  ExpectNear(d.end, end, "end");
}

// Each case must give the same single line (1,2)-(3,4). The order of groups, handles and subclass
// markers, coordinates inside a 102 group or after 1001 extended data, and padded or zero-led
// codes all leave it unchanged.
TEST(ModernReader, AnEntitysGroupsCountInAnyOrderAndOnlyItsOwn) {
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {"R12 order", "0|LINE|8|0|10|1|20|2|11|3|21|4"},
      {"handle, owner, subclass markers first",
       "0|LINE|5|1F|330|1A|100|AcDbEntity|8|0|100|AcDbLine|10|1|20|2|30|0|11|3|21|4|31|0"},
      {"end point before start point", "0|LINE|11|3|21|4|10|1|20|2|8|0"},
      {"application group with coordinates in it",
       "0|LINE|102|{ACAD_REACTORS|10|99|330|2|102|}|8|0|10|1|20|2|11|3|21|4"},
      {"extended data after the own groups", "0|LINE|8|0|10|1|20|2|11|3|21|4|1001|APP|10|99|20|99"},
      {"left-aligned and padded codes", "  0|LINE|  8|0|010|1|20 |2|11|3|21|4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing("", "", c.line));
    ASSERT_EQ(result.drawn.size(), 1u);
    ExpectLine(result.drawn[0], 1, 2, 3, 4);
    EXPECT_TRUE(result.passedOver.empty());
  }
}

TEST(ModernReader, MissingGroupsTakeTheirDefaultsNotThePreviousEntitys) {
  // Each entity must start from defaults. The second LINE sets only x1 and must draw (1,0)-(0,0),
  // not inherit the first's 6, 7 or 8. The CIRCLE without 40 gets radius 1, and the second TEXT
  // gets height 2.5 and x 0, not the first's 7 and 1.
  const Result result = Read(Drawing("", "",
                                     "0|LINE|8|0|10|5|20|6|11|7|21|8"
                                     "|0|LINE|8|0|10|1"
                                     "|0|CIRCLE|8|0|10|2|20|3"
                                     "|0|TEXT|8|0|10|1|20|1|40|7|1|A"
                                     "|0|TEXT|8|0|1|B"));
  ASSERT_EQ(result.drawn.size(), 5u);
  ExpectLine(result.drawn[1], 1, 0, 0, 0);
  EXPECT_EQ(result.drawn[2].kind, PrimitiveKind::Circle);
  EXPECT_EQ(result.drawn[2].radius, 1.0);
  EXPECT_EQ(result.drawn[4].height, 2.5);
  EXPECT_EQ(result.drawn[4].x1, 0.0);
  EXPECT_EQ(result.drawn[4].vertical, 0);
}

TEST(ModernReader, ExtrusionFromBelowMirrorsArcsAndTiltedOnesArePassedOver) {
  struct Case {
    const char* name;
    const char* arc;
    bool drawn;
    double cx, start, end;
  };
  // Extrusion (0,0,-1) views the arc from below, mirroring x: centre 2 becomes -2, and angles
  // 10..80 become 180-80 = 100 .. 180-10 = 170. A slight tilt of 0.01 still counts as from below,
  // while (0.5,0,0.8) is out of the plane and is passed over.
  const Case cases[] = {
      {"up", "0|ARC|8|0|10|2|20|1|40|1|50|10|51|80", true, 2, 10, 80},
      {"from below", "0|ARC|8|0|10|2|20|1|40|1|50|10|51|80|210|0|220|0|230|-1", true, -2, 100, 170},
      {"nearly from below", "0|ARC|8|0|10|2|20|1|40|1|50|10|51|80|210|0.01|220|0|230|-1", true, -2,
       100, 170},
      {"tilted", "0|ARC|8|0|10|2|20|1|40|1|50|10|51|80|210|0.5|220|0|230|0.8", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing("", "", c.arc));
    if (!c.drawn) {
      EXPECT_TRUE(result.drawn.empty());
      ASSERT_EQ(result.passedOver.size(), 1u);
      EXPECT_EQ(result.passedOver[0], "ARC 1 (not in the drawing plane)");
      continue;
    }
    ASSERT_EQ(result.drawn.size(), 1u);
    ExpectArc(result.drawn[0], c.cx, 1, 1, c.start, c.end);
  }
}

TEST(ModernReader, PolylineBulgesTurnEitherWayAndClosedAddsTheLastSide) {
  // A unit square's first side as a half circle; bulge 1 turns counter-clockwise.
  struct Case {
    const char* name;
    const char* polyline;
    std::size_t primitives;
    double start, end;  // the half circle on the side from (0,0) to (2,0)
  };
  // The side (0,0)-(2,0) with bulge 1 or -1 is a half circle of centre (1,0) and radius 1: bulge 1
  // runs from 180 to 0, and bulge -1 from 0 to 180. An open polyline gives the arc and one line;
  // the closed flag 70 of 1 adds the line (2,2)-(0,0).
  const Case cases[] = {
      {"LWPOLYLINE, positive, open",
       "0|LWPOLYLINE|8|0|90|3|70|0|10|0|20|0|42|1|10|2|20|0|10|2|20|2", 2, 180, 0},
      {"LWPOLYLINE, negative, closed",
       "0|LWPOLYLINE|8|0|90|3|70|1|10|0|20|0|42|-1|10|2|20|0|10|2|20|2", 3, 0, 180},
      {"POLYLINE with VERTEX and SEQEND",
       "0|POLYLINE|8|0|66|1|70|1|0|VERTEX|8|0|10|0|20|0|42|1|0|VERTEX|8|0|10|2|20|0"
       "|0|VERTEX|8|0|10|2|20|2|0|SEQEND",
       3, 180, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing("", "", c.polyline));
    ASSERT_EQ(result.drawn.size(), c.primitives);
    ExpectArc(result.drawn[0], 1, 0, 1, c.start, c.end);
    ExpectLine(result.drawn[1], 2, 0, 2, 2);
    if (c.primitives == 3) ExpectLine(result.drawn[2], 2, 2, 0, 0);
  }
}

TEST(ModernReader, PolylinesFlaggedThreeDimensionalAreProjectedAndEdgelessMeshesDrawNothing) {
  // Flag 70 of 8 marks a 3D polyline: its vertices' z values 5 and -5 are dropped, and one line
  // (1,2)-(3,4) is drawn.
  const Result projected = Read(Drawing("", "",
                                        "0|POLYLINE|8|0|66|1|70|8|0|VERTEX|8|0|10|1|20|2|30|5|70|32"
                                        "|0|VERTEX|8|0|10|3|20|4|30|-5|70|32|0|SEQEND"));
  ASSERT_EQ(projected.drawn.size(), 1u);
  ExpectLine(projected.drawn[0], 1, 2, 3, 4);

  // Flag 64 with a single vertex of flag 192 forms a polyface with no faces; the only primitive is
  // the LINE after SEQEND, from (0,0) to (1,0).
  const Result mesh = Read(Drawing("", "",
                                   "0|POLYLINE|8|0|66|1|70|64|0|VERTEX|8|0|10|1|20|2|70|192"
                                   "|0|SEQEND|0|LINE|8|0|11|1"));
  ASSERT_EQ(mesh.drawn.size(), 1u);
  EXPECT_TRUE(mesh.passedOver.empty());  // a polyface without faces shows no edge
}

TEST(ModernReader, BrokenStructureIsPassedOverWithItsReason) {
  struct Case {
    const char* name;
    std::string dxf;
    std::size_t drawn;
    std::vector<std::string> passedOver;
  };
  // Passed-over lines read "KIND count (reason)". Kinds sharing a reason share one line, in the
  // order they first appear, as HATCH 2, WIPEOUT 1, POINT 1 shows.
  const Case cases[] = {
      {"POLYLINE without SEQEND, then a LINE",
       Drawing("", "", "0|POLYLINE|8|0|66|1|0|VERTEX|10|1|20|1|0|VERTEX|10|2|20|2|0|LINE|8|0"),
       1,
       {"POLYLINE 1 (without SEQEND)"}},
      {"INSERT of a block that does not exist",
       Drawing("", "", "0|INSERT|8|0|2|NONE|0|LINE"),
       1,
       {"INSERT 1 (the block does not exist)"}},
      {"the file ends inside an entity",
       Lines("0|SECTION|2|ENTITIES|0|LINE|8|0|10|1|20|2|0|LINE|8|0|10|1"),
       1,
       {"LINE 1 (the file ends inside it)"}},
      {"the file ends on a code without its value",
       Lines("0|SECTION|2|ENTITIES|0|LINE|8|0|10"),
       0,
       {"LINE 1 (the file ends inside it)"}},
      {"everything else by kind",
       Drawing("", "", "0|HATCH|8|0|0|WIPEOUT|8|0|0|HATCH|8|0|0|POINT|8|0"),
       0,
       {"HATCH 2, WIPEOUT 1, POINT 1 (no record form)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(c.dxf);
    EXPECT_EQ(result.drawn.size(), c.drawn);
    EXPECT_EQ(result.passedOver, c.passedOver);
  }
}

TEST(ModernReader, OnlyVisibleModelSpaceIsDrawn) {
  // ON is drawn. OFF has a negative colour and FROZEN has flag 70 of 1, so entities on them are
  // passed over. NOT_IN_TABLE, missing from the table, is still drawn.
  const std::string layers =
      "0|LAYER|5|10|100|AcDbSymbolTableRecord|2|ON|62|1|70|0"
      "|0|LAYER|5|11|2|OFF|62|-1|70|0"
      "|0|LAYER|5|12|2|FROZEN|62|1|70|1";
  const std::string blocks =
      "0|BLOCK|8|0|2|*Paper_Space|10|0|20|0|0|LINE|8|0|0|TEXT|8|0|1|x|0|ENDBLK";
  // Of six lines, two are drawn: the first one on ON and the one on NOT_IN_TABLE. 67|1 puts one
  // line in paper space and 60|1 makes one invisible. The paper space block's LINE and TEXT are
  // counted together with the entity in paper space, and that passed-over line comes first.
  const Result result = Read(Drawing(layers, blocks,
                                     "0|LINE|8|ON|0|LINE|8|OFF|0|LINE|8|FROZEN|0|LINE|8|ON|67|1"
                                     "|0|LINE|8|ON|60|1|0|LINE|8|NOT_IN_TABLE"));
  EXPECT_EQ(result.drawn.size(), 2u);
  const std::vector<std::string> expected = {
      "LINE 2, TEXT 1 (in paper space)", "LINE 1 (on a layer that is off)",
      "LINE 1 (on a layer that is frozen)", "LINE 1 (invisible)"};
  EXPECT_EQ(result.passedOver, expected);
}

TEST(ModernReader, PensFollowLayerLinetypeAndColourInThatOrder) {
  // Color mode maps colour 3 to Wire, and Layer mode maps the layer's position 1 to Bus; DASHES is
  // the table's second entry, so it takes slot 1.
  PenSetup color = Pens("Color");
  color.table[3] = std::string(PenCode(PenStyle::Wire));
  PenSetup layer = Pens("Layer");
  layer.table[1] = std::string(PenCode(PenStyle::Bus));
  const std::string layers =
      "0|LAYER|5|10|2|SOLIDS|62|7|6|CONTINUOUS|0|LAYER|5|11|2|DASHES|62|7|6|DASHED";
  struct Case {
    const char* name;
    const PenSetup& pens;
    const char* line;
    std::string_view pen;
  };
  // The pen follows the line's own linetype in any case; BYLAYER falls back to the layer's
  // linetype, and an unknown layer to CONTINUOUS. The colour slot comes next: 19 mod 16 = 3 finds
  // Wire, while colour 256 looks nothing up and keeps Dashed.
  const Case cases[] = {
      {"the layer's linetype", Pens(), "0|LINE|8|DASHES", PenCode(PenStyle::Dashed)},
      {"the line's own linetype, any case", Pens(), "0|LINE|8|DASHES|6|dot",
       PenCode(PenStyle::Dotted)},
      {"BYLAYER changes nothing", Pens(), "0|LINE|8|DASHES|6|BYLAYER", PenCode(PenStyle::Dashed)},
      {"an unknown layer is CONTINUOUS", Pens(), "0|LINE|8|ELSEWHERE", PenCode(PenStyle::Solid)},
      {"the colour's slot", color, "0|LINE|8|DASHES|62|3", PenCode(PenStyle::Wire)},
      {"colour Mod 16", color, "0|LINE|8|DASHES|62|19", PenCode(PenStyle::Wire)},
      {"BYLAYER colour looks nothing up", color, "0|LINE|8|DASHES|62|256",
       PenCode(PenStyle::Dashed)},
      {"the layer's position", layer, "0|LINE|8|DASHES|6|DOT", PenCode(PenStyle::Bus)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing(layers, "", c.line), c.pens);
    ASSERT_EQ(result.drawn.size(), 1u);
    EXPECT_EQ(result.drawn[0].pen, c.pen);
  }
}

// A block "B" with base point (1, 0): a line from its base along x, an arc and a text.
const char* const kBlock =
    "0|BLOCK|5|20|8|0|2|B|70|0|10|1|20|0|0|LINE|8|0|10|1|20|0|11|3|20|0"
    "|0|ARC|8|0|10|1|20|0|40|1|50|0|51|90|0|ENDBLK|5|21|8|0";

TEST(ModernReader, InsertsDrawTheirBlockThroughTheirTransform) {
  struct Case {
    const char* name;
    const char* insert;
    double x2, y2;           // the line's end (it starts at the insertion point (5, 5))
    double start, end;       // the arc's angles
    const char* passedOver;  // when the arc is not drawn as an arc
  };
  // Block B's line runs from its base (1,0) to (3,0), so once the base is subtracted it is 2 long
  // along x from the insertion point. Moved gives (7,5), turned 90 gives (5,7), mirrored gives
  // (3,5) and scaled twice gives (9,5). From below, x -5 is mirrored to 5 and the block is
  // mirrored in x, as with 41 of -1, so the arc 0..90 turns to 90..180.
  const Case cases[] = {
      {"moved", "0|INSERT|8|0|2|B|10|5|20|5", 7, 5, 0, 90, nullptr},
      {"turned by 90", "0|INSERT|8|0|2|B|10|5|20|5|50|90", 5, 7, 90, 180, nullptr},
      {"mirrored in x", "0|INSERT|8|0|2|B|10|5|20|5|41|-1", 3, 5, 90, 180, nullptr},
      {"from below", "0|INSERT|8|0|2|B|10|-5|20|5|210|0|220|0|230|-1", 3, 5, 90, 180, nullptr},
      {"scaled twice", "0|INSERT|8|0|2|B|10|5|20|5|41|2|42|2", 9, 5, 0, 90, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing("", kBlock, c.insert));
    ASSERT_GE(result.drawn.size(), 1u);
    ExpectLine(result.drawn[0], 5, 5, c.x2, c.y2);
    if (c.passedOver) {
      EXPECT_EQ(result.drawn.size(), 1u);
      EXPECT_EQ(result.passedOver, std::vector<std::string>{c.passedOver});
    } else {
      ASSERT_EQ(result.drawn.size(), 2u);
      EXPECT_NEAR(result.drawn[1].start, c.start, 1e-9);
      EXPECT_NEAR(result.drawn[1].end, c.end, 1e-9);
    }
  }
}

TEST(ModernReader, CirclesUnderUnequalScaleBecomeEllipsesDrawnAsLines) {
  // A circle of radius 1 stretched twice in x: x^2/4 + y^2 = 1 around (5, 5). With scale 1000
  // a record unit is 0.001: every vertex lies on the ellipse, every chord within 0.001 of it.
  const Result result = Read(Drawing("", "0|BLOCK|2|C|0|CIRCLE|8|0|40|1|0|ENDBLK",
                                     "0|INSERT|8|0|2|C|10|5|20|5|41|2|42|1"));
  // The vertex count is bounded both ways: more than 20 chords and fewer than 400 for this 4 by 2
  // ellipse.
  ASSERT_GT(result.drawn.size(), 20u);
  EXPECT_LT(result.drawn.size(), 400u);
  for (const auto& d : result.drawn) {
    ASSERT_EQ(d.kind, PrimitiveKind::Line);
    // u and v map the point back to the unit circle by halving x about centre 5, so a vertex on
    // the ellipse gives u^2 + v^2 = 1.
    const double u = (d.x1 - 5) / 2, v = d.y1 - 5;
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-9);
    const double mx = ((d.x1 + d.x2) / 2 - 5) / 2, my = (d.y1 + d.y2) / 2 - 5;
    EXPECT_GT(std::sqrt(mx * mx + my * my), 1.0 - 0.001);  // the chord's middle stays close
  }
  ExpectNear(result.drawn.back().x2, result.drawn.front().x1, "closed");
  EXPECT_TRUE(result.passedOver.empty());
}

TEST(ModernReader, AnArcOfAWholeTurnIsACircleAndOneOfNoTurnIsPassedOver) {
  struct Case {
    const char* name;
    std::string block;  // the ARC in block A, centre (1, 0), radius 1
    const char* insert;
    double cx, cy, r;  // the circle drawn; r 0: the arc is passed over
  };
  const char* const top = "0|INSERT|8|0|2|A";
  // Angle pairs 360 apart, in either order, give a circle. A pair equal as numbers, even when
  // written differently as 90 and 90.0, is passed over. Turned and scaled: centre (1,0) doubled to
  // (2,0), turned 90 to (0,2), then moved by (5,5) to (5,7), with radius 2.
  const std::vector<Case> cases = {
      {"0 to 360", "50|0|51|360", top, 1, 0, 1},
      {"90 to 450", "50|90|51|450", top, 1, 0, 1},
      {"-90 to 270", "50|-90|51|270", top, 1, 0, 1},
      {"360 to 0", "50|360|51|0", top, 1, 0, 1},
      {"turned and scaled", "50|0|51|360", "0|INSERT|8|0|2|A|10|5|20|5|50|90|41|2|42|2", 5, 7, 2},
      {"mirrored", "50|90|51|450", "0|INSERT|8|0|2|A|41|-1", -1, 0, 1},
      {"the same text", "50|90|51|90", top, 0, 0, 0},
      {"the same number", "50|90|51|90.0", top, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string block =
        "0|BLOCK|2|A|10|0|20|0|0|ARC|8|0|10|1|20|0|40|1|" + c.block + "|0|ENDBLK";
    const Result result = Read(Drawing("", block, c.insert));
    if (c.r == 0) {
      EXPECT_TRUE(result.drawn.empty());
      EXPECT_EQ(result.passedOver,
                std::vector<std::string>{"ARC 1 (start and end angle are equal)"});
      continue;
    }
    ASSERT_EQ(result.drawn.size(), 1u);
    EXPECT_EQ(result.drawn[0].kind, PrimitiveKind::Circle);
    ExpectNear(result.drawn[0].x1, c.cx, "cx");
    ExpectNear(result.drawn[0].y1, c.cy, "cy");
    ExpectNear(result.drawn[0].radius, c.r, "radius");
    EXPECT_TRUE(result.passedOver.empty());
  }
  // Stretched unequally, the whole turn is a closed ellipse of lines.
  const Result stretched = Read(Drawing(
      "", "0|BLOCK|2|A|10|0|20|0|0|ARC|8|0|40|1|50|90|51|450|0|ENDBLK", "0|INSERT|8|0|2|A|41|2"));
  ASSERT_GT(stretched.drawn.size(), 20u);
  ExpectNear(stretched.drawn.back().x2, stretched.drawn.front().x1, "closed x");
  ExpectNear(stretched.drawn.back().y2, stretched.drawn.front().y1, "closed y");
}

TEST(ModernReader, MinsertRepeatsAlongItsTurnedAxes) {
  // Two columns 10 apart (44) and two rows 20 apart (45), turned 90: a column step is (0,10) and a
  // row step is (-20,0). Each copy draws a line and an arc, 8 primitives in all, with the lines at
  // even indices and a row's columns drawn before the next row.
  const Result result =
      Read(Drawing("", kBlock, "0|INSERT|8|0|2|B|10|5|20|5|50|90|70|2|71|2|44|10|45|20"));
  ASSERT_EQ(result.drawn.size(), 8u);
  // Columns step along the turned x axis (up), rows along the turned y axis (left).
  ExpectLine(result.drawn[0], 5, 5, 5, 7);
  ExpectLine(result.drawn[2], 5, 15, 5, 17);
  ExpectLine(result.drawn[4], -15, 5, -15, 7);
  ExpectLine(result.drawn[6], -15, 15, -15, 17);
}

TEST(ModernReader, BlocksNestTakeTheInsertsLayerAndStopAtThemselves) {
  // INNER's first line is on layer 0 and takes TOP through both inserts, while its second keeps
  // OWN. The line (0,0)-(1,0) moves by INNER's (10,0) and OUTER's (100,0) to (110,0)-(111,0).
  // OUTER's insert of itself is passed over once, and the rest of OUTER still draws.
  const std::string blocks =
      "0|BLOCK|8|0|2|INNER|10|0|20|0|0|LINE|8|0|11|1|0|LINE|8|OWN|11|2|0|ENDBLK"
      "|0|BLOCK|8|0|2|OUTER|10|0|20|0|0|INSERT|8|0|2|INNER|10|10|20|0|0|INSERT|8|0|2|OUTER"
      "|0|ENDBLK";
  const Result result = Read(Drawing("", blocks, "0|INSERT|8|TOP|2|OUTER|10|100|20|0"));
  ASSERT_EQ(result.drawn.size(), 2u);
  ExpectLine(result.drawn[0], 110, 0, 111, 0);
  EXPECT_EQ(result.drawn[0].layer, "TOP");
  EXPECT_EQ(result.drawn[1].layer, "OWN");
  EXPECT_EQ(result.passedOver, std::vector<std::string>{"INSERT 1 (the block inserts itself)"});
}

TEST(ModernReader, DeepNestingAndExpansionBombsEndQuickly) {
  // B0 holds a line; B(k) inserts B(k-1): a chain 1000 deep.
  std::string deep = "0|BLOCK|2|B0|0|LINE|8|0|11|1|0|ENDBLK";
  for (int k = 1; k <= 1000; ++k) {
    deep += "|0|BLOCK|2|B" + std::to_string(k) + "|0|INSERT|8|0|2|B" + std::to_string(k - 1) +
            "|0|ENDBLK";
  }
  // The B1000 insert draws nothing and is the one insert passed over.
  const Result nested = Read(Drawing("", deep, "0|INSERT|8|0|2|B1000|0|INSERT|8|0|2|B15"));
  ASSERT_EQ(nested.drawn.size(), 1u);  // only B15's chain reaches its line within 16 levels
  EXPECT_EQ(nested.passedOver, std::vector<std::string>{"INSERT 1 (nested more than 16 deep)"});

  // Each level repeats the one below 100 times: 100^8 lines from a few hundred bytes.
  std::string bomb = "0|BLOCK|2|A0|0|LINE|8|0|11|1|0|ENDBLK";
  for (int k = 1; k <= 8; ++k) {
    bomb += "|0|BLOCK|2|A" + std::to_string(k) + "|0|INSERT|8|0|2|A" + std::to_string(k - 1) +
            "|70|10|71|10|0|ENDBLK";
  }
  // And an empty block repeated 2147483647 x 2147483647 times: nothing to draw, and no end.
  bomb += "|0|BLOCK|2|EMPTY|0|ENDBLK";
  // A2 is 10 x 10 copies of A1, each of which is 10 x 10 copies of A0's line: 100^2 = 10000 lines,
  // under the limit, so all are drawn. A8 would be 100^8, and EMPTY 2147483647 x 2147483647
  // placements; both pass 10000000 and are counted as INSERT 2, though EMPTY draws nothing.
  const Result bombed =
      Read(Drawing("", bomb,
                   "0|INSERT|8|0|2|A8|0|INSERT|8|0|2|A2"
                   "|0|INSERT|8|0|2|EMPTY|70|2147483647|71|2147483647|44|1|45|1"));
  EXPECT_EQ(bombed.drawn.size(), 10000u);
  EXPECT_EQ(bombed.passedOver,
            std::vector<std::string>{"INSERT 2 (would draw more than 10000000 primitives)"});
}

TEST(ModernReader, TextsStandAtTheirAlignmentPointAndAttributesAreDrawn) {
  struct Case {
    const char* name;
    const char* entities;
    double x, y;
    int horizontal, vertical;
  };
  // Without alignment groups 72 or 73 the text stands at 10/20; with either it stands at 11/21. An
  // attribute takes its vertical alignment from 74, so its 73 of 5 is not read as one. The
  // attribute with flag 70 of 1 is not drawn, and the empty block B adds nothing.
  const Case cases[] = {
      {"left on the baseline", "0|TEXT|8|0|10|1|20|2|11|9|21|9|40|1|1|T", 1, 2, 0, 0},
      {"centred", "0|TEXT|8|0|10|1|20|2|11|9|21|8|40|1|1|T|72|1", 9, 8, 1, 0},
      {"top", "0|TEXT|8|0|10|1|20|2|11|9|21|8|40|1|1|T|100|AcDbText|73|3", 9, 8, 0, 3},
      {"an attribute's vertical alignment is group 74",
       "0|INSERT|8|0|2|B|66|1|0|ATTRIB|8|0|10|1|20|2|11|9|21|8|1|T|73|5|74|3|0|ATTRIB|8|0|70|1|1|"
       "HIDDEN|0|SEQEND",
       9, 8, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read(Drawing("", "0|BLOCK|2|B|0|ENDBLK", c.entities));
    ASSERT_EQ(result.drawn.size(), 1u);
    const Drawn& text = result.drawn[0];
    EXPECT_EQ(text.kind, PrimitiveKind::Text);
    EXPECT_EQ(text.text, "T");
    EXPECT_EQ(text.x1, c.x);
    EXPECT_EQ(text.y1, c.y);
    EXPECT_EQ(text.horizontal, c.horizontal);
    EXPECT_EQ(text.vertical, c.vertical);
  }
}

TEST(ModernReader, MTextLinesStandAPitchApartFromTheirAttachment) {
  // Three lines of height 3 (a pitch of 5) turned by 90 degrees: "down" is +x.
  struct Case {
    const char* name;
    const char* attachment;
    double firstX;  // the first line's x; the others follow 5 apart
    int horizontal, vertical;
  };
  // Turned 90, each line stands 5 further along +x. Top left starts at the insertion x 10, and
  // bottom right ends there, its first line at 10 - 2 x 5 = 0. Middle centre puts its middle line
  // at 11.5, half a height past 10.
  const Case cases[] = {
      {"top left", "1", 10, 0, 3},
      // Middle: written as bottom, the point half a height (1.5) further down.
      {"middle centre", "5", 6.5, 1, 1},
      {"bottom right", "9", 0, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result =
        Read(Drawing("", "",
                     std::string("0|MTEXT|8|0|100|AcDbMText|10|10|20|20|40|3|50|90|71|") +
                         c.attachment + "|3|{\\fArial;A\\P}|1|B\\PC}"));
    ASSERT_EQ(result.drawn.size(), 3u);
    const char* texts[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(result.drawn[k].text, texts[k]);
      EXPECT_NEAR(result.drawn[k].x1, c.firstX + 5 * k, 1e-9);
      EXPECT_NEAR(result.drawn[k].y1, 20, 1e-9);
      EXPECT_EQ(result.drawn[k].rotation, 90);
      EXPECT_EQ(result.drawn[k].horizontal, c.horizontal);
      EXPECT_EQ(result.drawn[k].vertical, c.vertical);
    }
  }
}

TEST(ModernReader, MTextPiecesKeepTheSpacesAtTheirEnds) {
  // Writers cut a long text into 250-byte group 3 pieces wherever the cut falls, spaces too;
  // only the whole text loses the spaces at its ends.
  const Result result =
      Read(Drawing("", "", "0|MTEXT|8|0|10|0|20|0|40|1|3|  bla |3|bla|3| bla |1|bla  "));
  ASSERT_EQ(result.drawn.size(), 1u);
  // Joined, the pieces give "  bla bla bla bla  ", and only the two outer runs of spaces are
  // dropped.
  EXPECT_EQ(result.drawn[0].text, "bla bla bla bla");
}

TEST(ModernReader, TextsAndLayerNamesAreWrittenInTheRecordsCodePage) {
  struct Case {
    const char* name;
    std::string header;
    std::string value;
    std::string written;
  };
  // 図 is 90 7D in CP932; é is E9 in CP1252 and missing from CP932.
  const Case cases[] = {
      {"UTF-8 from AC1021 on", "9|$ACADVER|1|AC1021", "\xE5\x9B\xB3%%d", "\x90\x7D\x81\x8B"},
      {"Shift-JIS by the code page", "9|$ACADVER|1|AC1015|9|$DWGCODEPAGE|3|ANSI_932", "\x90\x7D",
       "\x90\x7D"},
      {"a \\U+ escape", "9|$ACADVER|1|AC1015|9|$DWGCODEPAGE|3|ANSI_1252", "\\U+56F3", "\x90\x7D"},
      {"a character CP932 lacks", "9|$ACADVER|1|AC1015|9|$DWGCODEPAGE|3|ANSI_1252", "caf\xE9",
       "caf?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The value serves as both the layer name and the text, and only the text is checked. With
    // AC1021 the UTF-8 図 becomes 90 7D, and %%d becomes the degree sign 81 8B.
    const Result result = Read(testing::DxfBuilder()
                                   .Section("HEADER", c.header)
                                   .Section("ENTITIES", "0|TEXT|8|" + c.value + "|1|" + c.value)
                                   .Eof()
                                   .Text());
    ASSERT_EQ(result.drawn.size(), 1u);
    EXPECT_EQ(result.drawn[0].text, c.written);
  }
}

TEST(ModernReader, EllipsesAndSplinesBecomeLinesWithinARecordUnit) {
  // A quarter of an ellipse with semi-axes 4 and 1, and a spline through three fit points.
  const Result result =
      Read(Drawing("", "",
                   "0|ELLIPSE|8|0|10|0|20|0|11|4|21|0|40|0.25|41|0|42|1.5707963267948966"
                   "|0|SPLINE|8|0|70|8|71|3|74|3|11|0|21|0|11|1|21|1|11|2|21|0"));
  // A chord counts as on the ellipse when both its ends satisfy x^2/16 + y^2 > 0.999 and it starts
  // at y >= 0; at least 11 such chords must appear.
  std::size_t ellipse = 0;
  for (const auto& d : result.drawn) {
    ASSERT_EQ(d.kind, PrimitiveKind::Line);
    if (d.x1 * d.x1 / 16 + d.y1 * d.y1 > 0.999 && d.y1 >= 0 &&
        d.x2 * d.x2 / 16 + d.y2 * d.y2 > 0.999) {
      const double mx = (d.x1 + d.x2) / 2, my = (d.y1 + d.y2) / 2;
      // The chord's middle lies within 0.001 of the curve: inside, by less than the sag.
      EXPECT_GT(std::sqrt(mx * mx / 16 + my * my), 1 - 0.001);
      ++ellipse;
    }
  }
  EXPECT_GT(ellipse, 10u);
  // The first primitive starts at (4,0), the ellipse's point at parameter 0, and the last ends at
  // the spline's last fit point (2,0).
  ExpectLine(result.drawn.front(), 4, 0, result.drawn.front().x2, result.drawn.front().y2);
  const Drawn& last = result.drawn.back();
  EXPECT_NEAR(last.x2, 2, 1e-9);
  EXPECT_NEAR(last.y2, 0, 1e-9);
  EXPECT_TRUE(result.passedOver.empty());
}

TEST(ModernReader, AValueThatIsNotANumberFailsOnItsLine) {
  struct Case {
    const char* name;
    std::string dxf;
    std::int64_t line;
  };
  const Case cases[] = {
      {"a coordinate", Lines("0|SECTION|2|ENTITIES|0|LINE|8|0|10|abc|0|ENDSEC"), 10},
      {"a vertex", Lines("0|SECTION|2|ENTITIES|0|LWPOLYLINE|8|0|10|1|20|1e999"), 12},
      {"a colour out of range", Lines("0|SECTION|2|ENTITIES|0|LINE|8|0|62|3e9|0|ENDSEC"), 10},
      {"a group code", Lines("0|SECTION|2|ENTITIES|0|LINE|x|0"), 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Read(c.dxf);
      ADD_FAILURE() << "no failure";
    } catch (const DrawingFailure& failure) {
      EXPECT_EQ(failure.line(), c.line) << failure.what();
    }
  }
}

TEST(ModernReader, AMillionVertexPolylineIsDrawnWhileItIsRead) {
  // Closed by 70|1, with y alternating between 0 and 1: 199999 sides plus the closing one make
  // 200000 lines, the last from (199999,1) back to (0,0).
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n70\n1\n";
  const int vertices = 200000;
  for (int i = 0; i < vertices; ++i) {
    dxf += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 2) + "\n";
  }
  dxf += "0\nENDSEC\n0\nEOF\n";
  const Result result = Read(dxf, Pens(), LineReader::kDefaultChunkSize);
  ASSERT_EQ(result.drawn.size(), static_cast<std::size_t>(vertices));
  ExpectLine(result.drawn[0], 0, 0, 1, 1);
  ExpectLine(result.drawn.back(), vertices - 1, 1, 0, 0);  // the closing side
}

// What DrawEntity checks before drawing, a long LWPOLYLINE meets when its vertices begin to
// stream; an extrusion that comes after them cannot mirror what was drawn and is counted.
TEST(ModernReader, ALongPolylineDrawnWhileReadMeetsTheSameRules) {
  // Layer OFF's colour -1 turns it off, and an open polyline of 70000 vertices has 69999 sides.
  // When 230 of -1 comes after the vertices, the sides already streamed are drawn unmirrored, so
  // the first side is still (0,0)-(1,0).
  const struct {
    const char* what;
    const char* before;  // groups before the vertices
    const char* after;   // groups after them
    std::size_t drawn;
    std::vector<std::string> passedOver;
  } cases[] = {
      {"on a layer that is off", "8\nOFF\n", "", 0, {"LWPOLYLINE 1 (on a layer that is off)"}},
      {"invisible", "8\n0\n60\n1\n", "", 0, {"LWPOLYLINE 1 (invisible)"}},
      {"tilted", "8\n0\n210\n1\n230\n0\n", "", 0, {"LWPOLYLINE 1 (not in the drawing plane)"}},
      {"extrusion after the vertices",
       "8\n0\n",
       "230\n-1\n",
       69'999,
       {"LWPOLYLINE 1 (extrusion after 65536 vertices (drawn unmirrored))"}},
  };
  constexpr int kVertices = 70'000;
  std::string vertices;
  for (int i = 0; i < kVertices; ++i) vertices += "10\n" + std::to_string(i) + "\n20\n0\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the TABLES section comes from the builder; the ENTITIES section is raw line text, with
    // the vertices spliced between the before and after groups, and no header is written.
    const std::string dxf = testing::DxfBuilder()
                                .Section("TABLES", "0|TABLE|2|LAYER|0|LAYER|2|OFF|62|-1|0|ENDTAB")
                                .Text() +
                            "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n" + c.before + vertices +
                            c.after + "0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n";
    const Result result = Read(dxf, Pens(), LineReader::kDefaultChunkSize);
    ASSERT_EQ(result.drawn.size(), c.drawn + 1);  // and the LINE after it
    if (c.drawn > 0) ExpectLine(result.drawn[0], 0, 0, 1, 0);
    EXPECT_EQ(result.passedOver, c.passedOver);
  }
}

TEST(DrawingSignature, BinaryFilesAndVersions) {
  struct Case {
    const char* name;
    std::string text;
    bool binary;
    const char* version;
    bool modern;
  };
  // The binary sentinel holds a NUL, so the string is built with an explicit length of 22 bytes.
  // Versions from AC1012 on count as modern and AC1009 does not; a padded value is trimmed, and a
  // file without a HEADER gives an empty version.
  const Case cases[] = {
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), true, "", false},
      {"R12", Lines("0|SECTION|2|HEADER|9|$ACADVER|1|AC1009|0|ENDSEC"), false, "AC1009", false},
      {"R13", Lines("0|SECTION|2|HEADER|9|$ACADVER|1|AC1012|0|ENDSEC"), false, "AC1012", true},
      {"R2018, padded", Lines("  0|SECTION|  2|HEADER|  9|$ACADVER|  1|AC1032 |0|ENDSEC"), false,
       "AC1032", true},
      {"no header", Lines("0|SECTION|2|ENTITIES|0|LINE|8|0|0|ENDSEC"), false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineReader input(MemoryBytes(c.text));
    const DrawingSignature signature = ReadDrawingSignature(input);
    EXPECT_EQ(signature.binary, c.binary);
    EXPECT_EQ(signature.acadVersion, c.version);
    EXPECT_EQ(IsModernVersion(signature.acadVersion), c.modern);
  }
}

}  // namespace
}  // namespace plenvo
