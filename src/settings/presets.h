#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/reader_mode.h"
#include "text/code_page.h"
#include "text/file_paths.h"

namespace plenvo {

class LineReader;

// The four presets, in the order their keys are searched for and their option buttons stand.
enum class PresetKey { OrCAD, User1, User2, User3 };
inline constexpr std::array<PresetKey, 4> kPresetKeys = {PresetKey::OrCAD, PresetKey::User1,
                                                         PresetKey::User2, PresetKey::User3};
std::string_view PresetKeyName(PresetKey key) noexcept;  // "OrCAD", "User1", ...
std::optional<PresetKey> PresetKeyNamed(std::string_view name) noexcept;

// The fields of one settings line, split at every colon, decoded to UTF-8. No fields: the
// settings file has no line for the key.
using Preset = std::vector<std::string>;

inline constexpr std::size_t kPresetFieldCount = 11;

struct PresetsLoad {
  std::array<Preset, 4> presets;
  // The whole trimmed, decoded line last read for each key; kept after a later read failure.
  std::array<std::optional<std::string>, 4> tooltips;
  // The 1-based line of the file each preset was read from; 0: no line for the key.
  std::array<std::int64_t, 4> lines{};
  bool loaded = false;  // false: the file could not be read and every preset is 11 empty fields
  std::string failure;  // why not, when not
  // The last "DXF:" line's reader mode; none without such a line.
  std::optional<ReaderMode> readerMode;

  const Preset& preset(PresetKey key) const { return presets[static_cast<std::size_t>(key)]; }
};

// Reads the settings file. Never fails: a file that cannot be opened or read gives
// loaded == false, every preset eleven empty fields and the tooltips read so far.
//
// The file is read as UTF-8 when it starts with a UTF-8 byte-order mark, or when it is
// well-formed UTF-8 and holds anything beyond ASCII (Japanese words, as an editor that saves
// UTF-8 writes them); otherwise in codePage.
PresetsLoad LoadPresets(const PathString& settingsPath, const CodePage& codePage);
// The same from an open reader (tests, fuzzing).
PresetsLoad ReadPresets(LineReader& reader, const CodePage& codePage);

}  // namespace plenvo
