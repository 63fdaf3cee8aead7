/*
 * Tests the reader that turns one record line back into a Line, Arc or Text shape, or into no
 * shape at all. A shape comes back only when the line has exactly the spelling the writer tests
 * expect: the head word, single spaces, whole numbers, and either a four-number pen tail or none.
 * ReadTextFlags is tested on its own. It splits a Text record's flags into a rotation and a
 * horizontal and vertical alignment.
 */
#include "records/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plenvo {
namespace {

TEST(ReadRecordShape, ReadsEachRecordShapeAsTheWriterSpellsIt) {
  // The tail "8 1025 0 0" reads as the Dashed pen, the same code the preview draws as a dashed
  // stroke.
  const auto line = ReadRecordShape("Line -1 1000 -88 996 8 1025 0 0");
  ASSERT_TRUE(line && std::holds_alternative<LineShape>(*line));
  const auto& l = std::get<LineShape>(*line);
  EXPECT_EQ(l.x1, -1);
  EXPECT_EQ(l.y1, 1000);
  EXPECT_EQ(l.x2, -88);
  EXPECT_EQ(l.y2, 996);
  EXPECT_EQ(l.pen, RecordPen::Dashed);

  // A Line with only its four coordinates reads with pen None, the form the writer gives for an
  // empty pen code.
  const auto bare = ReadRecordShape("Line 0 0 1000 0");
  ASSERT_TRUE(bare);
  EXPECT_EQ(std::get<LineShape>(*bare).pen, RecordPen::None);

  // Equal start and end angles of 0 make a full circle. The arc from 355 to 5 is not one, even
  // though its ends are close.
  const auto circle = ReadRecordShape("Arc 500 600 250 0 0 8 1 0 0");
  ASSERT_TRUE(circle && std::holds_alternative<ArcShape>(*circle));
  EXPECT_TRUE(std::get<ArcShape>(*circle).FullCircle());
  EXPECT_EQ(std::get<ArcShape>(*circle).pen, RecordPen::Solid);

  const auto arc = ReadRecordShape("Arc 0 0 1000 355 5 8 1 0 0");
  ASSERT_TRUE(arc);
  EXPECT_EQ(std::get<ArcShape>(*arc).startAngle, 355);
  EXPECT_EQ(std::get<ArcShape>(*arc).endAngle, 5);
  EXPECT_FALSE(std::get<ArcShape>(*arc).FullCircle());
}

// The text runs to the last quote that is followed by the four numbers. So inner quotes and digits
// stay part of the text: in the third case "hi" and "1 2 3 4" belong to it, and three quotes in a
// row give one quote character.
TEST(ReadRecordShape, TextRunsToTheLastQuoteBeforeTheNumbers) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Text \"R1\" 1000 2000 1500 8", "R1"},
      {"Text \"\" 0 0 0 8", ""},
      {"Text \"say \"hi\" 1 2 3 4\" -5 6 7 270", "say \"hi\" 1 2 3 4"},
      {"Text \"\"\" 0 0 0 8", "\""},
  };
  for (const auto& [record, text] : cases) {
    SCOPED_TRACE(record);
    const auto shape = ReadRecordShape(record);
    ASSERT_TRUE(shape && std::holds_alternative<TextShape>(*shape));
    EXPECT_EQ(std::get<TextShape>(*shape).text, text);
  }
  // Flags of -32768 are accepted, while 40000 and 8.5 in the next test give no shape.
  const auto t = std::get<TextShape>(*ReadRecordShape("Text \"a b\" -5 6 7 -32768"));
  EXPECT_EQ(t.x, -5);
  EXPECT_EQ(t.y, 6);
  EXPECT_EQ(t.height, 7);
  EXPECT_EQ(t.flags, -32768);
}

// Every line here must fail: too few fields, a non-number, a doubled space, a lower-case head, a
// missing or unclosed quote, no space after the quote, an unknown head, and nan or inf.
TEST(ReadRecordShape, AnythingElseIsNoShape) {
  for (const std::string line :
       {"", "Line", "Line 1 2 3", "Line 1 2 3 x", "Line  1 2 3 4", "line 1 2 3 4", "Arc 1 2 3",
        "Arc 1 2 3 4", "Text R1 1 2 3 4", "Text \"R1 1 2 3 4", "Text \"R1\" 1 2 3",
        "Text \"R1\" 1 2 3 40000", "Text \"R1\" 1 2 3 8.5", "Text \"R1\"1 2 3 8", "Circle 1 2 3",
        "Line 1 2 3 nan", "Line 1 2 3 inf"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ReadRecordShape(line));
  }
}

// From the cases: the multiple of 256 gives the quarter turns (256 is 90 degrees). The values 0,
// 8, 16 and 24 give top, bottom, middle and baseline, and 2 and 6 give right and centre, with left
// when neither is set.
TEST(ReadTextFlags, RotationAndAlignmentFromTheirBits) {
  struct Case {
    int flags;
    int degrees;
    TextHorizontal horizontal;
    TextVertical vertical;
  };
  const std::vector<Case> cases = {
      {8, 0, TextHorizontal::Left, TextVertical::Bottom},
      {256 | 6 | 8, 90, TextHorizontal::Center, TextVertical::Bottom},
      {512 | 2 | 24, 180, TextHorizontal::Right, TextVertical::Baseline},
      {768 | 0, 270, TextHorizontal::Left, TextVertical::Top},
      {16, 0, TextHorizontal::Left, TextVertical::Middle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const TextPlacement placement = ReadTextFlags(c.flags);
    EXPECT_EQ(placement.rotationDegrees, c.degrees);
    EXPECT_EQ(placement.horizontal, c.horizontal);
    EXPECT_EQ(placement.vertical, c.vertical);
  }
}

}  // namespace
}  // namespace plenvo
