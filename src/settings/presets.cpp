#include "settings/presets.h"

#include <exception>
#include <utility>

#include "rules/trim_spaces.h"
#include "text/line_reader.h"
#include "text/utf8.h"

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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool HasNonAscii(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return true;
  }
  return false;
}

// UTF-8 with each byte that is not part of a well-formed sequence as U+FFFD.
std::string LenientUtf8(std::string_view bytes) {
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) {
      AppendUtf8(text, U'\uFFFD');
      ++at;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

// The settings file read one way: the last line that holds each key, and the last DXF: line.
struct Reading {
  std::array<Preset, 4> presets;
  std::array<std::optional<std::string>, 4> tooltips;
  std::array<std::int64_t, 4> lines{};
  std::optional<ReaderMode> readerMode;

  void Take(const std::string& decoded, std::int64_t number) {
    const std::string_view line = TrimSpaces(decoded);
    if (const auto mode = ReaderModeLine(line)) readerMode = mode;
    for (const PresetKey key : kPresetKeys) {
      if (line.find(PresetKeyName(key)) == std::string_view::npos) continue;
      const auto index = static_cast<std::size_t>(key);
      tooltips[index] = std::string(line);
      presets[index] = SplitFields(line);
      lines[index] = number;
      break;
    }
  }
  void MoveInto(PresetsLoad& load) {
    load.presets = std::move(presets);
    load.tooltips = std::move(tooltips);
    load.lines = lines;
    load.readerMode = readerMode;
  }
};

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
  // The file is read both ways at once, as the choice between them can rest on its last line;
  // each way keeps only the lines that hold a key.
  Reading inCodePage, inUtf8;
  bool byteOrderMark = false;
  bool wellFormed = true;  // every line so far is well-formed UTF-8
  bool beyondAscii = false;
  std::int64_t number = 0;
  const auto chosen = [&]() -> Reading& {
    return byteOrderMark || (wellFormed && beyondAscii) ? inUtf8 : inCodePage;
  };
  PresetsLoad load;
  try {
    while (!reader.AtEnd()) {
      std::string_view raw = reader.ReadLine();
      ++number;
      if (number == 1 && raw.starts_with(kByteOrderMark)) {
        byteOrderMark = true;
        raw.remove_prefix(kByteOrderMark.size());
      }
      // Keys are searched in the decoded text: in the raw bytes a CP932 trail byte could
      // complete a key that is not there.
      if (!byteOrderMark) inCodePage.Take(codePage.ToUtf8(raw), number);
      if (!byteOrderMark && !wellFormed) continue;
      if (IsWellFormedUtf8(raw)) {
        beyondAscii = beyondAscii || HasNonAscii(raw);
        inUtf8.Take(std::string(raw), number);
      } else if (byteOrderMark) {
        inUtf8.Take(LenientUtf8(raw), number);
      } else {
        wellFormed = false;
      }
    }
    reader.Close();
    chosen().MoveInto(load);
    load.loaded = true;
  } catch (const std::exception& error) {
    reader.Close();
    chosen().MoveInto(load);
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
