#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "rules/pen_setup.h"
#include "settings/presets.h"
#include "text/failure.h"

namespace plenvo {

// Turns the preset's fields 1 to 10 into the pen table and the scales. Throws Failure (about
// the settings) when the preset lacks fields or its scale does not fit a float.
PenSetup BuildPenTable(PresetKey key, const Preset& preset);

// The option button that is set, with the preset it selects.
struct SelectedPreset {
  PresetKey key;
  const Preset* fields;  // owned by the caller's presets
};

// Builds from the selected preset; with none selected, pens keeps what it holds. Throws as
// BuildPenTable.
void ApplySelectedPreset(const std::optional<SelectedPreset>& selected, PenSetup& pens);

}  // namespace plenvo
