#include "settings/presets.h"

#include <exception>

#include "rules/trim_spaces.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

constexpr std::array<std::string_view, 4> kKeyNames = {"OrCAD", "User1", "User2", "User3"};

Preset SplitFields(std::string_view line) {
  Preset fields;
  for (;;) {
    const auto colon = line.find(':');
    fields.emplace_back(line.substr(0, colon));
    if (colon == std::string_view::npos) return fields;
    line.remove_prefix(colon + 1);
  }
}

void FailLoad(PresetsLoad& load, std::string reason) {
  load.loaded = false;
  load.failure = std::move(reason);
  for (auto& preset : load.presets) preset.assign(kPresetFieldCount, std::string());
}

}  // namespace

std::string_view PresetKeyName(PresetKey key) noexcept {
  return kKeyNames[static_cast<std::size_t>(key)];
}

std::optional<PresetKey> PresetKeyNamed(std::string_view name) noexcept {
  for (const PresetKey key : kPresetKeys) {
    if (PresetKeyName(key) == name) return key;
  }
  return std::nullopt;
}

PresetsLoad ReadPresets(LineReader& reader, const CodePage& codePage) {
  PresetsLoad load;
  try {
    while (!reader.AtEnd()) {
      // Keys are searched in the decoded text: in the raw bytes a CP932 trail byte could
      // complete a key that is not there.
      const std::string decoded = codePage.ToUtf8(reader.ReadLine());
      const std::string_view line = TrimSpaces(decoded);
      if (const auto mode = ReaderModeLine(line)) load.readerMode = mode;
      for (const PresetKey key : kPresetKeys) {
        if (line.find(PresetKeyName(key)) == std::string_view::npos) continue;
        const auto index = static_cast<std::size_t>(key);
        load.tooltips[index] = std::string(line);
        load.presets[index] = SplitFields(line);
        break;
      }
    }
    reader.Close();
    load.loaded = true;
  } catch (const std::exception& error) {
    reader.Close();
    FailLoad(load, error.what());
  }
  return load;
}

PresetsLoad LoadPresets(const PathString& settingsPath, const CodePage& codePage) {
  std::unique_ptr<ByteSource> bytes;
  try {
    bytes = OpenFileBytes(settingsPath, FailureSubject::Settings);
  } catch (const std::exception& error) {
    PresetsLoad load;
    FailLoad(load, error.what());
    return load;
  }
  LineReader reader(std::move(bytes));
  return ReadPresets(reader, codePage);
}

}  // namespace plenvo
