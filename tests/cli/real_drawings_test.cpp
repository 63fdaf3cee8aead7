// Drawings written by other programs, kept beside the project (not in it): each must end
// sensibly — converted, or every entity passed over with the warning that says why.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/run_process.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;

const fs::path kShared = fs::path(PLENVO_SOURCE_DIR) / ".." / "shared";
const fs::path kRealDrawings = kShared / "realdxf";
const fs::path kModernDrawings = kShared / "realdxf-modern";

TEST(RealDrawings, EachConvertsOrSaysWhyNothingCameOut) {
  if (!fs::is_directory(kRealDrawings)) GTEST_SKIP() << "no " << kRealDrawings << " here";
  int drawings = 0;
  for (const auto& entry : fs::directory_iterator(kRealDrawings)) {
    if (entry.path().extension() != ".dxf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++drawings;
    const auto result = testing::RunProcess(
        PLENVO_CONVERT_EXE, {"--settings", "/nonexistent/plenvo.ini", entry.path().string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    // Every record is a whole line ended by CR LF.
    EXPECT_TRUE(result.out.empty() || result.out.ends_with("\r\n"));
    if (result.out.empty()) {
      EXPECT_NE(result.err.find("passed over"), std::string::npos)
          << "nothing came out and nothing says why";
    }
  }
  EXPECT_GT(drawings, 0);
}

// The number of the drawing's $ACADVER (1015 for AC1015), 0 without one.
int AcadVersion(const fs::path& path) {
  const std::string bytes = testing::ReadFileBytes(path);
  const auto variable = bytes.find("$ACADVER");
  if (variable == std::string::npos) return 0;
  const auto value = bytes.find("AC", variable + 8);
  if (value == std::string::npos || value > variable + 40) return 0;
  return std::atoi(bytes.substr(value + 2, 4).c_str());
}

// The default reader (auto) on every drawing of both folders: no failure, and a summary. The
// modern reader gives AC1012 and later drawings records for what model space shows; older ones
// keep the classic rules only where these lose nothing, and otherwise get exactly the modern
// reader's records.
TEST(RealDrawings, EachConvertsUnderAutoWithItsSummary) {
  if (!fs::is_directory(kModernDrawings)) GTEST_SKIP() << "no " << kModernDrawings << " here";
  int drawings = 0;
  for (const fs::path& folder : {kRealDrawings, kModernDrawings}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".dxf") continue;
      SCOPED_TRACE(entry.path().filename().string());
      ++drawings;
      const auto result = testing::RunProcess(
          PLENVO_CONVERT_EXE, {"--settings", "/nonexistent/plenvo.ini", entry.path().string()});
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
      const bool modern = result.err.find("plenvo-convert: records: ") != std::string::npos;
      const bool switched =
          result.err.find("note: read with the modern reader") != std::string::npos;
      EXPECT_EQ(modern, AcadVersion(entry.path()) >= 1012 || switched) << result.err;
      EXPECT_EQ(result.err.find("passed over because the name"), std::string::npos) << result.err;
      if (switched) {
        const auto direct = testing::RunProcess(
            PLENVO_CONVERT_EXE,
            {"--settings", "/nonexistent/plenvo.ini", "--reader", "modern", entry.path().string()});
        EXPECT_EQ(result.out, direct.out);
      }
      if (modern) {
        EXPECT_FALSE(result.out.empty()) << "a modern drawing with nothing in model space";
      } else {
        EXPECT_TRUE(!result.out.empty() || result.err.find("note: no records") != std::string::npos)
            << result.err;
      }
    }
  }
  EXPECT_GT(drawings, 30);
}

}  // namespace
}  // namespace plenvo
