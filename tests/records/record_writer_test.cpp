/*
 * Tests the writer that formats record lines into a sink, each ending in CRLF. Text takes a
 * ready-made head plus four numbers, a Line takes an optional pen code, and a circle is written as
 * an Arc from 0 to 0. WriteArcRecord takes the centre by reference. When it writes the chord
 * instead of the arc, it leaves cx and cy holding the chord's first point. A chord end that does
 * not fit in 32 bits throws Failure before anything reaches the sink. A sink's own Failure passes
 * through every write method.
 */
#include "records/record_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "rules/pen_codes.h"
#include "rules/value_rules.h"
#include "text/failure.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

// The 32-bit extremes show that coordinates are written in full, with no clipping.
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

// Each test gets a writer bound to an in-memory sink, and text() returns every line written so
// far.
class RecordWriting : public ::testing::Test {
 protected:
  MemoryRecordSink sink;
  RecordWriter writer{sink};
};

// The head, keyword and quoted text, is copied as given. The writer only appends four numbers,
// each after a single space.
TEST_F(RecordWriting, TextRecordIsTheHeadAndFourNumbers) {
  writer.WriteTextRecord("Text \"R1\"", 1000, 2000, 1500, 8);
  writer.WriteTextRecord("Text \"\"", -5, 0, 0, 270);
  writer.WriteTextRecord("Text \"say \"hi\"\"", 1, 2, 3, 24);  // quotes inside stay as they are
  EXPECT_EQ(sink.text(),
            "Text \"R1\" 1000 2000 1500 8\r\n"
            "Text \"\" -5 0 0 270\r\n"
            "Text \"say \"hi\"\" 1 2 3 24\r\n");
}

// An empty pen code ends the line at the fourth coordinate. A pen code is appended as its four
// numbers, such as "8 513 0 0" for Dotted.
TEST_F(RecordWriting, LineRecordEndsWithItsPenOrWithItsLastNumber) {
  writer.WriteLineRecord(0, 0, 1000, 0, PenCode(PenStyle::Dotted));
  writer.WriteLineRecord(0, 0, 1000, 0, "");
  writer.WriteLineRecord(-1, 1000, -88, 996, PenCode(PenStyle::Bus));
  writer.WriteLineRecord(kMin32, kMax32, kMax32, kMin32, PenCode(PenStyle::Wire));
  EXPECT_EQ(sink.text(),
            "Line 0 0 1000 0 8 513 0 0\r\n"
            "Line 0 0 1000 0\r\n"
            "Line -1 1000 -88 996 24 2 0 0\r\n"
            "Line -2147483648 2147483647 2147483647 -2147483648 8 0 0 0\r\n");
}

// Radius 0 is still written. The pen is always the solid "8 1 0 0".
TEST_F(RecordWriting, CircleIsAFullArcWithTheSolidPen) {
  writer.WriteCircleRecord(500, 600, 250);
  writer.WriteCircleRecord(-500, -600, 0);
  EXPECT_EQ(sink.text(),
            "Arc 500 600 250 0 0 8 1 0 0\r\n"
            "Arc -500 -600 0 0 0 8 1 0 0\r\n");
}

// Each line must hold exactly its own record, with no characters left over from a longer record
// written before it.
TEST_F(RecordWriting, ShorterRecordAfterALongerOneHasNothingLeftOver) {
  writer.WriteTextRecord("Text \"a rather long text for the first record\"", 1, 2, 3, 8);
  writer.WriteCircleRecord(1, 2, 3);
  writer.WriteLineRecord(1, 2, 3, 4, "");
  EXPECT_EQ(sink.text(),
            "Text \"a rather long text for the first record\" 1 2 3 8\r\n"
            "Arc 1 2 3 0 0 8 1 0 0\r\n"
            "Line 1 2 3 4\r\n");
}

// cxAfter and cyAfter are what the writer leaves in cx and cy: the chord's first point for a Line,
// the centre unchanged for an Arc.
struct ArcCase {
  const char* name;
  std::int32_t cx, cy, radius, start, end;
  std::string_view record;
  std::int32_t cxAfter, cyAfter;
};

// An arc becomes its chord when its ends are at most 10 degrees apart, or when the chord is short.
// At radius 100, 0 to 17 has chord 29.56 and becomes a Line, while 0 to 18 has chord 31.29 and
// stays an Arc. The angle difference takes no wrap-around, so 355 to 5 stays an Arc. Each end is
// the centre plus the radius times cos and sin, floored: 0 to 17 at radius 100 gives 95.63 and
// 29.24, written as 95 29.
TEST_F(RecordWriting, ArcIsWrittenAsAnArcOrAsItsChord) {
  const ArcCase cases[] = {
      {"quarter arc", 1000, 2000, 500, 0, 90, "Arc 1000 2000 500 0 90 8 1 0 0", 1000, 2000},
      {"short chord", 1000, 2000, 100, 0, 15, "Line 1100 2000 1096 2025 8 1 0 0", 1100, 2000},
      // cos 90 degrees with the short pi is a hair below 0 and floors to -1
      {"start at 90", 0, 0, 1000, 90, 95, "Line -1 1000 -88 996 8 1 0 0", -1, 1000},
      // the end y offset 1332.99996 becomes 1333 in single precision
      {"single-precision y2", 0, 0, 9578, 0, 8, "Line 9578 0 9484 1333 8 1 0 0", 9578, 0},
      {"difference exactly 10", 5000, 5000, 10000, 0, 10, "Line 15000 5000 14848 6736 8 1 0 0",
       15000, 5000},
      {"difference 11, long chord", 0, 0, 10000, 0, 11, "Arc 0 0 10000 0 11 8 1 0 0", 0, 0},
      {"355 to 5 has no wrap-around", 0, 0, 1000, 355, 5, "Arc 0 0 1000 355 5 8 1 0 0", 0, 0},
      {"10 to 0 is a difference of 10", 0, 0, 100, 10, 0, "Line 98 17 100 0 8 1 0 0", 98, 17},
      {"5 to 355, ends close together", 0, 0, 100, 5, 355, "Line 99 8 99 -9 8 1 0 0", 99, 8},
      {"chord 29.56", 0, 0, 100, 0, 17, "Line 100 0 95 29 8 1 0 0", 100, 0},
      {"chord 31.29", 0, 0, 100, 0, 18, "Arc 0 0 100 0 18 8 1 0 0", 0, 0},
      {"radius 0", 100, 100, 0, 30, 60, "Line 100 100 100 100 8 1 0 0", 100, 100},
      {"negative angles", 0, 0, 1000, -90, -80, "Line -1 -1000 173 -985 8 1 0 0", -1, -1000},
      // sin 180 degrees is a hair below 0 as well
      {"start at 180", 0, 0, 1000, 180, 185, "Line -1000 -1 -997 -88 8 1 0 0", -1000, -1},
      {"negative centre", -500, -700, 1000, -270, -265, "Line -500 300 -588 296 8 1 0 0", -500,
       300},
      {"nearly a full circle", 0, 0, 1000000, 0, 359, "Arc 0 0 1000000 0 359 8 1 0 0", 0, 0},
  };
  // Each case gets its own sink and writer, so the expected text is that case's record alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRecordSink rowSink;
    RecordWriter rowWriter(rowSink);
    std::int32_t cx = c.cx;
    std::int32_t cy = c.cy;
    rowWriter.WriteArcRecord(cx, cy, c.radius, c.start, c.end);
    EXPECT_EQ(rowSink.text(), std::string(c.record) + "\r\n");
    EXPECT_EQ(cx, c.cxAfter);
    EXPECT_EQ(cy, c.cyAfter);
  }
}

TEST_F(RecordWriting, ChordEndXHasNoRangeTest) {
  std::int32_t cx = 2147483640;
  std::int32_t cy = 0;
  writer.WriteArcRecord(cx, cy, 100, 95, 85);
  EXPECT_EQ(sink.text(), "Line 2147483631 99 2147483648 99 8 1 0 0\r\n");
  EXPECT_EQ(cx, 2147483631);
  EXPECT_EQ(cy, 99);
}

// In each case one chord end lands just past the 32-bit range. For example, x1 above is 2147483600
// + 100 = 2147483700. The sink must stay empty, so the check comes before the write.
TEST_F(RecordWriting, ChordOutsideThe32BitRangeThrowsAndWritesNothing) {
  const struct {
    const char* name;
    std::int32_t cx, cy, radius, start, end;
  } cases[] = {
      {"x1 above", 2147483600, 0, 100, 0, 5},    {"x1 below", -2147483600, 0, 100, 180, 185},
      {"y1 above", 0, 2147483600, 100, 90, 85},  {"y2 above", 0, 2147483640, 100, 0, 10},
      {"y2 below", 0, -2147483640, 100, 0, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRecordSink rowSink;
    RecordWriter rowWriter(rowSink);
    std::int32_t cx = c.cx;
    std::int32_t cy = c.cy;
    try {
      rowWriter.WriteArcRecord(cx, cy, c.radius, c.start, c.end);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "the chord of this ARC does not fit in 32 bits");
    }
    EXPECT_EQ(rowSink.text(), "");
  }
}

// The sink's WriteLine throws. Each write method, including an arc written as an Arc record, must
// let that Failure reach the caller.
TEST(RecordWriter, FailedWritePassesToTheCaller) {
  class FullDisk final : public RecordSink {
   public:
    void WriteLine(std::string_view) override {
      throw Failure(FailureSubject::RecordFile, "disk full");
    }
    void Close() override {}
  };
  FullDisk sink;
  RecordWriter writer(sink);
  EXPECT_THROW(writer.WriteLineRecord(0, 0, 1, 1, ""), Failure);
  EXPECT_THROW(writer.WriteCircleRecord(0, 0, 1), Failure);
  EXPECT_THROW(writer.WriteTextRecord("Text \"\"", 0, 0, 1, 8), Failure);
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  EXPECT_THROW(writer.WriteArcRecord(cx, cy, 1000, 0, 90), Failure);
}

}  // namespace
}  // namespace plenvo
