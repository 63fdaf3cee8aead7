// Whatever comes in — junk, truncated downloads, hand-edited settings, unwritable outputs — the
// command line ends with its contract's exit status, says why, and neither crashes nor hangs
// nor grows without bound. Run under the sanitizers in CI, so a memory fault fails these too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/run_process.h"
#include "support/memory_conversion.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::FirstLine;
using testing::ProcessResult;

const fs::path kGoldens = fs::path(PLENVO_TEST_DATA_DIR) / "goldens";

// A drawing with every entity kind, CP932 text, a layer table and a block.
const fs::path kSmallDrawing = kGoldens / "0001.dxf";
const fs::path kSmallSettings = kGoldens / "0001.ini";

class HostileInput : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    return temp_.Write(name, bytes).string();
  }
  ProcessResult Convert(const std::vector<std::string>& arguments,
                        const std::string& stdoutPath = "") {
    return testing::RunProcess(PLENVO_CONVERT_EXE, arguments, stdoutPath);
  }
  testing::TempDirectory temp_{"plenvo-hostile"};
};

// The contract for a run that ended: converted (0) with nothing on the first line of standard
// error but warnings, or failed (1) with "ConvertErr" and one line of reason.
void ExpectCleanEnd(const ProcessResult& result) {
  ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1)
      << "status " << result.exitStatus << "\n"
      << result.err;
  EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
  if (result.exitStatus == 1) {
    EXPECT_EQ(FirstLine(result.err), "ConvertErr");
    const auto reason = result.err.substr(result.err.find('\n') + 1);
    EXPECT_NE(reason.find(": "), std::string::npos) << "a reason after the file name";
  }
}

TEST_F(HostileInput, DrawingsThatAreNotDrawings) {
  std::string junk;
  std::mt19937 random(99);
  for (int i = 0; i < 200000; ++i) junk.push_back(static_cast<char>(random() % 256));
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"empty file", "", 0},
      {"blank lines only", "\n\r\n   \n\t\n\r\r\n", 0},
      {"binary junk with NUL bytes", junk, -1},
      {"NUL bytes only", std::string(5000, '\0'), 0},
      {"one long line without a break", std::string(300000, 'x'), 0},
      {"coordinates -0 and 1e-400", "0\nLINE\n8\n0\n10\n-0\n20\n1e-400\n0\nEOF\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert({"--settings", kSmallSettings.string(), Write("d.dxf", c.bytes)});
    ExpectCleanEnd(result);
    if (c.status >= 0) {
      EXPECT_EQ(result.exitStatus, c.status) << result.err;
    }
  }
}

TEST_F(HostileInput, NumbersAtTheEdgesGiveExactRecords) {
  const auto result =
      Convert({"--settings", "/nonexistent.ini",
               Write("d.dxf", "0\nLINE\n8\n0\n10\n-0\n20\n1e-400\n11\n.5\n21\n5.\n0\nEOF\n")});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Line 0 0 500 5000\r\n");
}

TEST_F(HostileInput, InvalidShiftJisInTextPassesThroughByteForByte) {
  const std::string text = "\x81\x20\xFF\x82";  // a lead byte without its trail, and worse
  const auto result = Convert({"--settings", kSmallSettings.string(),
                               Write("d.dxf", "0\nTEXT\n8\n0\n1\n" + text + "\n0\nEOF\n")});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Text \"" + text + "\" 0 0 0 8\r\n");
}

TEST_F(HostileInput, AFiftyMegabyteLineStaysWithinBounds) {
  const std::string path = (temp_.path() / "long.dxf").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "0\nTEXT\n8\n0\n1\n";
    const std::string block(1 << 20, 'A');
    for (int i = 0; i < 50; ++i) out << block;
    out << "\n0\nEOF\n";
  }
  const auto result = Convert({"--settings", kSmallSettings.string(), path});
  EXPECT_EQ(result.exitStatus, 0);
  // Text "AAA…" 0 0 0 8, CR LF.
  ASSERT_EQ(result.out.size(), std::size_t{50 << 20} + 17);
  EXPECT_EQ(result.out.substr(0, 8), "Text \"AA");
  EXPECT_EQ(result.out.substr(result.out.size() - 11), "\" 0 0 0 8\r\n");
  // The line is held a few times at most (read, text head, record), never per byte read.
  EXPECT_LT(result.peakMemoryKb, 600 * 1024) << "peak " << result.peakMemoryKb << " KB";
}

TEST_F(HostileInput, TruncatedAtEveryByteTheRecordsAreAPrefix) {
  const std::string whole = testing::ReadFileBytes(kSmallDrawing);
  const std::string settings = testing::ReadFileBytes(kSmallSettings);
  const auto full =
      Convert({"--settings", kSmallSettings.string(), "--preset", "User2", kSmallDrawing.string()});
  ASSERT_EQ(full.exitStatus, 0);
  // Every length through the run's entry, in memory; a sample of them through the program.
  const Preset fields(kPresetFieldCount, "");
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const auto run = ConvertFromMemory(std::string_view(whole).substr(0, length),
                                       SelectedPreset{PresetKey::OrCAD, &fields});
    ASSERT_TRUE(run.outcome.succeeded || !run.outcome.reason.empty()) << length;
  }
  for (std::size_t length = 0; length <= whole.size(); length += 37) {
    SCOPED_TRACE("cut at byte " + std::to_string(length));
    const auto result = Convert({"--settings", kSmallSettings.string(), "--preset", "User2",
                                 Write("cut.dxf", whole.substr(0, length))});
    ExpectCleanEnd(result);
    EXPECT_EQ(full.out.compare(0, result.out.size(), result.out), 0) << "records are a prefix";
  }
}

// Settings files that cannot be read at all are the command line's own tests.
TEST_F(HostileInput, HugeOrBrokenSettingsFilesAreReadWithoutAWarning) {
  const std::string dxf = Write("d.dxf", testing::ReadFileBytes(kSmallDrawing));
  std::string manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += "note " + std::to_string(i) + "\r\n";
  manyLines += testing::ReadFileBytes(kSmallSettings);
  std::string manyColons = "OrCAD";
  for (int i = 0; i < 10000; ++i) manyColons += ":";
  struct Case {
    const char* name;
    std::string settings;
  };
  const std::vector<Case> cases = {
      {"100 000 lines before the presets", Write("many.ini", manyLines)},
      {"10 000 colons", Write("colons.ini", manyColons)},
      {"invalid CP932", Write("bad.ini",
                              "OrCAD:\x81\x20:\xFF:::::::"
                              "\x83:1000\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert({"--settings", c.settings, dxf});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.find("warning: cannot read the settings file"), std::string::npos)
        << result.err;
    EXPECT_FALSE(result.out.empty());
  }
}

}  // namespace
}  // namespace plenvo
