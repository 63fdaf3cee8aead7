// Whole conversions through the real command line, compared byte for byte with the record
// text each drawing must give.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_process.h"
#include "support/golden_cases.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::FirstLine;
using testing::GoldenCase;
using testing::RunProcess;

// Each case name has a .dxf drawing and a .expected record file in this directory, and a .ini file
// when hasSettings is true.
const fs::path kGoldens = fs::path(PLENVO_TEST_DATA_DIR) / "goldens";

// The first record line that differs, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::istringstream a(got), b(want);
  std::string lineA, lineB;
  for (int number = 1;; ++number) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "same lines, different bytes";
    if (lineA != lineB || moreA != moreB) {
      return "record " + std::to_string(number) + ": got \"" + (moreA ? lineA : "<none>") +
             "\", want \"" + (moreB ? lineB : "<none>") + "\"";
    }
  }
}

class GoldenConversion : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenConversion, MatchesRecordTextByteForByte) {
  const GoldenCase& c = GetParam();
  SCOPED_TRACE(c.name + " " + c.description + " (preset " + c.preset + ")");
  // Cases without settings use a path that cannot exist, which forces the warning checked below.
  const std::string settings =
      c.hasSettings ? (kGoldens / (c.name + ".ini")).string() : "/nonexistent/plenvo.ini";
  // The reader is pinned to classic, so the expected files hold classic bytes and auto's choice
  // cannot change them.
  const auto result =
      RunProcess(PLENVO_CONVERT_EXE, {"--settings", settings, "--preset", c.preset, "--reader",
                                      "classic", (kGoldens / (c.name + ".dxf")).string()});
  const std::string expected = testing::ReadFileBytes(kGoldens / (c.name + ".expected"));
  EXPECT_EQ(result.out, expected) << FirstDifference(result.out, expected);
  // A failing case still compares standard output: its expected file holds the records written
  // before the failure.
  if (c.converts) {
    EXPECT_EQ(result.exitStatus, 0) << result.err;
  } else {
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(FirstLine(result.err), "ConvertErr");
  }
  if (!c.hasSettings) {
    EXPECT_NE(result.err.find("warning: cannot read the settings file"), std::string::npos)
        << result.err;
  }
}

// The goldens are R12 drawings. Auto keeps the classic bytes for those the classic rules read
// whole; it gives the others to the modern reader, says so, and names a kind the drawing holds.
TEST_P(GoldenConversion, AutoKeepsTheClassicBytesOnlyWhenTheyLoseNothing) {
  const GoldenCase& c = GetParam();
  const std::string settings =
      c.hasSettings ? (kGoldens / (c.name + ".ini")).string() : "/nonexistent/plenvo.ini";
  const std::string drawingPath = (kGoldens / (c.name + ".dxf")).string();
  const auto automatic =
      RunProcess(PLENVO_CONVERT_EXE, {"--settings", settings, "--preset", c.preset, drawingPath});
  const auto classic = RunProcess(PLENVO_CONVERT_EXE, {"--settings", settings, "--preset", c.preset,
                                                       "--reader", "classic", drawingPath});
  const auto modern = RunProcess(PLENVO_CONVERT_EXE, {"--settings", settings, "--preset", c.preset,
                                                      "--reader", "modern", drawingPath});
  const std::string note = "note: read with the modern reader: the classic rules would lose ";
  const auto switched = automatic.err.find(note);
  // With no switch note, auto must match classic exactly, and classic must not have passed over
  // any entity, in either the singular or the plural wording.
  if (switched == std::string::npos) {
    EXPECT_EQ(automatic.out, classic.out);
    EXPECT_EQ(automatic.exitStatus, classic.exitStatus);
    EXPECT_EQ(classic.err.find("entities were passed over"), std::string::npos) << classic.err;
    EXPECT_EQ(classic.err.find("entity was passed over"), std::string::npos) << classic.err;
    return;
  }
  EXPECT_EQ(automatic.out, modern.out);
  EXPECT_EQ(automatic.exitStatus, modern.exitStatus);
  // The kind is the word after the note, up to the next space. For "...would lose LINE entities"
  // it is "LINE".
  const std::size_t kindStart = switched + note.size();
  const std::string kind =
      automatic.err.substr(kindStart, automatic.err.find(' ', kindStart) - kindStart);
  const std::string drawing = testing::ReadFileBytes(drawingPath);
  // The named kind must be backed either by classic's "passed over because" line or by the kind
  // appearing in the drawing as a whole line, ending in LF or CR LF.
  const bool classicLost = classic.err.find("passed over because") != std::string::npos;
  const bool holdsKind = drawing.find("\n" + kind + "\n") != std::string::npos ||
                         drawing.find("\n" + kind + "\r\n") != std::string::npos;
  EXPECT_TRUE(classicLost || holdsKind) << kind << "\n" << automatic.err;
}

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& param) {
  return testing::GoldenTestName(param.param);
}

// The cases are loaded from the goldens directory when the suite is instantiated, and CaseName
// gives each one a readable test name.
INSTANTIATE_TEST_SUITE_P(Golden, GoldenConversion,
                         ::testing::ValuesIn(testing::LoadGoldenCases(kGoldens)), CaseName);

}  // namespace
}  // namespace plenvo
