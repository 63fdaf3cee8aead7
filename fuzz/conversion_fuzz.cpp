// The whole conversion from memory: a drawing, a settings file and the chosen preset give
// records or a failure, never a crash, and every record keeps the record format.
//
// Input: byte 0 picks the preset (0 to 3; 4 or more: no option button set), bytes 1 and 2 are
// the settings file's length (little endian; 0xFFFF: the settings file cannot be read), then
// the settings file, then the drawing.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "settings/presets.h"
#include "support/memory_conversion.h"
#include "text/line_reader.h"

using namespace plenvo;

namespace {

bool IsInteger(std::string_view field) {
  if (!field.empty() && field[0] == '-') field.remove_prefix(1);
  if (field.empty() || (field.size() > 1 && field[0] == '0')) return false;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Fields separated by single spaces: no empty field, no space at either end.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto space = text.find(' ');
    fields.push_back(text.substr(0, space));
    PLENVO_FUZZ_CHECK(!fields.back().empty());
    if (space == std::string_view::npos) return fields;
    text.remove_prefix(space + 1);
  }
}

void CheckRecord(std::string_view record) {
  PLENVO_FUZZ_CHECK(record.find('\r') == std::string_view::npos);
  PLENVO_FUZZ_CHECK(record.find('\n') == std::string_view::npos);
  if (record.rfind("Text \"", 0) == 0 || record.rfind(' ', 0) == 0) {
    // The head is verbatim (any bytes, quotes included); after it come four integers.
    std::string_view numbers = record;
    if (record[0] == 'T') {
      const auto quote = record.rfind('"');
      PLENVO_FUZZ_CHECK(quote != std::string_view::npos && quote >= 5);
      numbers = record.substr(quote + 1);
    }
    PLENVO_FUZZ_CHECK(!numbers.empty() && numbers[0] == ' ');
    const auto fields = Fields(numbers.substr(1));
    PLENVO_FUZZ_CHECK(fields.size() == 4);
    for (const auto field : fields) PLENVO_FUZZ_CHECK(IsInteger(field));
    return;
  }
  const auto fields = Fields(record);
  PLENVO_FUZZ_CHECK(fields[0] == "Line" || fields[0] == "Arc");
  // Line: four coordinates and an optional pen of four numbers; Arc: five numbers and a pen.
  if (fields[0] == "Line") {
    PLENVO_FUZZ_CHECK(fields.size() == 5 || fields.size() == 9);
  } else {
    PLENVO_FUZZ_CHECK(fields.size() == 10);
  }
  for (std::size_t i = 1; i < fields.size(); ++i) PLENVO_FUZZ_CHECK(IsInteger(fields[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const CodePage codePage = CodePage::Default();
  const int choice = data[0];
  std::size_t settingsLength = data[1] | (std::size_t{data[2]} << 8);
  const bool unreadable = settingsLength == 0xFFFF;
  if (unreadable) settingsLength = 0;
  settingsLength = std::min(settingsLength, size - 3);
  const std::string settings(reinterpret_cast<const char*>(data) + 3, settingsLength);
  const std::vector<char> drawing(data + 3 + settingsLength, data + size);  // exact-size block

  PresetsLoad presets;
  if (unreadable) {
    presets = LoadPresets(PathString(), codePage);
  } else {
    // A buffer the size of the input: the reader's default would dwarf every fuzz input.
    LineReader reader(MemoryBytes(settings), settings.size() + 1);
    presets = ReadPresets(reader, codePage);
  }
  std::optional<SelectedPreset> selected;
  if (choice < 4) {
    const auto key = kPresetKeys[static_cast<std::size_t>(choice)];
    selected = SelectedPreset{key, &presets.preset(key)};
  }

  const std::string_view text(drawing.data(), drawing.size());
  // The second run reads in small chunks: the records must not depend on the buffer size.
  const MemoryConversion first = ConvertFromMemory(text, selected, text.size() + 1);
  const MemoryConversion second = ConvertFromMemory(text, selected, 7);
  PLENVO_FUZZ_CHECK(first.records == second.records);
  PLENVO_FUZZ_CHECK(first.outcome.succeeded == second.outcome.succeeded);
  PLENVO_FUZZ_CHECK(first.outcome.reason == second.outcome.reason);
  PLENVO_FUZZ_CHECK(first.outcome.succeeded || !first.outcome.reason.empty());

  // Every record ends in CR LF; between them nothing else breaks a line.
  std::string_view records = first.records;
  std::int64_t count = 0;
  while (!records.empty()) {
    const auto end = records.find("\r\n");
    PLENVO_FUZZ_CHECK(end != std::string_view::npos);
    CheckRecord(records.substr(0, end));
    records.remove_prefix(end + 2);
    ++count;
  }
  PLENVO_FUZZ_CHECK(count == first.outcome.records);
  return 0;
}
