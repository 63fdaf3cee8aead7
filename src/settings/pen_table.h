#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/presets.h"

namespace plenvo {

// 16 slots: 0 to 7 a pen code or empty, 8 the mapping word, 9 to 15 always empty.
using PenTable = std::array<std::string, 16>;
inline constexpr std::size_t kMappingModeSlot = 8;

inline constexpr std::string_view kMappingLayer = "Layer";
inline constexpr std::string_view kMappingColor = "Color";

// What a build produces and the recognizer reads; the three scales are always equal after a
// build. All empty and 0 before the first build.
struct PenSetup {
  PenTable table;
  float scaleX = 0.0f;
  float scaleY = 0.0f;
  float scaleText = 0.0f;

  std::string_view MappingMode() const { return table[kMappingModeSlot]; }
  // The slot's pen when index is 0 to 7 and the slot is not empty. Any other index, in or out
  // of the table, finds no pen.
  std::optional<std::string_view> PenAt(int index) const;
};

// The selected preset could not be built: it lacks fields, or its scale does not fit a float.
class PresetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns the preset's fields 1 to 10 into the pen table and the scales. Throws PresetError.
PenSetup BuildPenTable(PresetKey key, const Preset& preset);

// The option button that is set, with the preset it selects.
struct SelectedPreset {
  PresetKey key;
  const Preset* fields;  // owned by the caller's presets
};

// Builds from the selected preset; with none selected, pens keeps what it holds.
void ApplySelectedPreset(const std::optional<SelectedPreset>& selected, PenSetup& pens);

}  // namespace plenvo
