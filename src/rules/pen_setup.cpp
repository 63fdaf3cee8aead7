#include "rules/pen_setup.h"

namespace plenvo {

std::optional<std::string_view> PenSetup::PenAt(int index) const {
  if (index < 0 || index > 7) return std::nullopt;
  const std::string& slot = table[static_cast<std::size_t>(index)];
  if (slot.empty()) return std::nullopt;
  return std::string_view(slot);
}

}  // namespace plenvo
