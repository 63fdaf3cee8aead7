// The command line's contract, which other tools drive: exit status, what goes to standard
// output and error, and where failures are reported.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/run_process.h"
#include "support/cp932.h"
#include "support/dxf_builder.h"
#include "support/temp_directory.h"
#include "text/code_page.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::FirstLine;
using testing::ProcessResult;
using testing::RunProcess;

// OrCAD:ワイヤ:バス:実線:点線:破線:１点鎖線:２点鎖線:実線:カラー:1000, in CP932.
const std::string kOrcadLine = [] {
  using namespace testing::cp932;
  // The key "OrCAD" is followed by ten words, so the line has 11 colon-separated fields counting
  // the key, the number the "preset lacking fields" case requires (User2's line has only 7).
  std::string line = "OrCAD";
  for (const char* word :
       {kWire, kBus, kSolid, kDotted, kDashed, kDashDot, kDashDotDot, kSolid, kColor, "1000"}) {
    // std::string(":") makes the sum a string concatenation; ":" + word would add a pointer to a
    // character array instead.
    line += std::string(":") + word;
  }
  return line;
}();

// A drawing with a layer, a dotted LINE in colour 3 and a CIRCLE.
const std::string kDrawing = testing::DxfBuilder()
                                 .LayerTable("0|LAYER|2|WIRE|70|0|62|3|6|CONTINUOUS", "70|1")
                                 .Section("ENTITIES",
                                          "0|LINE|8|WIRE|10|1.5|20|2.25|11|3.0|21|2.25|62|3"
                                          "|0|CIRCLE|8|WIRE|10|1|20|1|40|0.25")
                                 .Eof()
                                 .Text();
// The expected records for kDrawing: coordinates and radius are multiplied by 1000 (1.5 to 1500,
// 2.25 to 2250, 0.25 to 250), and every record ends in CR LF. Read without a pen table, the same
// LINE ends "8 1 0 0" instead of "8 513 0 0".
const std::string kDrawingRecords =
    "Line 1500 2250 3000 2250 8 513 0 0\r\nArc 1000 1000 250 0 0 8 1 0 0\r\n";

// Each test gets its own temporary directory, and SetUp writes the settings file into it before
// the test body runs.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // There are two presets: the complete OrCAD line and a User2 line with too few fields, which
    // SetUpFailuresWriteNothing selects. Lines end in CR LF.
    settings_ = Write("plenvo.ini", kOrcadLine + "\r\nUser2:a:b:c:d:e:f\r\n");
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    // Returns the path as a string so it can go straight into an argument vector.
    return temp_.Write(name, bytes).string();
  }

  // A non-empty stdoutPath is handed to RunProcess; UnwritableOutputFailsWithTheReason uses it to
  // point the child's standard output at /dev/full.
  ProcessResult Convert(std::vector<std::string> arguments, const std::string& stdoutPath = "") {
    return RunProcess(PLENVO_CONVERT_EXE, arguments, stdoutPath);
  }

  // temp_ must be declared before dir_. Members are initialised in declaration order, and dir_
  // binds to temp_.path(), which needs temp_ to exist already.
  testing::TempDirectory temp_{"plenvo-cli"};
  const fs::path& dir_ = temp_.path();
  std::string settings_;
};

// With no --output and no --preset, the records go to standard output and a successful run leaves
// standard error empty.
TEST_F(CommandLine, ConvertsToStandardOutput) {
  const auto result = Convert({"--settings", settings_, Write("a.dxf", kDrawing)});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, kDrawingRecords);
  EXPECT_EQ(result.err, "");
}

// The output file is filled with other bytes first, so the test proves it is replaced, not
// appended to or left alone.
TEST_F(CommandLine, OutputFileGetsTheSameBytesAndStandardOutputNothing) {
  const fs::path output = dir_ / "out.qvd";
  testing::WriteFileBytes(output, "old content that must go");
  const auto result =
      Convert({"--settings", settings_, "--output", output.string(), Write("a.dxf", kDrawing)});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(testing::ReadFileBytes(output), kDrawingRecords);
}

// Every case must exit 2, print the usage on standard error and write nothing to standard output.
// The cases are: no arguments; an unknown option; an unknown preset key; a key in the wrong case;
// two drawings; an option without its value; an unknown encoding; an output that names the input
// or the settings file; an unknown reader; and --reader without a value. User3, a well-formed key
// with no line, is a setup failure (exit 1) instead.
TEST_F(CommandLine, UsageErrorsExitTwoWithUsage) {
  const std::string dxf = Write("a.dxf", kDrawing);
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--bogus", dxf},
      {"--preset", "User9", dxf},
      {"--preset", "orcad", dxf},
      {dxf, dxf},
      {"--settings"},
      {"--encoding", "NO-SUCH-ENCODING", dxf},
      {"--output", dxf, dxf},
      {"--settings", settings_, "--output", settings_, dxf},
      {"--reader", "modernist", dxf},
      {"--reader"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    // The joined arguments, each followed by a space, label the failing case in the trace.
    for (const auto& argument : arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const auto result = Convert(arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("usage: plenvo-convert"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// The drawing is named as both output and input. Besides exiting 2, the run must leave the
// drawing's bytes untouched, so this check has to come before the output is opened.
TEST_F(CommandLine, OutputThatIsAnInputLeavesTheInputAlone) {
  const std::string dxf = Write("a.dxf", kDrawing);
  const auto result = Convert({"--settings", settings_, "--output", dxf, dxf});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(testing::ReadFileBytes(dxf), kDrawing);
}

// --help goes to standard output with status 0. It must mention --reader and --quiet and contain
// the exact line that explains auto.
TEST_F(CommandLine, HelpAndVersion) {
  const auto help = Convert({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("usage: plenvo-convert"), std::string::npos);
  for (const char* named :
       {"--reader", "--quiet",
        "auto: modern for AC1012 (R13) and later drawings, classic for the rest\n"}) {
    EXPECT_NE(help.out.find(named), std::string::npos) << named;
  }
  const auto version = Convert({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  // The version text is built by joining adjacent string literals, so
  // PLENVO_VERSION_TEXT_FOR_TESTS must expand to a string literal.
  EXPECT_EQ(version.out, "plenvo-convert " PLENVO_VERSION_TEXT_FOR_TESTS "\n");
}

// A failure inside the entity loop exits 1 but keeps the records already written on standard
// output. Standard error is "ConvertErr" followed by one line of the form "<path>:<line>:
// <reason>".
TEST_F(CommandLine, LoopFailuresKeepEarlierRecordsAndNameTheLine) {
  struct Case {
    const char* name;
    std::string drawing;
    std::string records;
    std::string reason;  // after "<drawing>:"
  };
  const std::vector<Case> cases = {
      // No LAYER table: layer 0 is unknown, so colour 0 (slot 0, the wire pen) decides the pen.
      {"value that is no number after a converted LINE",
       "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n0\nLINE\n8\n0\n10\nabc\n0\nEOF\n",
       "Line 1000 2000 3000 4000 8 0 0 0\r\n", "18: value \"abc\" of group 10 is not a number"},
      {"value beyond double", "0\nLINE\n8\n0\n10\n1e400\n0\nEOF\n", "",
       "6: value \"1e400\" of group 10 is not a number"},
      {"colour that needs 33 bits", "0\nLINE\n8\n0\n62\n2147483647.5\n0\nEOF\n", "",
       "6: value 2147483647.5 of group 62 does not fit in 32 bits"},
      {"coordinate that overflows once scaled", "0\nCIRCLE\n8\n0\n10\n3000000\n0\nEOF\n", "",
       "6: value 3000000 of group 10 does not fit in 32 bits after scaling"},
      {"file that ends after a group code", "0\nLINE\n8\n0\n10\n1\n20\n2", "",
       "8: the file ends right after group 20's value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dxf = Write("bad.dxf", c.drawing);
    const auto result = Convert({"--settings", settings_, dxf});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, c.records);
    // The reason follows the drawing's path exactly as it was passed, then a colon, with no space
    // between.
    EXPECT_EQ(result.err, "ConvertErr\n" + dxf + ":" + c.reason + "\n");
  }
}

// Failures found before conversion exit 1, write no records and never create the output file.
// fs::exists is checked after every case, so even the "cannot create" cases must leave no file.
// Preset faults are reported against the settings path; read and create faults are reported
// against the drawing path, with the system's error text.
TEST_F(CommandLine, SetUpFailuresWriteNothing) {
  const fs::path output = dir_ / "never.qvd";
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string reason;
  };
  const std::string dxf = Write("a.dxf", kDrawing);
  const std::vector<Case> cases = {
      {"preset lacking fields",
       {"--settings", settings_, "--preset", "User2", "--output", output.string(), dxf},
       settings_ + ": preset User2 has 7 fields, 11 are needed"},
      {"preset without a line",
       {"--settings", settings_, "--preset", "User3", "--output", output.string(), dxf},
       settings_ + ": the settings file has no line for preset User3"},
      {"missing drawing",
       {"--settings", settings_, "--output", output.string(), (dir_ / "none.dxf").string()},
       (dir_ / "none.dxf").string() + ": cannot read the file: No such file or directory"},
      {"drawing is a directory",
       {"--settings", settings_, "--output", output.string(), dir_.string()},
       dir_.string() + ": cannot read the file: Is a directory"},
      {"output under a missing directory",
       {"--settings", settings_, "--output", (dir_ / "no" / "out.qvd").string(), dxf},
       dxf + ": cannot create " + (dir_ / "no" / "out.qvd").string() +
           ": No such file or directory"},
      {"output is a directory",
       {"--settings", settings_, "--output", dir_.string(), dxf},
       dxf + ": cannot create " + dir_.string() + ": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert(c.arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "ConvertErr\n" + c.reason + "\n");
    EXPECT_FALSE(fs::exists(output));
  }
}

// A missing file, a directory and a path under a missing directory each give only a warning, and
// the run still exits 0.
TEST_F(CommandLine, UnreadableSettingsWarnAndConvertWithoutPens) {
  const std::string dxf = Write("a.dxf", kDrawing);
  for (const fs::path& settings : {dir_ / "missing.ini", dir_, dir_ / "no" / "plenvo.ini"}) {
    SCOPED_TRACE(settings.string());
    const auto result = Convert({"--settings", settings.string(), dxf});
    EXPECT_EQ(result.exitStatus, 0);
    // No pen table: the LINE keeps its layer's linetype pen (solid), not the colour's dotted one.
    EXPECT_EQ(result.out, "Line 1500 2250 3000 2250 8 1 0 0\r\nArc 1000 1000 250 0 0 8 1 0 0\r\n");
    // rfind(prefix, 0) == 0 tests that the first line of standard error starts with the warning.
    EXPECT_EQ(
        FirstLine(result.err)
            .rfind("plenvo-convert: warning: cannot read the settings file " + settings.string(),
                   0),
        0u)
        << result.err;
  }
}

// The truncated drawing ends on group 10's value, and the settings file is missing. "ConvertErr"
// must still be the first line of standard error, with the settings warning after it.
TEST_F(CommandLine, FailureComesFirstAndWarningsAfter) {
  const auto result = Convert(
      {"--settings", (dir_ / "missing.ini").string(), Write("cut.dxf", "0\nLINE\n8\n0\n10\n1")});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(FirstLine(result.err), "ConvertErr");
  EXPECT_NE(result.err.find("warning: cannot read the settings file"), std::string::npos);
}

TEST_F(CommandLine, WarnsAboutEntitiesWithHandlesFirst) {
  // Two entities whose name is followed by a handle: passed over, and the user is told why.
  const std::string dxf = Write("handles.dxf", testing::DxfBuilder()
                                                   .Groups("0|LINE|5|1A|8|0|10|1|20|1|11|2|21|2"
                                                           "|0|CIRCLE|5|1B|8|0|10|1|20|1|40|1")
                                                   .Eof()
                                                   .Text());
  // --reader classic passes over both entities with handles: nothing is written, the status is 0,
  // and the warning gives the count and points to --reader modern.
  const auto result = Convert({"--settings", settings_, "--reader", "classic", dxf});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("warning: 2 entities were passed over"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("R12"), std::string::npos);
  EXPECT_NE(result.err.find("--reader modern reads them"), std::string::npos);

  // Auto gives the drawing to the modern reader at once, and says so. Without a LAYER table,
  // layer 0 is colour 7 and CONTINUOUS: slot 7's pen (solid).
  const std::string modernRecords =
      "Line 1000 1000 2000 2000 8 1 0 0\r\nArc 1000 1000 1000 0 0 8 1 0 0\r\n";
  const auto automatic = Convert({"--settings", settings_, dxf});
  EXPECT_EQ(automatic.exitStatus, 0);
  EXPECT_EQ(automatic.out, modernRecords);
  EXPECT_NE(automatic.err.find("note: read with the modern reader: the classic rules would lose "
                               "LINE entities"),
            std::string::npos)
      << automatic.err;

  // Which it does; --quiet keeps the summary to itself.
  const auto modern = Convert({"--settings", settings_, "--reader", "modern", dxf});
  EXPECT_EQ(modern.exitStatus, 0);
  EXPECT_EQ(modern.out, modernRecords);
  // The modern reader prints a summary of record counts per kind and how many characters were
  // written as "?".
  EXPECT_NE(modern.err.find("records: Line 1, Arc 1, Text 0; 0 characters written as ?"),
            std::string::npos)
      << modern.err;
  const auto quiet = Convert({"--settings", settings_, "--reader", "modern", "--quiet", dxf});
  EXPECT_EQ(quiet.out, modern.out);
  // --quiet leaves standard output the same and makes standard error empty.
  EXPECT_EQ(quiet.err, "");
}

// A modern drawing (AC1015: handles and subclass markers before the layer) with a HATCH.
const std::string kModernDrawing =
    testing::DxfBuilder()
        .Header("AC1015")
        .Section("ENTITIES",
                 "0|LINE|5|1A|100|AcDbEntity|8|0|100|AcDbLine|10|1|20|2|11|3|21|4"
                 "|0|HATCH|5|1B|8|0|0|HATCH|5|1C|8|0")
        .Eof()
        .Text();

// Precedence is: --reader over the settings' "DXF:" line, and that line over auto. Reader values
// are read without regard to case ("MODERN"), "--reader=auto" is accepted, and a space after
// "DXF:" is allowed. Classic rules read nothing from this AC1015 drawing.
TEST_F(CommandLine, ReaderModesAndTheSettingsFilesDxfLine) {
  const std::string dxf = Write("modern.dxf", kModernDrawing);
  const std::string modernIni = Write("modern.ini", kOrcadLine + "\r\nDXF: modern\r\n");
  const std::string classicIni = Write("classic.ini", kOrcadLine + "\r\nDXF:classic\r\n");
  // No layer table: layer 0 is colour 7 and CONTINUOUS, so slot 7's pen (solid).
  const std::string modernRecords = "Line 1000 2000 3000 4000 8 1 0 0\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string records;
  };
  const std::vector<Case> cases = {
      {"auto by default: AC1015 is modern", {"--settings", settings_, dxf}, modernRecords},
      {"--reader auto", {"--settings", settings_, "--reader=auto", dxf}, modernRecords},
      {"--reader classic", {"--settings", settings_, "--reader", "classic", dxf}, ""},
      {"the settings' DXF: line", {"--settings", classicIni, dxf}, ""},
      {"--reader over the DXF: line",
       {"--settings", classicIni, "--reader", "MODERN", dxf},
       modernRecords},
      {"DXF: modern", {"--settings", modernIni, dxf}, modernRecords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert(c.arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, c.records);
    // An empty result must say no records were written. Otherwise the summary must name the two
    // HATCH entities, which have no record form.
    if (c.records.empty()) {
      EXPECT_NE(result.err.find("note: no records were written"), std::string::npos) << result.err;
    } else {
      EXPECT_NE(result.err.find("passed over: HATCH 2 (no record form)"), std::string::npos)
          << result.err;
    }
  }
}

TEST_F(CommandLine, ModernFailuresNameTheLineOfTheValue) {
  std::string drawing = kModernDrawing;
  // Both strings in the replacement are 6 characters long and neither adds a newline, so line
  // numbers are unchanged and the failure names the original line of group 11's value.
  drawing.replace(drawing.find("11\n3\n"), 6, "11\nx3\n");
  const auto result = Convert({"--settings", settings_, Write("bad.dxf", drawing)});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(FirstLine(result.err), "ConvertErr");
  // Line 30 holds "x3", the value of group 11.
  EXPECT_NE(result.err.find("bad.dxf:30: value \"x3\" of group 11 is not a number"),
            std::string::npos)
      << result.err;
}

TEST_F(CommandLine, AByteOrderMarkIsSkippedByEveryReader) {
  // The UTF-8 byte order mark, EF BB BF.
  const std::string bom = "\xEF\xBB\xBF";
  // The failure names the line of "abc": the counting pass and the reading agree on it.
  const std::string failing =
      "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n0\nLINE\n8\n0\n10\nabc\n0\nEOF\n";
  for (const char* reader : {"classic", "modern", "auto"}) {
    // For every reader and drawing, the marked file must give the same status and records. Its
    // standard error must match the plain file's once the file name is swapped.
    for (const std::string& drawing : {kDrawing, kModernDrawing, failing}) {
      SCOPED_TRACE(std::string(reader) + " " + drawing.substr(0, 40));
      const auto plain =
          Convert({"--settings", settings_, "--reader", reader, Write("plain.dxf", drawing)});
      const auto marked = Convert(
          {"--settings", settings_, "--reader", reader, Write("marked.dxf", bom + drawing)});
      EXPECT_EQ(marked.exitStatus, plain.exitStatus);
      EXPECT_EQ(marked.out, plain.out);
      std::string err = plain.err;
      // Each pass rewrites the first "plain.dxf" (9 characters). "marked.dxf" does not contain
      // "plain.dxf", so the loop ends.
      for (std::size_t at; (at = err.find("plain.dxf")) != std::string::npos;)
        err.replace(at, 9, "marked.dxf");
      EXPECT_EQ(marked.err, err);
    }
  }
  const auto result =
      Convert({"--settings", settings_, "--reader", "classic", Write("marked.dxf", bom + failing)});
  EXPECT_NE(result.err.find("marked.dxf:18: value \"abc\""), std::string::npos) << result.err;
}

// 3000000 times 1000 does not fit in 32 bits. The modern reader passes over only that LINE and
// exits 0, while the classic rules fail. The hint about the scale appears only when nothing at all
// was written.
TEST_F(CommandLine, ModernReaderPassesOverWhatTheScalePutsOutOfRange) {
  const auto drawing = [](const char* entities) {
    return testing::DxfBuilder().Header("AC1015").Section("ENTITIES", entities).Eof().Text();
  };
  const char* const farLine = "0|LINE|8|0|10|3000000|20|0|11|1|21|0";
  const auto some =
      Convert({"--settings", settings_,
               Write("some.dxf",
                     drawing((std::string(farLine) + "|0|LINE|8|0|10|1|20|2|11|3|21|4").c_str()))});
  EXPECT_EQ(some.exitStatus, 0) << some.err;
  EXPECT_EQ(some.out, "Line 1000 2000 3000 4000 8 1 0 0\r\n");
  EXPECT_NE(some.err.find("passed over: LINE 1 (outside the records' range)\n"), std::string::npos)
      << some.err;
  EXPECT_EQ(some.err.find("scale is likely too large"), std::string::npos) << some.err;

  const auto none = Convert({"--settings", settings_, Write("none.dxf", drawing(farLine))});
  EXPECT_EQ(none.exitStatus, 0) << none.err;
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no records were written: every entity of model space was passed over "
                          "(see above); the scale is likely too large for the drawing"),
            std::string::npos)
      << none.err;

  // The classic rules keep their failure.
  const auto classic = Convert(
      {"--settings", settings_, "--reader", "classic", Write("classic.dxf", drawing(farLine))});
  EXPECT_EQ(classic.exitStatus, 1);
  EXPECT_NE(classic.err.find("does not fit in 32 bits after scaling"), std::string::npos)
      << classic.err;
}

TEST_F(CommandLine, UnwritableOutputFailsWithTheReason) {
  // /dev/full refuses every write, so both writes below must fail. Hosts without it skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::string dxf = Write("a.dxf", kDrawing);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* stdoutPath;
  } cases[] = {
      {"standard output is full", {"--settings", settings_, dxf}, "/dev/full"},
      {"the output file is full", {"--settings", settings_, "--output", "/dev/full", dxf}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert(c.arguments, c.stdoutPath);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(FirstLine(result.err), "ConvertErr");
    EXPECT_NE(result.err.find("cannot write the records: "), std::string::npos) << result.err;
  }

  // Standard output is a pipe whose reading end is closed. The child must report a failed write
  // and exit 1, not be ended by SIGPIPE.
  const auto pipe =
      testing::RunProcessIntoClosedPipe(PLENVO_CONVERT_EXE, {"--settings", settings_, dxf});
  EXPECT_EQ(pipe.exitStatus, 1) << "a closed pipe must be a failed write, not a signal";
  EXPECT_EQ(FirstLine(pipe.err), "ConvertErr");
}

// A settings file that is valid UTF-8 is read as UTF-8 whatever --encoding says. Any other file is
// read in the code page --encoding names, CP932 by default.
TEST_F(CommandLine, SettingsInUtf8AreReadAsUtf8AndEncodingNamesTheCodePageOfOthers) {
  const std::string words = "OrCAD:ワイヤ:バス:実線:点線:破線:１点鎖線:２点鎖線:実線:カラー:1000\n";
  const std::string dxf = Write("a.dxf", kDrawing);
  // Valid UTF-8 with Japanese words, as an editor saves it: UTF-8 whatever --encoding says.
  const std::string utf8 = Write("utf8.ini", words);
  EXPECT_EQ(Convert({"--settings", utf8, dxf}).out, kDrawingRecords);
  EXPECT_EQ(Convert({"--settings", utf8, "--encoding", "UTF-8", dxf}).out, kDrawingRecords);
  // Any other file is read in the code page --encoding names (CP932 by default).
  const std::optional<CodePage> eucJp = CodePage::Named("EUC-JP");
  ASSERT_TRUE(eucJp);
  std::int64_t replaced = 0;
  const std::string euc = Write("euc.ini", eucJp->FromUtf8(words, replaced));
  // replaced must stay 0, so the EUC-JP file carries every word of the line.
  ASSERT_EQ(replaced, 0);
  EXPECT_EQ(Convert({"--settings", euc, "--encoding", "EUC-JP", dxf}).out, kDrawingRecords);
  // Read as CP932, the EUC-JP words match no pen, so the LINE gets the same solid pen as a run
  // without settings.
  EXPECT_EQ(Convert({"--settings", euc, dxf}).out,
            "Line 1500 2250 3000 2250 8 1 0 0\r\nArc 1000 1000 250 0 0 8 1 0 0\r\n")
      << "read as CP932, the pen words are not there";
}

}  // namespace
}  // namespace plenvo
