// Every golden conversion again, read in chunks small enough that lines, CR LF pairs and the
// window's three lines straddle buffer boundaries everywhere.

#include "support/memory_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/presets.h"
#include "support/golden_cases.h"
#include "support/temp_directory.h"
#include "text/code_page.h"

namespace plenvo {
namespace {

// PLENVO_TEST_DATA_DIR comes from the build; each golden case has a .dxf, a .expected and, when
// hasSettings is set, an .ini.
const std::filesystem::path kGoldens = std::filesystem::path(PLENVO_TEST_DATA_DIR) / "goldens";

TEST(ConvertFromMemory, GivesTheGoldenRecordsWhateverTheChunkSize) {
  const std::vector<testing::GoldenCase> cases = testing::LoadGoldenCases(kGoldens);
  for (const testing::GoldenCase& c : cases) {
    const PresetsLoad presets =
        LoadPresets(c.hasSettings ? (kGoldens / (c.name + ".ini")).native() : PathString(),
                    CodePage::Default());
    const auto key = *PresetKeyNamed(c.preset);
    const std::string drawing = testing::ReadFileBytes(kGoldens / (c.name + ".dxf"));
    const std::string expected = testing::ReadFileBytes(kGoldens / (c.name + ".expected"));
    // A chunk of 1 byte puts a boundary between every two bytes; the small odd sizes move
    // boundaries across lines and CR LF pairs; 4096 gives ordinary buffers. The records must match
    // the golden in every case.
    for (const std::size_t chunk : {1u, 2u, 3u, 16u, 17u, 33u, 4096u}) {
      SCOPED_TRACE(c.name + " " + c.description + ", in chunks of " + std::to_string(chunk));
      const auto result = ConvertFromMemory(drawing, SelectedPreset{key, &presets.preset(key)},
                                            chunk, ReaderMode::Classic);
      EXPECT_EQ(result.records, expected);
      EXPECT_EQ(result.outcome.succeeded, c.converts) << result.outcome.reason;
    }
  }
  // Pins the number of goldens at 80, so a case that fails to load cannot go unnoticed.
  EXPECT_EQ(cases.size(), 80u);
}

}  // namespace
}  // namespace plenvo
