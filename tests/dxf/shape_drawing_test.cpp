// Shapes drawn by their line form: SOLID, TRACE and 3DFACE outlines, mesh edges, MLINE element
// lines, and the blocks behind ACAD_TABLE and DIMENSION clones, constant ATTDEFs and xrefs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "dxf/modern_reader.h"
#include "rules/pen_setup.h"
#include "support/dxf_builder.h"
#include "support/modern_reading.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

// A line as its end points rounded to 1e-6, the smaller end first: edges compare in any order
// and direction.
using Segment = std::tuple<double, double, double, double>;

// Adding 0.0 turns -0.0 into 0.0, so a mirrored zero matches the expected tuple and prints the
// same.
double Rounded(double v) { return std::round(v * 1e6) / 1e6 + 0.0; }

// Keeps whichever end order is smaller, so (1,0)-(0,0) and (0,0)-(1,0) give one tuple.
Segment Normal(double x1, double y1, double x2, double y2) {
  Segment a{Rounded(x1), Rounded(y1), Rounded(x2), Rounded(y2)};
  Segment b{Rounded(x2), Rounded(y2), Rounded(x1), Rounded(y1)};
  return std::min(a, b);
}

// The lines and texts a drawing produced, with the kinds the reader passed over.
struct Result {
  std::vector<Segment> lines;  // sorted
  std::vector<Primitive> texts;
  std::vector<std::string> textValues;
  std::vector<std::string> passedOver;
};

// Lines are kept in their direction-free form and texts are kept whole. Any arc or circle fails
// the test, since these shapes must come only as lines.
class Recorder final : public PrimitiveSink {
 public:
  void Draw(const Primitive& p) override {
    if (p.kind == PrimitiveKind::Line) {
      result.lines.push_back(Normal(p.x1, p.y1, p.x2, p.y2));
    } else if (p.kind == PrimitiveKind::Text) {
      result.texts.push_back(p);
      result.textValues.emplace_back(p.text);
    } else {
      ADD_FAILURE() << "an arc or circle where only lines and texts belong";
    }
  }
  Result result;
};

// Sorting the drawn lines makes the comparison independent of the order the reader draws them in.
Result Read(std::string_view blocks, std::string_view entities) {
  testing::DxfBuilder dxf;
  dxf.Header("AC1015");
  if (!blocks.empty()) dxf.Section("BLOCKS", blocks);
  Recorder recorder;
  std::vector<std::string> passedOver =
      testing::ReadModern(dxf.Section("ENTITIES", entities).Eof().Text(), recorder);
  Result result = std::move(recorder.result);
  std::sort(result.lines.begin(), result.lines.end());
  result.passedOver = std::move(passedOver);
  return result;
}

// Puts the expected lines through the same Normal and sort, so a case can list its edges in any
// order and direction.
std::vector<Segment> Sorted(std::vector<Segment> segments) {
  for (auto& segment : segments) {
    const auto [x1, y1, x2, y2] = segment;
    segment = Normal(x1, y1, x2, y2);
  }
  std::sort(segments.begin(), segments.end());
  return segments;
}

struct Case {
  const char* name;
  const char* blocks;
  const char* entities;
  std::vector<Segment> lines;
  std::vector<std::string> passedOver;
};

// Compares the lines and the passed-over reasons together, so a shape both drawn and reported
// would fail.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Result result = Read(c.blocks, c.entities);
  EXPECT_EQ(result.lines, Sorted(c.lines));
  EXPECT_EQ(result.passedOver, c.passedOver);
}

// The mirrored TRACE negates x: (1,0) and (4,2) become (-1,0) and (-4,2). In the block case the
// insert at (100,0) with scale 2 sends (1,0) to (102,0). A fourth corner equal to the third gives
// the same triangle as no fourth corner.
TEST(ShapeDrawing, SolidTraceAndFaceAreTheirOutlines) {
  const Case cases[] = {
      // Corners stored 1-2-3-4 as a Z: the outline is the rectangle, not a bow tie.
      {"SOLID runs 1-2-4-3",
       "",
       "0|SOLID|8|0|10|0|20|0|11|10|21|0|12|0|22|5|13|10|23|5",
       {{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 0, 5}, {0, 5, 0, 0}},
       {}},
      {"SOLID without a fourth corner is a triangle",
       "",
       "0|SOLID|8|0|10|0|20|0|11|10|21|0|12|5|22|5",
       {{0, 0, 10, 0}, {10, 0, 5, 5}, {5, 5, 0, 0}},
       {}},
      {"SOLID whose fourth corner is its third",
       "",
       "0|SOLID|8|0|10|0|20|0|11|10|21|0|12|5|22|5|13|5|23|5",
       {{0, 0, 10, 0}, {10, 0, 5, 5}, {5, 5, 0, 0}},
       {}},
      {"TRACE seen from below is mirrored",
       "",
       "0|TRACE|8|0|10|1|20|0|11|4|21|0|12|1|22|2|13|4|23|2|210|0|220|0|230|-1",
       {{-1, 0, -4, 0}, {-4, 0, -4, 2}, {-4, 2, -1, 2}, {-1, 2, -1, 0}},
       {}},
      {"SOLID tilted out of the plane",
       "",
       "0|SOLID|8|0|10|0|20|0|11|1|21|0|12|0|22|1|210|1|220|0|230|0",
       {},
       {"SOLID 1 (not in the drawing plane)"}},
      {"SOLID in a block takes the insert's transform",
       "0|BLOCK|2|B|10|0|20|0|0|SOLID|8|0|10|0|20|0|11|1|21|0|12|0|22|1|0|ENDBLK",
       "0|INSERT|8|0|2|B|10|100|20|0|41|2|42|2",
       {{100, 0, 102, 0}, {102, 0, 100, 2}, {100, 2, 100, 0}},
       {}},
      // Bits 1 and 4: edges 1-2 and 3-4 hidden; z is dropped.
      {"3DFACE leaves its invisible edges out",
       "",
       "0|3DFACE|8|0|10|0|20|0|30|0|11|10|21|0|31|3|12|10|22|10|32|0|13|0|23|10|33|7|70|5",
       {{10, 0, 10, 10}, {0, 10, 0, 0}},
       {}},
      {"3DFACE with three corners",
       "",
       "0|3DFACE|8|0|10|0|20|0|11|4|21|0|12|0|22|3|13|0|23|3",
       {{0, 0, 4, 0}, {4, 0, 0, 3}, {0, 3, 0, 0}},
       {}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(ShapeDrawing, MeshesAreTheirVisibleEdgesOnce) {
  // Two squares side by side: 1 2 3 along the bottom, 4 5 6 along the top.
  const std::string grid =
      "|0|VERTEX|8|0|10|0|20|0|30|1|70|192|0|VERTEX|8|0|10|1|20|0|70|192"
      "|0|VERTEX|8|0|10|2|20|0|70|192|0|VERTEX|8|0|10|0|20|1|70|192"
      "|0|VERTEX|8|0|10|1|20|1|70|192|0|VERTEX|8|0|10|2|20|1|70|192";
  // Face 1 joins vertices 1,2,5,4 and face 2 joins 2,3,6,5; the edge between 2 and 5, from (1,0)
  // to (1,1), belongs to both.
  const std::string twoFaces = "0|POLYLINE|8|0|66|1|70|64|71|6|72|2" + grid +
                               "|0|VERTEX|8|0|70|128|71|1|72|2|73|5|74|4"
                               "|0|VERTEX|8|0|70|128|71|2|72|3|73|6|74|5|0|SEQEND";
  // Two triangles make the left square; the diagonal hidden from both sides.
  const std::string triangles = "0|POLYLINE|8|0|66|1|70|64" + grid +
                                "|0|VERTEX|8|0|70|128|71|1|72|2|73|-5"
                                "|0|VERTEX|8|0|70|128|71|-1|72|5|73|4|0|SEQEND";
  // Seven edges: two squares share their middle side, which is drawn only once.
  const std::vector<Segment> ladder = {{0, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 1}, {1, 1, 2, 1},
                                       {0, 0, 0, 1}, {1, 0, 1, 1}, {2, 0, 2, 1}};
  // The same six points as a 2 x 3 polygon mesh, row by row.
  const std::string mesh = "0|POLYLINE|8|0|66|1|70|16|71|2|72|3" + grid + "|0|SEQEND";
  const std::string closedN = "0|POLYLINE|8|0|66|1|70|48|71|2|72|3" + grid + "|0|SEQEND";
  // As 3 x 2, closed in M: the first row joins the last.
  const std::string closedM = "0|POLYLINE|8|0|66|1|70|17|71|3|72|2" + grid + "|0|SEQEND";
  // Closing in N joins the last column to the first in each row, adding (0,0)-(2,0) and
  // (0,1)-(2,1).
  std::vector<Segment> withN = ladder;
  withN.insert(withN.end(), {{0, 0, 2, 0}, {0, 1, 2, 1}});
  // As 3 rows of 2, the rows are (0,0)(1,0), (2,0)(0,1) and (1,1)(2,1). That gives three row edges
  // and four edges between neighbouring rows, and closing in M adds (1,1)-(0,0) and (2,1)-(1,0),
  // nine in all.
  const std::vector<Segment> threeByTwo = {{0, 0, 1, 0}, {2, 0, 0, 1}, {1, 1, 2, 1},
                                           {0, 0, 2, 0}, {2, 0, 1, 1}, {1, 0, 0, 1},
                                           {0, 1, 2, 1}, {0, 0, 1, 1}, {1, 0, 2, 1}};
  // In the last case LINE ends the polyface. The one-vertex polyface draws nothing and is
  // reported, while the LINE still draws from (0,0) to (1,0).
  const Case cases[] = {
      {"polyface: shared edges once", "", twoFaces.c_str(), ladder, {}},
      {"polyface: negative indices hide edges",
       "",
       triangles.c_str(),
       {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}},
       {}},
      {"polygon mesh 2 x 3", "", mesh.c_str(), ladder, {}},
      {"polygon mesh closed in N", "", closedN.c_str(), withN, {}},
      {"polygon mesh closed in M", "", closedM.c_str(), threeByTwo, {}},
      {"polyface without SEQEND",
       "",
       "0|POLYLINE|8|0|66|1|70|64|0|VERTEX|8|0|10|0|20|0|70|192|0|LINE|8|0|11|1",
       {{0, 0, 1, 0}},
       {"POLYLINE 1 (without SEQEND)"}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(ShapeDrawing, MLineElementsRunAlongTheMiters) {
  // The same corner with the flags word given: 1 open, 3 closed.
  const auto corner = [](const char* flags) {
    std::string text = "0|MLINE|8|0|2|STANDARD|71|";
    text += flags;
    text +=
        "|73|2|10|0|20|0"
        "|11|0|21|0|12|1|22|0|13|0|23|1|74|2|41|0.5|41|0|75|0|74|1|41|-0.5|75|0"
        "|11|10|21|0|12|0|22|1|13|-0.7071067811865476|23|0.7071067811865476"
        "|74|1|41|0.7071067811865476|75|0|74|1|41|-0.7071067811865476|75|0"
        "|11|10|21|10|12|0|22|1|13|-1|23|0|74|1|41|0.5|75|0|74|1|41|-0.5|75|0";
    return text;
  };
  const std::string open = corner("1"), closed = corner("3");
  // Offsets along each miter: at (10,0) the miter (-0.7071, 0.7071) times 0.7071 gives (9.5, 0.5),
  // and times -0.7071 gives (10.5, -0.5). At (10,10) the miter (-1,0) gives 9.5 and 10.5.
  const std::vector<Segment> legs = {
      {0, 0.5, 9.5, 0.5}, {9.5, 0.5, 9.5, 10}, {0, -0.5, 10.5, -0.5}, {10.5, -0.5, 10.5, 10}};
  std::vector<Segment> ring = legs;
  // Closing adds the segment from the last offset point back to the first, one for each element.
  ring.insert(ring.end(), {{9.5, 10, 0, 0.5}, {10.5, 10, 0, -0.5}});
  const Case cases[] = {
      {"open, offsets along each miter", "", open.c_str(), legs, {}},
      {"closed back to the first vertex", "", closed.c_str(), ring, {}},
      {"without element parameters",
       "",
       "0|MLINE|8|0|71|1|73|2|11|0|21|0|13|0|23|1|11|5|21|0|13|0|23|1",
       {},
       {"MLINE 1 (no record form)"}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(ShapeDrawing, TablesAndDimensionClonesDrawTheirBlocksAndXrefsAreCounted) {
  const char* blocks =
      "0|BLOCK|2|*T1|70|1|10|0|20|0|0|LINE|8|0|10|0|20|0|11|5|21|0|0|ENDBLK"
      "|0|BLOCK|2|*D1|70|1|10|0|20|0|0|LINE|8|0|10|0|20|0|11|1|21|0|0|ENDBLK"
      "|0|BLOCK|2|XREF|70|4|10|0|20|0|1|other.dwg|0|ENDBLK"
      "|0|BLOCK|2|OVERLAY|70|12|10|0|20|0|1|other.dwg|0|ENDBLK";
  // The table's block line (0,0)-(5,0) moves to its insertion point (100,50). A dimension clone
  // moves by group 12, not by 10. Seen from below, the offset (3,4) becomes (-3,4), so the block
  // line ends at (-2,4).
  const Case cases[] = {
      {"table at its insertion point",
       blocks,
       "0|ACAD_TABLE|8|0|2|*T1|10|100|20|50|11|1|21|0",
       {{100, 50, 105, 50}},
       {}},
      {"table whose block is missing",
       blocks,
       "0|ACAD_TABLE|8|0|2|*T9|10|100|20|50",
       {},
       {"ACAD_TABLE 1 (the block does not exist)"}},
      {"dimension without a clone offset",
       blocks,
       "0|DIMENSION|8|0|2|*D1|10|7|20|7",
       {{0, 0, 1, 0}},
       {}},
      {"dimension clone moved by group 12",
       blocks,
       "0|DIMENSION|8|0|2|*D1|10|7|20|7|12|3|22|4|32|0",
       {{3, 4, 4, 4}},
       {}},
      {"aligned dimension clone",
       blocks,
       "0|DIMENSION|8|0|2|*D1|70|33|12|3|22|4",
       {{3, 4, 4, 4}},
       {}},
      {"an angular dimension holds no clone point",
       blocks,
       "0|DIMENSION|8|0|2|*D1|70|34|12|3|22|4",
       {{0, 0, 1, 0}},
       {}},
      {"clone offset in a plane seen from below",
       blocks,
       "0|DIMENSION|8|0|2|*D1|12|3|22|4|210|0|220|0|230|-1",
       {{-3, 4, -2, 4}},
       {}},
      {"external reference",
       blocks,
       "0|INSERT|8|0|2|XREF|10|1|20|1",
       {},
       {"INSERT 1 (external reference)"}},
      {"overlaid external reference",
       blocks,
       "0|INSERT|8|0|2|OVERLAY|10|1|20|1",
       {},
       {"INSERT 1 (external reference)"}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(ShapeDrawing, ConstantAttributeDefinitionsShowTheirValueInTheBlock) {
  const char* blocks =
      "0|BLOCK|2|B|10|0|20|0"
      "|0|ATTDEF|8|0|10|1|20|1|40|2|1|CONST|2|TAG1|3|Prompt|70|2"
      "|0|ATTDEF|8|0|10|1|20|1|40|2|1|ASKED|2|TAG2|3|Prompt|70|0"
      "|0|ATTDEF|8|0|10|1|20|1|40|2|1|HIDDEN|2|TAG3|3|Prompt|70|3"
      "|0|ATTDEF|8|0|10|1|20|1|40|2|1||2|EMPTY|3|Prompt|70|2|0|ENDBLK";
  // Of the four ATTDEFs only the constant one with a value is drawn; its (1,1) moves by the
  // insert's (10,0) to (11,1).
  const Result inserted = Read(blocks, "0|INSERT|8|0|2|B|10|10|20|0");
  ASSERT_EQ(inserted.textValues, std::vector<std::string>{"CONST"});
  EXPECT_NEAR(inserted.texts[0].x1, 11, 1e-9);
  EXPECT_NEAR(inserted.texts[0].y1, 1, 1e-9);
  EXPECT_NEAR(inserted.texts[0].height, 2, 1e-9);
  EXPECT_TRUE(inserted.passedOver.empty());

  // Outside a block the same constant ATTDEF is reported, not drawn.
  const Result top = Read("", "0|ATTDEF|8|0|10|1|20|1|40|2|1|CONST|2|TAG1|70|2");
  EXPECT_TRUE(top.textValues.empty());
  EXPECT_EQ(top.passedOver, std::vector<std::string>{"ATTDEF 1 (an attribute definition)"});
}

TEST(ShapeDrawing, KindsWithoutALineFormStayPassedOver) {
  // MESH (the subdivision mesh) has no line form here: its faces are not kept as edges.
  for (const char* kind : {"MESH", "HATCH", "POINT", "XLINE", "RAY", "REGION"}) {
    SCOPED_TRACE(kind);
    const Result result = Read("", std::string("0|") + kind + "|8|0|10|0|20|0");
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.passedOver,
              std::vector<std::string>{std::string(kind) + " 1 (no record form)"});
  }
}

}  // namespace
}  // namespace plenvo
