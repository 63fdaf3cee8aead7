// The settings reader on any bytes, valid CP932 or not: it never fails, its presets and tooltips
// agree, and every preset either builds a sound pen table or is refused with Failure.

#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "rules/pen_codes.h"
#include "rules/trim_spaces.h"
#include "settings/pen_table.h"
#include "settings/presets.h"
#include "text/line_reader.h"

using namespace plenvo;

namespace {

// Checks only that each lead byte announces 1 to 4 bytes and that every byte after it is a
// 10xxxxxx continuation byte. For example, 0xE3 (top bits 1110) announces 3 bytes, while a lone
// 0x80 gives length 0 and the text fails.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
    // A sequence cut off by the end of the text fails here, before the loop below could index past
    // it.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// True only for the exact text of one of these seven styles.
bool IsPenCode(std::string_view slot) {
  for (const PenStyle style : {PenStyle::Wire, PenStyle::Bus, PenStyle::Solid, PenStyle::Dotted,
                               PenStyle::Dashed, PenStyle::DashDot, PenStyle::DashDotDot}) {
    if (slot == PenCode(style)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CodePage codePage = CodePage::Default();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // A chunk one byte longer than the input, so the whole text is read in a single chunk.
  LineReader reader(MemoryBytes(bytes), bytes.size() + 1);
  const PresetsLoad load = ReadPresets(reader, codePage);
  PLENVO_FUZZ_CHECK(load.loaded);
  for (const PresetKey key : kPresetKeys) {
    const auto index = static_cast<std::size_t>(key);
    const Preset& preset = load.preset(key);
    const auto& tooltip = load.tooltips[index];
    // A preset has a tooltip exactly when it has fields.
    PLENVO_FUZZ_CHECK(preset.empty() == !tooltip.has_value());
    if (tooltip) {
      PLENVO_FUZZ_CHECK(IsUtf8(*tooltip));
      PLENVO_FUZZ_CHECK(TrimSpaces(*tooltip) == *tooltip);
      PLENVO_FUZZ_CHECK(tooltip->find(PresetKeyName(key)) != std::string::npos);
      PLENVO_FUZZ_CHECK(tooltip->find('\r') == std::string::npos);
      PLENVO_FUZZ_CHECK(tooltip->find('\n') == std::string::npos);
      std::size_t colons = 0;
      for (const char c : *tooltip) colons += c == ':' ? 1 : 0;
      // Each colon separates two fields, so "A:B:C" holds two colons and three fields; the tooltip
      // may carry no other colon.
      PLENVO_FUZZ_CHECK(preset.size() == colons + 1);
    }
    try {
      const PenSetup pens = BuildPenTable(key, preset);
      // Reaching here means the table was built, which needs at least the fixed number of fields.
      PLENVO_FUZZ_CHECK(preset.size() >= kPresetFieldCount);
      // A positive scale too small for single precision is held as 0, as the settings say.
      PLENVO_FUZZ_CHECK(pens.scaleX >= 0 && pens.scaleX == pens.scaleY &&
                        pens.scaleY == pens.scaleText);
      // Slots 0 to 7 hold one of the seven pen codes or nothing.
      for (std::size_t slot = 0; slot < 8; ++slot) {
        PLENVO_FUZZ_CHECK(pens.table[slot].empty() || IsPenCode(pens.table[slot]));
      }
      PLENVO_FUZZ_CHECK(pens.MappingMode().empty() || pens.MappingMode() == kMappingColor ||
                        pens.MappingMode() == kMappingLayer);
      // The classic recognizer uses slot 9 as a slot with no pen, so slots 9 to 15 must stay
      // empty.
      for (std::size_t slot = 9; slot < 16; ++slot) PLENVO_FUZZ_CHECK(pens.table[slot].empty());
    } catch (const Failure&) {
      // Refused: too few fields or a scale beyond single precision.
    }
  }
  return 0;
}
