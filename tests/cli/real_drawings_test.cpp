// Drawings written by other programs, kept beside the project (not in it): each must end
// sensibly — converted, or every entity passed over with the warning that says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/run_process.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;

const fs::path kRealDrawings = fs::path(PLENVO_SOURCE_DIR) / ".." / "shared" / "realdxf";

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

}  // namespace
}  // namespace plenvo
