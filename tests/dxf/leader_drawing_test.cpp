// LEADER and MULTILEADER through the modern reader: paths, arrowheads sized from the dimension
// style or the header, hook lines, and a multileader's lines, landing and content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dxf/modern_reader.h"
#include "rules/pen_setup.h"
#include "support/dxf_builder.h"
#include "support/modern_reading.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

// One primitive as received; its text is copied into its own string, so the record keeps it after
// Draw returns.
struct Drawn {
  PrimitiveKind kind;
  double x1, y1, x2, y2;
  std::string text;
  double height;
};

// Keeps primitives in the order drawn; ExpectLines compares them by index, so the order of drawing
// is part of every expectation.
class Recorder final : public PrimitiveSink {
 public:
  void Draw(const Primitive& p) override {
    drawn.push_back(Drawn{p.kind, p.x1, p.y1, p.x2, p.y2, std::string(p.text), p.height});
  }
  std::vector<Drawn> drawn;
};

struct Result {
  std::vector<Drawn> drawn;
  std::vector<std::string> passedOver;
};

// An AC1015 drawing with these header variables, table entries (DIMSTYLE, BLOCK_RECORD, each
// a whole "0|TABLE|...|0|ENDTAB"), blocks and entities.
Result Read(std::string_view header, std::string_view tables, std::string_view blocks,
            std::string_view entities) {
  // Always writes an AC1015 header and an ENTITIES section closed by EOF; TABLES and BLOCKS are
  // added only when their text is non-empty.
  testing::DxfBuilder dxf;
  dxf.Header("AC1015", header);
  if (!tables.empty()) dxf.Section("TABLES", tables);
  if (!blocks.empty()) dxf.Section("BLOCKS", blocks);
  Recorder recorder;
  std::vector<std::string> passedOver =
      testing::ReadModern(dxf.Section("ENTITIES", entities).Eof().Text(), recorder);
  return Result{recorder.drawn, std::move(passedOver)};
}

struct Segment {
  double x1, y1, x2, y2;
};

void ExpectLines(const std::vector<Drawn>& drawn, const std::vector<Segment>& expected) {
  ASSERT_EQ(drawn.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(drawn[k].kind, PrimitiveKind::Line);
    EXPECT_NEAR(drawn[k].x1, expected[k].x1, 1e-9);
    EXPECT_NEAR(drawn[k].y1, expected[k].y1, 1e-9);
    EXPECT_NEAR(drawn[k].x2, expected[k].x2, 1e-9);
    EXPECT_NEAR(drawn[k].y2, expected[k].y2, 1e-9);
  }
}

// In these styles group 40 acts as the scale and 41 as the arrow size, as the cases show: SIZED
// gives 3 x 2 = 6, and FITTED with scale 0 gives 2.5. ABOVE also sets 77 and a gap in 147. DOTTED
// names arrow block record AB, which is _DOT; record AC is PIN.
constexpr const char* kStyles =
    "0|TABLE|2|DIMSTYLE"
    "|0|DIMSTYLE|105|30|2|SIZED|40|3|41|2"
    "|0|DIMSTYLE|105|31|2|FITTED|40|0|41|2.5"
    "|0|DIMSTYLE|105|32|2|ABOVE|40|2|41|1|77|1|147|0.5"
    "|0|DIMSTYLE|105|33|2|DOTTED|40|1|41|6|341|AB"
    "|0|DIMSTYLE|105|34|2|BARE|41|1.5"
    "|0|ENDTAB"
    "|0|TABLE|2|BLOCK_RECORD|0|BLOCK_RECORD|5|AB|2|_DOT|0|BLOCK_RECORD|5|AC|2|PIN|0|ENDTAB";
// _DOT is one line from its base to (-1,0). Turned to point left and scaled by DOTTED's size 6, it
// becomes the segment (0,0)-(6,0). PIN is a unit circle used by the multileader's block content.
constexpr const char* kBlocks =
    "0|BLOCK|2|_DOT|10|0|20|0|0|LINE|8|0|10|0|20|0|11|-1|21|0|0|ENDBLK"
    "|0|BLOCK|2|PIN|10|0|20|0|0|CIRCLE|8|0|10|0|20|0|40|1|0|ENDBLK";

// The path (0,0) (12,0) (12,5), the arrow at (0,0) pointing left.
std::string Leader(std::string_view style, std::string_view more = "") {
  // Group 3 names the style, and 76 gives the vertex count, three here, followed by their 10/20
  // pairs; more is appended after the vertices.
  std::string leader = "0|LEADER|8|0|3|";
  leader.append(style).append("|76|3|10|0|20|0|10|12|20|0|10|12|20|5");
  if (!more.empty()) leader.append("|").append(more);
  return leader;
}

// The closed filled arrow at (0,0) pointing left, size long.
std::vector<Segment> Arrow(double size) {
  // The half width is a sixth of the length: size 6 gives the triangle (0,0), (6,-1), (6,1), with
  // its three sides listed in the order the reader draws them.
  const double half = size / 6;
  return {{0, 0, size, -half}, {size, -half, size, half}, {size, half, 0, 0}};
}

std::vector<Segment> Join(std::vector<Segment> first, const std::vector<Segment>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(LeaderDrawing, APathWithTheArrowheadSizedByItsStyleOrTheHeader) {
  const std::vector<Segment> path = {{0, 0, 12, 0}, {12, 0, 12, 5}};
  struct Case {
    const char* name;
    const char* header;
    std::string leader;
    std::vector<Segment> expected;
  };
  // The hook cases run 11 units from the last vertex (12,5): up to (12,16) with a 211/221
  // direction of (0,1), and back along x to (1,5) when 74 is 1.
  const Case cases[] = {
      {"style: DIMASZ x DIMSCALE", "", Leader("SIZED"), Join(path, Arrow(6))},
      {"the style's name in any case", "9|$DIMSCALE|40|2", Leader("sized"), Join(path, Arrow(6))},
      {"style names no scale: the header's", "9|$DIMSCALE|40|2", Leader("BARE"),
       Join(path, Arrow(3))},
      {"DIMSCALE 0 counts as 1", "", Leader("FITTED"), Join(path, Arrow(2.5))},
      {"unknown style: $DIMASZ x $DIMSCALE", "9|$DIMASZ|40|0.5|9|$DIMSCALE|40|4", Leader("NONE"),
       Join(path, Arrow(2))},
      {"no header either: CAD's default 0.18", "", Leader("NONE"), Join(path, Arrow(0.18))},
      {"arrowhead off", "", Leader("SIZED", "71|0"), path},
      {"the style's arrow block, scaled and turned", "", Leader("DOTTED"),
       Join(path, {{0, 0, 6, 0}})},
      // Text above the line: the hook line runs on under the text, its width and the gap.
      {"hook line under the text", "", Leader("ABOVE", "73|0|75|1|41|10|211|0|221|1"),
       Join(Join(path, {{12, 5, 12, 16}}), Arrow(2))},
      {"hook line the other way", "", Leader("ABOVE", "73|0|75|1|74|1|41|10"),
       Join(Join(path, {{12, 5, 1, 5}}), Arrow(2))},
      {"no hook line when the text is centred on the line", "", Leader("SIZED", "73|0|75|1|41|10"),
       Join(path, Arrow(6))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reads the same styles and blocks, so only the header and the leader's own groups
    // change.
    const Result result = Read(c.header, kStyles, kBlocks, c.leader);
    ExpectLines(result.drawn, c.expected);
    EXPECT_TRUE(result.passedOver.empty());
  }
}

TEST(LeaderDrawing, ASplinePathRunsThroughItsVerticesAndAOnePointLeaderIsPassedOver) {
  // Group 72 of 1 makes the path a spline, and 71 of 0 leaves out the arrowhead, as in the
  // "arrowhead off" case.
  const Result spline = Read("", kStyles, kBlocks, Leader("SIZED", "71|0|72|1"));
  ASSERT_GT(spline.drawn.size(), 4u);
  EXPECT_NEAR(spline.drawn.front().x1, 0, 1e-9);
  EXPECT_NEAR(spline.drawn.back().x2, 12, 1e-9);
  EXPECT_NEAR(spline.drawn.back().y2, 5, 1e-9);
  // Through the middle vertex within a record unit (1/1000 here).
  double nearest = 1e9;
  for (const auto& line : spline.drawn) {
    const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
    // t is the projection of the middle vertex (12,0) onto the segment, clamped to [0,1] so that
    // the nearest point stays on it; the smallest distance over all segments must be under the
    // record unit.
    const double t =
        std::clamp(((12 - line.x1) * dx + (0 - line.y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(line.x1 + t * dx - 12, line.y1 + t * dy));
  }
  EXPECT_LT(nearest, 1e-3);

  // Group 76 of 1 gives the leader one vertex, too few for a path, so nothing is drawn and it is
  // passed over with that reason.
  const Result single = Read("", "", "", "0|LEADER|8|0|76|1|10|3|20|4");
  EXPECT_TRUE(single.drawn.empty());
  EXPECT_EQ(single.passedOver,
            std::vector<std::string>{"LEADER 1 (a leader with fewer than two points)"});
}

// A multileader as CAD writes it: the context data, one leader from (0,-10) landing at (10,0)
// with a dog-leg of 8 to the right, then the groups after the context.
std::string MultiLeader(std::string_view content, std::string_view after = "170|1|291|1") {
  // The content groups sit inside the context data, before the leader. The after groups default to
  // "170|1|291|1"; passing "170|0" gives the case that draws only the content.
  return "0|MULTILEADER|8|0|100|AcDbMLeader|300|CONTEXT_DATA{|40|1|10|0|20|0|41|4|140|3"
         "|145|2|174|1|175|1|176|0|177|0|" +
         std::string(content) +
         "|110|0|120|0|111|1|121|0|112|0|122|1|297|0"
         "|302|LEADER{|290|1|291|1|10|10|20|0|11|1|21|0|90|0|40|8"
         "|304|LEADER_LINE{|10|0|20|-10|91|0|305|}|303|}|301|}|340|D8|90|279552|" +
         std::string(after);
}

constexpr const char* kTextContent =
    "290|1|304|NOTE|11|0|21|0|31|1|340|11|12|20|22|2|13|1|23|0|42|0|43|0|44|0|45|1|170|1"
    "|171|1|172|5|292|0|296|0";

TEST(LeaderDrawing, AMultileaderDrawsItsLineLandingArrowheadAndText) {
  const Result result = Read("", kStyles, kBlocks, MultiLeader(kTextContent));
  // The arrow at (0,-10) pointing away from (10,0), the line from its base to the leader's last
  // point, the dog-leg, the text.
  const double s = 3 / std::sqrt(2.0);
  const double half = 0.5 / std::sqrt(2.0);
  // Three arrow sides, the line to the landing, the dog-leg from (10,0) to (18,0) and the text
  // make six.
  ASSERT_EQ(result.drawn.size(), 6u);
  std::vector<Drawn> lines(result.drawn.begin(), result.drawn.begin() + 5);
  ExpectLines(lines, {{0, -10, s + half, -10 + s - half},
                      {s + half, -10 + s - half, s - half, -10 + s + half},
                      {s - half, -10 + s + half, 0, -10},
                      {s, -10 + s, 10, 0},
                      {10, 0, 18, 0}});
  EXPECT_EQ(result.drawn[5].kind, PrimitiveKind::Text);
  EXPECT_EQ(result.drawn[5].text, "NOTE");
  EXPECT_EQ(result.drawn[5].height, 4.0);
  EXPECT_TRUE(result.passedOver.empty());
}

TEST(LeaderDrawing, AMultileaderWithoutLinesOrWithABlockOrBrokenContext) {
  struct Case {
    const char* name;
    std::string entity;
    std::size_t lines;
    std::size_t circles;
    std::vector<std::string> passedOver;
  };
  // Block content still draws the three arrow sides, the line and the dog-leg, five lines in all,
  // plus PIN's circle when its record AC exists. With FF the lines stay and the block is passed
  // over.
  const Case cases[] = {
      {"leader type 0: the content alone", MultiLeader(kTextContent, "170|0"), 0, 0, {}},
      {"block content",
       MultiLeader("290|0|296|1|341|AC|14|0|24|0|34|1|15|30|25|0|35|0|16|2|26|2"
                   "|36|1|46|0|93|0"),
       5,
       1,
       {}},
      {"block content naming no block record",
       MultiLeader("290|0|296|1|341|FF"),
       5,
       0,
       {"MULTILEADER 1 (the block does not exist)"}},
      {"context data never closed, no proxy graphics",
       "0|MULTILEADER|8|0|300|CONTEXT_DATA{|302|LEADER{|10|1|20|1",
       0,
       0,
       {"MULTILEADER 1 (no record form)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Read("", kStyles, kBlocks, c.entity);
    std::size_t lines = 0, circles = 0, texts = 0;
    for (const auto& d : result.drawn) {
      lines += d.kind == PrimitiveKind::Line;
      circles += d.kind == PrimitiveKind::Circle;
      texts += d.kind == PrimitiveKind::Text;
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(circles, c.circles);
    // Only entities carrying the NOTE text content are expected to draw one text.
    EXPECT_EQ(texts, c.entity.find("|304|NOTE") != std::string::npos ? 1u : 0u);
    EXPECT_EQ(result.passedOver, c.passedOver);
  }
}

}  // namespace
}  // namespace plenvo
