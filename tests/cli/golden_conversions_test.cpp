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
  const std::string settings =
      c.hasSettings ? (kGoldens / (c.name + ".ini")).string() : "/nonexistent/plenvo.ini";
  const auto result = RunProcess(PLENVO_CONVERT_EXE, {"--settings", settings, "--preset", c.preset,
                                                      (kGoldens / (c.name + ".dxf")).string()});
  const std::string expected = testing::ReadFileBytes(kGoldens / (c.name + ".expected"));
  EXPECT_EQ(result.out, expected) << FirstDifference(result.out, expected);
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

// The goldens are R12 drawings: auto (above) reads them with the classic rules, and so does
// --reader classic, to the byte.
TEST_P(GoldenConversion, ClassicReaderGivesTheSameBytes) {
  const GoldenCase& c = GetParam();
  const std::string settings =
      c.hasSettings ? (kGoldens / (c.name + ".ini")).string() : "/nonexistent/plenvo.ini";
  const auto result =
      RunProcess(PLENVO_CONVERT_EXE, {"--settings", settings, "--preset", c.preset, "--reader",
                                      "classic", (kGoldens / (c.name + ".dxf")).string()});
  const std::string expected = testing::ReadFileBytes(kGoldens / (c.name + ".expected"));
  EXPECT_EQ(result.out, expected) << FirstDifference(result.out, expected);
  EXPECT_EQ(result.exitStatus, c.converts ? 0 : 1) << result.err;
}

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& param) {
  return testing::GoldenTestName(param.param);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenConversion,
                         ::testing::ValuesIn(testing::LoadGoldenCases(kGoldens)), CaseName);

}  // namespace
}  // namespace plenvo
