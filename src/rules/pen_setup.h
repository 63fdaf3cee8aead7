#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace plenvo {

// 16 slots: 0 to 7 a pen code or empty, 8 the mapping word, 9 to 15 always empty.
using PenTable = std::array<std::string, 16>;
inline constexpr std::size_t kMappingModeSlot = 8;

inline constexpr std::string_view kMappingLayer = "Layer";
inline constexpr std::string_view kMappingColor = "Color";

// The pens and scales a conversion reads: the settings build it, the readers look pens up in
// it. The three scales are always equal after a build; all empty and 0 before the first one.
struct PenSetup {
  PenTable table;
  float scaleX = 0.0f;
  float scaleY = 0.0f;
  float scaleText = 0.0f;

  std::string_view MappingMode() const { return table[kMappingModeSlot]; }
  // The slot's pen when index is 0 to 7 and the slot is not empty. Any other index, in or out
  // of the table, finds no pen.
  std::optional<std::string_view> PenAt(int index) const;
  // The pen the mapping word puts over a line's own: under "Color" the colour's slot pen, under
  // "Layer" the layer position's slot pen; none under any other word or for an empty slot.
  std::optional<std::string_view> MappedPen(int colourSlot, int layerPosition) const;
};

}  // namespace plenvo
