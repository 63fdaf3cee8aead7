/*
 * Looks up pen codes in the table's first eight slots, either by the given index or by the slot
 * that the mapping word in slot 8 selects.
 */
#include "rules/pen_setup.h"

namespace plenvo {

std::optional<std::string_view> PenSetup::PenAt(int index) const {
  if (index < 0 || index > 7) return std::nullopt;
  const std::string& slot = table[static_cast<std::size_t>(index)];
  if (slot.empty()) return std::nullopt;
  return std::string_view(slot);
}

std::optional<std::string_view> PenSetup::MappedPen(int colourSlot, int layerPosition) const {
  // The mapping word must match exactly, including case.
  if (MappingMode() == kMappingColor) return PenAt(colourSlot);
  if (MappingMode() == kMappingLayer) return PenAt(layerPosition);
  return std::nullopt;
}

}  // namespace plenvo
