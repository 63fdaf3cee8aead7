/*
 * Builds a PenSetup from a preset's colon-split fields: fields 1 to 8 each name a line style that
 * becomes that slot's pen code, field 9 picks the layer or colour mapping, and field 10 gives one
 * scale shared by X, Y and text. A preset with no fields, or with fewer than kPresetFieldCount
 * fields, throws a settings Failure that names the preset's key. ApplySelectedPreset rebuilds the
 * whole setup, and only when an option is selected.
 */
#include "settings/pen_table.h"

#include <utility>

#include "rules/pen_codes.h"
#include "rules/trim_spaces.h"
#include "rules/value_rules.h"
#include "text/failure.h"

namespace plenvo {
namespace {

// Settings words are compared as UTF-8, after the settings file has been decoded.
constexpr std::array<std::pair<std::string_view, PenStyle>, 7> kStyleNames = {{
    {"ワイヤ", PenStyle::Wire},
    {"バス", PenStyle::Bus},
    {"実線", PenStyle::Solid},
    {"点線", PenStyle::Dotted},
    {"破線", PenStyle::Dashed},
    {"１点鎖線", PenStyle::DashDot},     // full-width digit one
    {"２点鎖線", PenStyle::DashDotDot},  // full-width digit two
}};
// Field 9 is compared after trimming; any other word leaves the mapping slot as a fresh PenSetup
// holds it.
constexpr std::string_view kLayerWord = "レイヤ";
constexpr std::string_view kColorWord = "カラー";

// The largest double that still rounds to a finite float; at and above it the cast overflows.
constexpr double kFloatOverflow = 0x1.ffffffp+127;

// An unknown or empty style name gives an empty view, so that pen slot ends up as an empty string.
std::string_view StylePenCode(std::string_view name) {
  for (const auto& [styleName, style] : kStyleNames) {
    if (styleName == name) return PenCode(style);
  }
  return {};
}

}  // namespace

PenSetup BuildPenTable(PresetKey key, const Preset& preset) {
  if (preset.empty()) {
    throw Failure(FailureSubject::Settings,
                  OfPreset(FailureKind::NoPresetLine, std::string(PresetKeyName(key))));
  }
  // With at least kPresetFieldCount (11) fields, indexes up to 10 are valid; extra fields are
  // ignored. For example, a line split into 9 fields throws with 9 and 11.
  if (preset.size() < kPresetFieldCount) {
    throw Failure(FailureSubject::Settings,
                  OfPreset(FailureKind::TooFewPresetFields, std::string(PresetKeyName(key)),
                           static_cast<std::int64_t>(preset.size()),
                           static_cast<std::int64_t>(kPresetFieldCount)));
  }
  PenSetup pens;
  // Fields 1 to 8 fill table slots 0 to 7; field 0 is not read here.
  for (std::size_t k = 1; k <= 8; ++k) {
    pens.table[k - 1] = std::string(StylePenCode(TrimSpaces(preset[k])));
  }
  const std::string_view mapping = TrimSpaces(preset[9]);
  if (mapping == kLayerWord) {
    pens.table[kMappingModeSlot] = std::string(kMappingLayer);
  } else if (mapping == kColorWord) {
    pens.table[kMappingModeSlot] = std::string(kMappingColor);
  }
  // Anything not above zero, NaN included, falls back to 1000.
  const double scale = LeadingNumber(preset[10]);
  if (scale > 0.0) {
    // A value too large for a float throws instead of being cast; for example 1e39 throws here.
    if (scale >= kFloatOverflow) {
      throw Failure(FailureSubject::Settings,
                    OfPreset(FailureKind::ScaleBeyondRange, std::string(PresetKeyName(key))));
    }
    pens.scaleX = static_cast<float>(scale);
  } else {
    pens.scaleX = 1000.0f;
  }
  // One scale serves all three axes.
  pens.scaleY = pens.scaleX;
  pens.scaleText = pens.scaleX;
  return pens;
}

void ApplySelectedPreset(const std::optional<SelectedPreset>& selected, PenSetup& pens) {
  // With no selection pens is untouched; a throwing build also leaves it untouched, since the
  // assignment comes after the build.
  if (!selected) return;
  pens = BuildPenTable(selected->key, *selected->fields);
}

}  // namespace plenvo
