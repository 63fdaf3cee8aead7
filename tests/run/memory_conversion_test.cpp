// Every golden conversion again, read in chunks small enough that lines, CR LF pairs and the
// window's three lines straddle buffer boundaries everywhere.

#include "support/memory_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/presets.h"
#include "support/temp_directory.h"
#include "text/code_page.h"

namespace plenvo {
namespace {

const std::filesystem::path kGoldens = std::filesystem::path(PLENVO_TEST_DATA_DIR) / "goldens";

TEST(ConvertFromMemory, GivesTheGoldenRecordsWhateverTheChunkSize) {
  std::ifstream cases(kGoldens / "cases.tsv");
  std::string line;
  int checked = 0;
  while (std::getline(cases, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, preset, converts, settings;
    fields >> name >> preset >> converts >> settings;
    const PresetsLoad presets =
        LoadPresets(settings == "yes" ? (kGoldens / (name + ".ini")).native() : PathString(),
                    CodePage::Default());
    const auto key = *PresetKeyNamed(preset);
    const std::string drawing = testing::ReadFileBytes(kGoldens / (name + ".dxf"));
    const std::string expected = testing::ReadFileBytes(kGoldens / (name + ".expected"));
    for (const std::size_t chunk : {1u, 2u, 3u, 16u, 17u, 33u, 4096u}) {
      SCOPED_TRACE(name + " in chunks of " + std::to_string(chunk));
      const auto result =
          ConvertFromMemory(drawing, SelectedPreset{key, &presets.preset(key)}, chunk);
      EXPECT_EQ(result.records, expected);
      EXPECT_EQ(result.outcome.succeeded, converts == "yes") << result.outcome.reason;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 80);
}

}  // namespace
}  // namespace plenvo
