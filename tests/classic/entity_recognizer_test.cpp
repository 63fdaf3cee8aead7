/*
 * Runs EntityRecognizer over DXF text built in memory and checks the records it writes through a
 * RecordWriter into a MemoryRecordSink. RecognizerRun repeats the conversion loop: a LineReader
 * over the CR LF text feeds a DrawingCursor, which is advanced once per step and handed to
 * RecognizeStep until it reports the end, and the line of each step and every progress value are
 * kept for the checks. MakePens fills chosen slots of a PenSetup table and sets the mapping mode
 * and one scale for X, Y and text. The cases cover pen choice by colour, layer position and
 * linetype, values carried from one entity into the next, text flags, rounding, progress and input
 * that fails.
 */
#include "classic/entity_recognizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/record_writer.h"
#include "rules/pen_codes.h"
#include "settings/pen_table.h"
#include "support/dxf_builder.h"
#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

using testing::DxfBuilder;
using Lines = DxfBuilder::Strings;

PenSetup MakePens(std::string_view mapping,
                  std::initializer_list<std::pair<int, PenStyle>> slots = {},
                  float scale = 1000.0f) {
  PenSetup pens;
  for (const auto& [slot, style] : slots) {
    pens.table[static_cast<std::size_t>(slot)] = std::string(PenCode(style));
  }
  pens.table[kMappingModeSlot] = std::string(mapping);
  pens.scaleX = scale;
  pens.scaleY = scale;
  pens.scaleText = scale;
  return pens;
}

std::string Pen(PenStyle style) { return std::string(PenCode(style)); }

// "Line " and the four numbers, then the pen and the line break.
std::string LineRecord(std::string_view numbers, std::string_view pen = "") {
  return "Line " + std::string(numbers) + std::string(pen) + "\r\n";
}

// Layer and Entity each start a fresh builder, so parts can be written as a list and joined by
// Drawing.
DxfBuilder Layer(const std::string& name, const Lines& pairs = {}) {
  return DxfBuilder().Layer(name, pairs);
}

DxfBuilder Entity(const std::string& kind, const Lines& pairs) {
  return DxfBuilder().Entity(kind, pairs);
}

// The parts one after the other, closed by a group 0 so the last entity ends.
DxfBuilder Drawing(std::initializer_list<DxfBuilder> parts) {
  DxfBuilder drawing;
  for (const auto& part : parts) drawing += part;
  return drawing.Eof();
}

// Comment pairs that start nothing, to place the interesting lines at known numbers.
DxfBuilder Filler(int pairs) {
  DxfBuilder filler;
  for (int i = 0; i < pairs; ++i) filler.Groups("999|filler");
  return filler;
}

// One recognizer over lines held in memory, stepped exactly as the conversion loop steps it.
class RecognizerRun {
 public:
  // Copying is deleted because writer, recognizer and the progress lambda all refer to members of
  // this same object, and a copy would still point at the original.
  explicit RecognizerRun(PenSetup setup) : pens(std::move(setup)) {}
  RecognizerRun(const RecognizerRun&) = delete;
  RecognizerRun& operator=(const RecognizerRun&) = delete;

  // Returns the records written. Failures pass through; cursor then shows where they arose.
  const std::string& Convert(const DxfBuilder& drawing) {
    // The text lives in text_ because MemoryBytes only views the bytes, which must outlast the
    // reader; the old cursor is released before the reader it refers to is replaced.
    text_ = drawing.CrLfText();
    cursor.reset();
    reader_ = std::make_unique<LineReader>(MemoryBytes(text_));
    cursor = std::make_unique<DrawingCursor>(*reader_);
    while (!cursor->AtEnd()) {
      cursor->Advance();
      // The line is taken after Advance and before RecognizeStep, so stepsAt shows every line on
      // which a step began.
      stepsAt.push_back(cursor->line());
      recognizer.RecognizeStep(*cursor);
    }
    return sink.text();
  }
  const std::string& Convert(const Lines& lines) { return Convert(DxfBuilder().Lines(lines)); }

  PenSetup pens;
  MemoryRecordSink sink;
  // Members are built in the order they are declared: sink before the writer that refers to it,
  // and pens, writer and progress before the recognizer that uses all three.
  RecordWriter writer{sink};
  std::vector<float> progress;
  EntityRecognizer recognizer{pens, writer, [this](float value) { progress.push_back(value); }};
  std::vector<std::int32_t> stepsAt;  // the cursor's line at every step

 private:
  std::string text_;
  std::unique_ptr<LineReader> reader_;

 public:
  std::unique_ptr<DrawingCursor> cursor;  // after the reader: it is released first
};

// A layer entry on lines 40 to 51 and a LINE on lines 80 to 95.
DxfBuilder LayerEntryThenALineOnThatLayer() {
  return Drawing({
      Filler(20),
      Layer("WIRE", {"70", "0", "62", "3", "6", "CONTINUOUS", "0", "ENDTAB"}),
      Filler(14),
      Entity("LINE", {"8", "WIRE", "10", "1.5", "20", "2.25", "30", "0.0", "11", "3.0", "21",
                      "2.25", "0", "ENDSEC"}),
  });
}

TEST(EntityRecognizer, ColorMappingGivesALineItsLayerColoursPenAndSkipsEveryTakenValue) {
  // The layer's colour 3 in Color mode selects slot 3, so the LINE gets Dotted, while slot 0's
  // Wire stays unused.
  RecognizerRun run(MakePens("Color", {{0, PenStyle::Wire}, {3, PenStyle::Dotted}}));
  DxfBuilder drawing = LayerEntryThenALineOnThatLayer();
  drawing.lines().resize(96);  // the LINE's closing ENDSEC is the last line
  EXPECT_EQ(run.Convert(drawing), LineRecord("1500 2250 3000 2250", PenCode(PenStyle::Dotted)));
  EXPECT_TRUE(run.progress.empty()) << "fewer lines than one progress step";
  EXPECT_EQ(run.recognizer.state(), RecognizerState::Idle);
  EXPECT_EQ(run.recognizer.passedOverNames(), 0);

  // Every taken pair but the colour-less ones skips the step of its value.
  std::vector<std::int32_t> expectedSteps;
  for (std::int32_t line = 0; line <= 95; ++line) {
    if (line != 48 && line != 50 && line != 84 && line != 86 && line != 88 && line != 92 &&
        line != 94) {
      expectedSteps.push_back(line);
    }
  }
  EXPECT_EQ(run.stepsAt, expectedSteps);
}

TEST(EntityRecognizer, LayerMappingGivesALineThePenOfItsLayersPosition) {
  RecognizerRun run(MakePens("Layer", {{0, PenStyle::Wire}, {3, PenStyle::Dotted}}));
  EXPECT_EQ(run.Convert(LayerEntryThenALineOnThatLayer()),
            LineRecord("1500 2250 3000 2250", PenCode(PenStyle::Wire)));
}

TEST(EntityRecognizer, ValuesThatLookLikeGroupCodesAreNotTakenForThem) {
  // The layer named 0 and the values 0 of groups 70 and 39 stand in slot 1 unaligned: read as
  // code 0 they would close the entry or LINE early. The 10 of group 30 would read as code 10.
  RecognizerRun run(MakePens("Color", {{3, PenStyle::Dotted}}));
  const std::string& records = run.Convert(Drawing({
      Layer("0", {"70", "0", "62", "3", "6", "DASHED"}),
      Entity("LINE", {"8", "0", "39", "0", "10", "1", "20", "2", "30", "10", "11", "3", "21", "4",
                      "31", "10"}),
  }));
  // Each coordinate is scaled by 1000, and layer "0" has colour 3, which gives slot 3's Dotted;
  // the group 30 value 10 changes nothing in the record.
  EXPECT_EQ(records, LineRecord("1000 2000 3000 4000", PenCode(PenStyle::Dotted)));
}

TEST(EntityRecognizer, TextAlignmentPointReplacesTheInsertionPointOnlyAfterGroup71) {
  // Flags 270 are 264 for the 90-degree rotation plus 6 for group 72 "1". In the third case 11 and
  // 21 come before 71, so the position stays at 1000 2000 and, with no rotation or alignment
  // groups, the flags are the base 8.
  const struct {
    const char* name;
    Lines pairs;
    std::string_view record;
  } cases[] = {
      {"with 71",
       {"10", "1.0", "20", "2.0", "40", "0.1", "1",  "R1",  "50", "90",
        "71", "0",   "72", "1",   "11", "1.5", "21", "2.0", "73", "2"},
       "Text \"R1\" 1500 2000 100 270\r\n"},
      {"without 71",
       {"10", "1.0", "20", "2.0", "40", "0.1", "1", "R1", "50", "90", "72", "1", "11", "1.5", "21",
        "2.0", "73", "2"},
       "Text \"R1\" 1000 2000 100 270\r\n"},
      {"11 and 21 before 71",
       {"10", "1.0", "20", "2.0", "40", "0.1", "1", "R1", "11", "1.5", "21", "2.5", "71", "0"},
       "Text \"R1\" 1000 2000 100 8\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines pairs = {"8", "0"};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(run.Convert(Drawing({Entity("TEXT", pairs)})), c.record);
  }
}

TEST(EntityRecognizer, TextFlagsWordFromRotationAndAlignment) {
  // From these cases: the base is 8; group 72 "1" adds 6 and "2" adds 2; group 73 "0" adds 16 and
  // "3" removes the 8. The rotation is rounded to whole degrees, divided by 90 with truncation,
  // and taken round to 0 to 3, each quarter adding 256. For example, 180 with 72 "2" and 73 "3"
  // gives 512 + 2 + 0 = 514, and -90 gives quarter -1, that is 3, so 776.
  const struct {
    Lines pairs;
    int flags;
  } cases[] = {
      {{}, 8},
      {{"72", "0"}, 8},
      {{"72", "1"}, 14},
      {{"72", "2"}, 10},
      {{"72", "1.0"}, 8},  // compared as text
      {{"72", "3"}, 8},
      {{"73", "0"}, 24},
      {{"73", "1"}, 8},
      {{"73", "2"}, 8},
      {{"73", "3"}, 0},
      {{"73", "0.0"}, 8},
      {{"72", "1", "73", "0"}, 30},
      {{"50", "0"}, 8},
      {{"50", "89"}, 8},
      {{"50", "90"}, 264},
      {{"50", "180"}, 520},
      {{"50", "270"}, 776},
      {{"50", "360"}, 8},
      {{"50", "450"}, 264},
      {{"50", "-90"}, 776},
      {{"50", "-180"}, 520},
      {{"50", "-270"}, 264},
      {{"50", "-1"}, 8},
      {{"50", "-89"}, 8},  // truncating division keeps it in the first quadrant
      {{"50", "89.5"}, 264},
      {{"50", "-89.5"}, 776},
      {{"50", "359.6"}, 8},
      {{"50", "180", "72", "2", "73", "3"}, 514},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& text : c.pairs) trace += text + " ";
    SCOPED_TRACE(trace);
    Lines pairs = {"8", "0", "10", "1", "20", "2", "40", "0.1", "1", "R1"};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(run.Convert(Drawing({Entity("TEXT", pairs)})),
              "Text \"R1\" 1000 2000 100 " + std::to_string(c.flags) + "\r\n");
  }
}

TEST(EntityRecognizer, TextHeadHoldsTheValueAsTheWindowHoldsIt) {
  const struct {
    const char* value;
    std::string_view head;
  } cases[] = {
      {"", "Text \"\""},
      {"  two words  ", "Text \"two words\""},
      {"say \"hi\"", "Text \"say \"hi\"\""},
      {"0", "Text \"0\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(run.Convert(Drawing({Entity("TEXT", {"8", "0", "1", c.value, "10", "1"})})),
              std::string(c.head) + " 1000 0 0 8\r\n");
  }
}

TEST(EntityRecognizer, RadiusIsRoundedButTextHeightFloored) {
  const struct {
    const char* value;
    std::string_view text, circle, arc;
  } cases[] = {
      // At radius 2 or 4 the half circle's chord is short: the ARC becomes a chord Line.
      {"0.0035", "Text \"T\" 0 0 3 8", "Arc 0 0 4 0 0 8 1 0 0", "Line 4 0 -4 -1 8 1 0 0"},
      {"0.0025", "Text \"T\" 0 0 2 8", "Arc 0 0 2 0 0 8 1 0 0", "Line 2 0 -2 -1 8 1 0 0"},
      {"1.001", "Text \"T\" 0 0 1001 8", "Arc 0 0 1001 0 0 8 1 0 0", "Arc 0 0 1001 0 180 8 1 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(run.Convert(Drawing({
                  Entity("TEXT", {"8", "0", "10", "0", "20", "0", "40", c.value, "1", "T"}),
                  Entity("CIRCLE", {"8", "0", "40", c.value}),
                  Entity("ARC", {"8", "0", "40", c.value, "50", "0", "51", "180"}),
              })),
              std::string(c.text) + "\r\n" + std::string(c.circle) + "\r\n" + std::string(c.arc) +
                  "\r\n");
  }
}

TEST(EntityRecognizer, ArcIsWrittenOnlyWhenItsAnglesDiffer) {
  // The CIRCLE after each ARC sets its own centre and radius, so its record is the same in every
  // case and shows that the run went on past the ARC.
  const std::string circle = "Arc 2000 3000 1000 0 0 8 1 0 0\r\n";
  const struct {
    const char* name;
    Lines pairs;
    std::string arcRecord;
  } cases[] = {
      {"quarter",
       {"10", "1.0", "20", "1.0", "40", "0.5", "50", "0", "51", "90"},
       "Arc 1000 1000 500 0 90 8 1 0 0\r\n"},
      {"0 and 360", {"10", "1.0", "20", "1.0", "40", "0.5", "50", "0", "51", "360"}, ""},
      {"no angle groups", {"10", "1.0", "20", "1.0", "40", "0.5"}, ""},
      {"359.6 and 0", {"10", "1.0", "20", "1.0", "40", "0.5", "50", "359.6", "51", "0"}, ""},
      {"angles reduced keeping their sign",
       {"10", "1.0", "20", "1.0", "40", "0.5", "50", "370", "51", "-30"},
       "Arc 1000 1000 500 10 -30 8 1 0 0\r\n"},
      // radius 10 unscaled: the quarter's chord is 14 long
      {"no radius group",
       {"10", "1.0", "20", "1.0", "50", "0", "51", "90"},
       LineRecord("1010 1000 999 1010", PenCode(PenStyle::Solid))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines pairs = {"8", "0"};
    pairs.insert(pairs.end(), c.pairs.begin(), c.pairs.end());
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(run.Convert(Drawing({
                  Entity("ARC", pairs),
                  Entity("CIRCLE", {"8", "0", "10", "2", "20", "3", "40", "1"}),
              })),
              c.arcRecord + circle);
  }
}

TEST(EntityRecognizer, ReportsProgressAtARecordOnceEverySoManyLines) {
  // 2000 LINE entities of 12 lines each: 24,000 lines, a record at the end of each entity.
  constexpr std::int32_t kEntityLines = 12;
  DxfBuilder drawing;
  for (int i = 0; i < 2000; ++i) {
    // Each LINE is 12 lines, 0 LINE plus five pairs, and the drawing has 2000 of them.
    drawing += Entity("LINE", {"8", "0", "10", "1", "20", "2", "11", "3", "21", "4"});
  }
  RecognizerRun run(MakePens(""));
  run.Convert(drawing.Eof());
  const auto step = static_cast<float>(EntityRecognizer::kProgressLines);
  // The ASSERT ends the test before the loop if the count is wrong, since the gap checks would
  // then compare the wrong reports.
  ASSERT_EQ(run.progress.size(), 24000u / EntityRecognizer::kProgressLines);
  float last = 0.0f;
  for (const float line : run.progress) {
    // Each report stands at a record's closing group 0 (the next entity's first line, counted
    // from 1), the first one that is a whole step after the last report.
    EXPECT_EQ((static_cast<std::int32_t>(line) - 1) % kEntityLines, 0) << line;
    // A report is made only at a record's closing group 0, so the gap between reports is at least
    // one step and less than one step plus one entity, because the next boundary is at most 12
    // lines away.
    EXPECT_GE(line - last, step) << line;
    EXPECT_LT(line - last, step + kEntityLines) << line;
    last = line;
  }
}

TEST(EntityRecognizer, CircleWithoutRadiusGroupHasRadiusTenWhateverTheScale) {
  const struct {
    float scale;
    std::string_view records;
  } cases[] = {
      {1000.0f, "Arc 1000 2000 500 0 0 8 1 0 0\r\nArc 1000 2000 10 0 0 8 1 0 0\r\n"},
      {2.0f, "Arc 2 4 1 0 0 8 1 0 0\r\nArc 2 4 10 0 0 8 1 0 0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    RecognizerRun run(MakePens("", {}, c.scale));
    EXPECT_EQ(run.Convert(Drawing({
                  Entity("CIRCLE", {"8", "0", "10", "1", "20", "2", "40", "0.5"}),
                  Entity("CIRCLE", {"8", "0"}),  // the radius does not carry over
              })),
              c.records);
  }
}

TEST(EntityRecognizer, EntityNamesAreComparedUpperCased) {
  RecognizerRun run(MakePens(""));
  // LINES is not LINE: its 9s never reach a record, and the TEXT after it still writes the 1000
  // 2000 carried from the first LINE.
  const std::string& records = run.Convert(Drawing({
      Entity("line", {"8", "0", "10", "1", "20", "2", "11", "3", "21", "4"}),
      Entity("Circle", {"8", "0", "40", "1"}),
      Entity("LINES", {"8", "0", "10", "9", "20", "9", "11", "9", "21", "9"}),
      Entity("tExT", {"8", "0", "1", "t"}),
      Entity("arc", {"8", "0", "40", "1", "50", "0", "51", "90"}),
  }));
  EXPECT_EQ(records, LineRecord("1000 2000 3000 4000") +
                         "Arc 1000 2000 1000 0 0 8 1 0 0\r\n"
                         "Text \"t\" 1000 2000 0 8\r\n"
                         "Arc 1000 2000 1000 0 90 8 1 0 0\r\n");
}

TEST(EntityRecognizer, NameNotFollowedByGroup8IsPassedOver) {
  RecognizerRun run(MakePens(""));
  const std::string& records = run.Convert(Drawing({
      Entity("LINE", {"5", "1F", "8", "0", "10", "1", "20", "2", "11", "3", "21", "4"}),
      Entity("LINE", {"8", "0", "10", "5", "20", "6", "11", "7", "21", "8"}),
  }));
  EXPECT_EQ(records, LineRecord("5000 6000 7000 8000"));
  EXPECT_EQ(run.recognizer.passedOverNames(), 1);
}

TEST(EntityRecognizer, GroupCodesAreReadAsNumbers) {
  RecognizerRun run(MakePens(""));
  // "010", "20.0" and "+11" act as codes 10, 20 and 11, and "0.0" acts as code 0, ending the LINE
  // before the value "ignored".
  EXPECT_EQ(run.Convert(Drawing({Entity("LINE", {"8", "0", "010", "1.5", "20.0", "2.25", "+11", "3",
                                                 "21", "4", "0.0", "ignored"})})),
            LineRecord("1500 2250 3000 4000"));
}

TEST(EntityRecognizer, LayerLinetypeIsMatchedExactly) {
  const struct {
    const char* linetype;
    PenStyle pen;
  } cases[] = {
      {"CONTINUOUS", PenStyle::Solid},  {"DOTTED", PenStyle::Dotted},
      {"continuous", PenStyle::Solid},  {"dotted", PenStyle::Solid},
      {"HIDDEN", PenStyle::Dashed},     {"CENTER2", PenStyle::DashDot},
      {"DIVIDE", PenStyle::DashDotDot}, {"CENTER", PenStyle::Solid},
      {"HIDDEN2", PenStyle::Solid},     {"PHANTOM", PenStyle::Solid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linetype);
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(run.Convert(Drawing({
                  Layer("L", {"6", c.linetype}),
                  Entity("LINE", {"8", "L", "10", "1", "20", "2", "11", "3", "21", "4"}),
              })),
              LineRecord("1000 2000 3000 4000", PenCode(c.pen)));
  }
}

TEST(EntityRecognizer, LineLinetypeIsUpperCasedAndUnknownNamesKeepTheLayerPen) {
  const struct {
    const char* linetype;
    PenStyle pen;
  } cases[] = {
      {"dashed", PenStyle::Dashed},    {"Center2", PenStyle::DashDot},
      {"continuous", PenStyle::Solid}, {"phantom1", PenStyle::DashDotDot},
      {"BYLAYER", PenStyle::Dotted},   {"FOO", PenStyle::Dotted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linetype);
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(
        run.Convert(Drawing({
            Layer("P", {"6", "DOTTED"}),
            Entity("LINE", {"8", "P", "6", c.linetype, "10", "1", "20", "2", "11", "3", "21", "4"}),
        })),
        LineRecord("1000 2000 3000 4000", PenCode(c.pen)));
  }
}

TEST(EntityRecognizer, LayerColourOutsideZeroToSevenCountsAsColourZero) {
  const struct {
    const char* colour;
    PenStyle pen;
  } cases[] = {
      {"-7", PenStyle::Wire},    {"9", PenStyle::Wire}, {"255", PenStyle::Wire},
      {"8", PenStyle::Wire},     {"7", PenStyle::Bus},  {"0", PenStyle::Wire},
      {"3", PenStyle::Dashed},    // slot 3 holds no pen: the linetype's pen stays
      {"7.6", PenStyle::Dashed},  // below 8 but rounds to 8, a slot that never holds a pen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    RecognizerRun run(MakePens("Color", {{0, PenStyle::Wire}, {7, PenStyle::Bus}}));
    // The earlier entry leaves ColorIndex at 9, so colour 0 must be set, not inherited.
    EXPECT_EQ(run.Convert(Drawing({
                  Layer("PREV", {"6", "DASHED"}),
                  Layer("L", {"62", c.colour, "6", "DASHED"}),
                  Entity("LINE", {"8", "L", "10", "1", "20", "2", "11", "3", "21", "4"}),
              })),
              LineRecord("1000 2000 3000 4000", PenCode(c.pen)));
  }
}

TEST(EntityRecognizer, OnlyTheFirstLayerEntryWithoutColourTakesSlotZero) {
  RecognizerRun run(MakePens("Color", {{0, PenStyle::Wire}}));
  // Neither entry has a colour: FIRST takes slot 0's Wire, SECOND keeps its DASHED pen, and the
  // second LINE reuses the carried coordinates.
  EXPECT_EQ(run.Convert(Drawing({
                Layer("FIRST", {"6", "DASHED"}),
                Layer("SECOND", {"6", "DASHED"}),
                Entity("LINE", {"8", "FIRST", "10", "1", "20", "2", "11", "3", "21", "4"}),
                Entity("LINE", {"8", "SECOND"}),
            })),
            LineRecord("1000 2000 3000 4000", PenCode(PenStyle::Wire)) +
                LineRecord("1000 2000 3000 4000", PenCode(PenStyle::Dashed)));
}

TEST(EntityRecognizer, LineColourChoosesTheSlotModulo16) {
  const struct {
    const char* colour;
    PenStyle pen;
  } cases[] = {
      {"256", PenStyle::Wire},   {"17", PenStyle::Bus},   {"3", PenStyle::Dotted},
      {"19", PenStyle::Dotted},  {"8", PenStyle::Dashed}, {"15", PenStyle::Dashed},
      {"2.5", PenStyle::Dashed},  // rounds to 2, an empty slot
      {"-1", PenStyle::Dashed},   // a negative slot finds no pen
      {"-13", PenStyle::Dashed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    RecognizerRun run(
        MakePens("Color", {{0, PenStyle::Wire}, {1, PenStyle::Bus}, {3, PenStyle::Dotted}}));
    // L is not the first entry, so it keeps its linetype pen rather than slot 0's.
    EXPECT_EQ(
        run.Convert(Drawing({
            Layer("FIRST"),
            Layer("L", {"6", "DASHED"}),
            Entity("LINE", {"8", "L", "62", c.colour, "10", "1", "20", "2", "11", "3", "21", "4"}),
        })),
        LineRecord("1000 2000 3000 4000", PenCode(c.pen)));
  }
}

TEST(EntityRecognizer, CoordinatesCarryOverIntoEveryEntity) {
  RecognizerRun run(MakePens(""));
  const std::string& records = run.Convert(Drawing({
      Entity("LINE", {"8", "0", "10", "1", "20", "2", "11", "3", "21", "4"}),
      Entity("LINE", {"8", "0", "10", "5"}), Entity("CIRCLE", {"8", "0"}),
      Entity("ARC", {"8", "0", "40", "0.1", "50", "0", "51", "5"}),
      Entity("CIRCLE", {"8", "0"}),  // the chord left its start point in the centre
  }));
  EXPECT_EQ(records, LineRecord("1000 2000 3000 4000") + LineRecord("5000 2000 3000 4000") +
                         "Arc 5000 2000 10 0 0 8 1 0 0\r\n" +
                         LineRecord("5100 2000 5099 2008", PenCode(PenStyle::Solid)) +
                         "Arc 5100 2000 10 0 0 8 1 0 0\r\n");
}

TEST(EntityRecognizer, TextHeightAndHeadCarryOverButRotationAndAlignmentDoNot) {
  RecognizerRun run(MakePens(""));
  // The first TEXT has no group 1, so its head is empty rather than Text "" and the record begins
  // with the space before X. The second TEXT's alignment point 3000 4000 replaces its position and
  // carries into the third, whose 11 and 21 come without a 71 and change nothing.
  const std::string& records = run.Convert(Drawing({
      Entity("TEXT", {"8", "0", "10", "9"}),  // nothing to carry yet: empty head, height 0
      Entity("TEXT", {"8", "0", "10", "1", "20", "2", "40", "0.1", "1", "R1", "50", "90", "71", "0",
                      "11", "3", "21", "4"}),
      Entity("TEXT", {"8", "0", "11", "5", "21", "6"}),
  }));
  EXPECT_EQ(records,
            " 9000 0 0 8\r\n"
            "Text \"R1\" 3000 4000 100 264\r\n"
            "Text \"R1\" 3000 4000 100 8\r\n");
}

TEST(EntityRecognizer, LineColourAndPenCarryOverFromLineToLine) {
  RecognizerRun colour(MakePens("Color", {{3, PenStyle::Dotted}}));
  EXPECT_EQ(colour.Convert(Drawing({
                Entity("LINE", {"8", "0", "62", "3", "10", "1"}),
                Entity("LINE", {"8", "0", "6", "DASHED"}),  // colour 3 still beats the linetype
            })),
            LineRecord("1000 0 0 0", PenCode(PenStyle::Dotted)) +
                LineRecord("1000 0 0 0", PenCode(PenStyle::Dotted)));

  RecognizerRun pen(MakePens(""));
  // NOWHERE is a layer that no entry names, yet the Dashed pen from the LINE before it carries
  // over.
  EXPECT_EQ(pen.Convert(Drawing({
                Entity("LINE", {"8", "0", "10", "1"}),  // the first LINE has no pen to inherit
                Entity("LINE", {"8", "0", "6", "DASHED"}),
                Entity("LINE", {"8", "NOWHERE", "10", "2"}),
            })),
            LineRecord("1000 0 0 0") + LineRecord("1000 0 0 0", PenCode(PenStyle::Dashed)) +
                LineRecord("2000 0 0 0", PenCode(PenStyle::Dashed)));
}

TEST(EntityRecognizer, FirstOfTwoLayersWithTheSameNameWins) {
  const struct {
    const char* mapping;
    PenStyle pen;
  } cases[] = {{"", PenStyle::Dotted}, {"Layer", PenStyle::Wire}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapping);
    RecognizerRun run(MakePens(c.mapping, {{0, PenStyle::Wire}, {2, PenStyle::Bus}}));
    EXPECT_EQ(run.Convert(Drawing({
                  Layer("A", {"6", "DOTTED"}),
                  Layer("B", {"6", "DASHED"}),
                  Layer("A", {"6", "CENTER2"}),
                  Entity("LINE", {"8", "A", "10", "1"}),
              })),
              LineRecord("1000 0 0 0", PenCode(c.pen)));
  }
}

TEST(EntityRecognizer, UnknownLayerTakesTheIndexAfterTheLastLayer) {
  RecognizerRun run(MakePens("Layer", {{3, PenStyle::Dotted}}));
  // A, B and C fill positions 0 to 2, so Z and lower-case a both take position 3 and slot 3's
  // Dotted, while A takes slot 0, which is empty, and writes no pen.
  EXPECT_EQ(run.Convert(Drawing({
                Layer("A"),
                Layer("B"),
                Layer("C"),
                Entity("LINE", {"8", "Z", "10", "1"}),
                Entity("LINE", {"8", "a", "10", "2"}),  // names are case-sensitive
                Entity("LINE", {"8", "A", "10", "3"}),
            })),
            LineRecord("1000 0 0 0", PenCode(PenStyle::Dotted)) +
                LineRecord("2000 0 0 0", PenCode(PenStyle::Dotted)) + LineRecord("3000 0 0 0"));
}

TEST(EntityRecognizer, LayerGroupWithoutLayerTableIsAnUnknownLayer) {
  // With no layer entries, layer 0 and WALL both take position 0 and slot 0's Wire; slot 1's Bus
  // is never chosen.
  RecognizerRun run(MakePens("Layer", {{0, PenStyle::Wire}, {1, PenStyle::Bus}}));
  EXPECT_EQ(run.Convert(Drawing({
                Entity("LINE", {"8", "0", "10", "1"}),
                Entity("LINE", {"8", "WALL", "10", "2"}),
            })),
            LineRecord("1000 0 0 0", PenCode(PenStyle::Wire)) +
                LineRecord("2000 0 0 0", PenCode(PenStyle::Wire)));
}

TEST(EntityRecognizer, LayerOrdinalBeyondThePenTableFindsNoPen) {
  // Only slots 0 to 7 hold Wire. L15 or L16 lies past them and its record shows the DOTTED
  // linetype, while L3 finds Wire in slot 3.
  for (const int layers : {16, 17}) {
    SCOPED_TRACE(layers);
    DxfBuilder drawing;
    for (int i = 0; i < layers; ++i) drawing.Layer("L" + std::to_string(i), {"6", "DOTTED"});
    const std::string last = "L" + std::to_string(layers - 1);
    drawing.Entity("LINE", {"8", last, "10", "1"})
        .Entity("LINE", {"8", "UNKNOWN", "10", "2"})
        .Entity("LINE", {"8", "L3", "10", "3"})
        .Eof();

    PenSetup pens = MakePens("Layer");
    for (int slot = 0; slot < 8; ++slot)
      pens.table[static_cast<std::size_t>(slot)] = Pen(PenStyle::Wire);
    RecognizerRun run(std::move(pens));
    EXPECT_EQ(run.Convert(drawing), LineRecord("1000 0 0 0", PenCode(PenStyle::Dotted)) +
                                        LineRecord("2000 0 0 0", PenCode(PenStyle::Dotted)) +
                                        LineRecord("3000 0 0 0", PenCode(PenStyle::Wire)));
  }
}

TEST(EntityRecognizer, LayerWithoutLinetypeReadsAsNoPenUnlessItsColourGivesOne) {
  RecognizerRun run(MakePens("Color", {{3, PenStyle::Dotted}}));
  // B has neither colour nor linetype and writes no pen, C repeats A's colour 3 and gets Dotted,
  // and D's DASHED gives Dashed.
  EXPECT_EQ(run.Convert(Drawing({
                Layer("A", {"62", "3"}),  // its colour pen lengthens the pen list
                Layer("B"),
                Layer("C", {"62", "3"}),
                Layer("D", {"6", "DASHED"}),
                Layer("E"),  // beyond the pen list
                Entity("LINE", {"8", "A", "10", "1"}),
                Entity("LINE", {"8", "B", "10", "2"}),
                Entity("LINE", {"8", "C", "10", "3"}),
                Entity("LINE", {"8", "D", "10", "4"}),
                Entity("LINE", {"8", "E", "10", "5"}),
            })),
            LineRecord("1000 0 0 0", PenCode(PenStyle::Dotted)) + LineRecord("2000 0 0 0") +
                LineRecord("3000 0 0 0", PenCode(PenStyle::Dotted)) +
                LineRecord("4000 0 0 0", PenCode(PenStyle::Dashed)) + LineRecord("5000 0 0 0"));
}

TEST(EntityRecognizer, FileEndingInsideAnEntityWritesNothing) {
  const struct {
    const char* name;
    // Each file stops before the group 0 that would close the entity, so nothing is written, the
    // recognizer is left outside Idle, and too few lines pass for a progress report.
    Lines lines;
  } cases[] = {
      {"after an unknown layer", {"0", "LINE", "8", "NOWHERE"}},
      {"after an untaken pair", {"0", "CIRCLE", "8", "0", "10", "1", "20", "2", "30", "0"}},
      {"on a group code", {"0", "TEXT", "8", "0", "1", "abc", "7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecognizerRun run(MakePens(""));
    EXPECT_EQ(run.Convert(c.lines), "");
    EXPECT_NE(run.recognizer.state(), RecognizerState::Idle);
    EXPECT_TRUE(run.progress.empty());
  }
}

TEST(EntityRecognizer, FileEndingRightAfterATakenValueFails) {
  const struct {
    const char* name;
    // Each file ends right after a value the recognizer takes; unlike the cases above this throws,
    // and still no record has been written.
    Lines lines;
  } cases[] = {
      {"coordinate", {"0", "LINE", "8", "0", "10", "1"}},
      {"known layer", {"0", "LAYER", "2", "A", "0", "LINE", "8", "A"}},
      {"layer linetype", {"0", "LAYER", "2", "A", "6", "DASHED"}},
      {"text", {"0", "TEXT", "8", "0", "1", "abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecognizerRun run(MakePens(""));
    EXPECT_THROW(run.Convert(c.lines), Failure);
    EXPECT_EQ(run.sink.text(), "");
  }
}

TEST(EntityRecognizer, ValueThatIsNotANumberOrDoesNotFitFails) {
  const struct {
    const char* name;
    DxfBuilder lines;
  } cases[] = {
      {"coordinate not a number", Drawing({Entity("LINE", {"8", "0", "10", "abc"})})},
      {"empty coordinate", Drawing({Entity("LINE", {"8", "0", "20", ""})})},
      {"coordinate in a layer entry", Drawing({Layer("A", {"10", "x"})})},
      {"scaled coordinate too large", Drawing({Entity("LINE", {"8", "0", "11", "3000000"})})},
      {"text height not a number", Drawing({Entity("TEXT", {"8", "0", "40", "high"})})},
      {"radius too large", Drawing({Entity("CIRCLE", {"8", "0", "40", "3000000"})})},
      {"angle too large", Drawing({Entity("ARC", {"8", "0", "50", "1e10"})})},
      {"rotation too large", Drawing({Entity("TEXT", {"8", "0", "50", "-1e12"})})},
      {"line colour too large", Drawing({Entity("LINE", {"8", "0", "62", "3e9"})})},
      {"chord beyond 32 bits",
       Drawing({Entity("ARC", {"8", "0", "10", "2147483.6", "40", "0.1", "50", "0", "51", "5"})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecognizerRun run(MakePens(""));
    EXPECT_THROW(run.Convert(c.lines), Failure);
    EXPECT_EQ(run.sink.text(), "");
  }
}

TEST(EntityRecognizer, The32768thLayerNameFails) {
  constexpr int kMostLayers = 32767;
  DxfBuilder drawing;
  // L0 to L32767 make 32,768 entries, one more than kMostLayers allows.
  for (int i = 0; i <= kMostLayers; ++i) drawing.Layer(std::string("L").append(std::to_string(i)));
  drawing.Eof();
  RecognizerRun run(MakePens(""));
  EXPECT_THROW(run.Convert(drawing), Failure);
  // The step with the 32,768th name in slot 2, on line 4 * 32767 + 3.
  EXPECT_EQ(run.cursor->line(), 4 * kMostLayers + 3);
}

}  // namespace
}  // namespace plenvo
