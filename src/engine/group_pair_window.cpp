/*
 * Trims spaces from a line's ends and keeps the three newest trimmed lines in fixed, reused slots.
 */
#include "engine/group_pair_window.h"

namespace plenvo {

std::string_view TrimSpaces(std::string_view text) noexcept {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  // For "  12 " this gives "12"; an all-space line gives empty.
  return text.substr(first, last - first + 1);
}

void GroupPairWindow::Clear() {
  for (auto& slot : slots_) slot.clear();
}

void GroupPairWindow::Shift(std::string_view line) {
  slots_[0].swap(slots_[1]);
  slots_[1].swap(slots_[2]);
  slots_[2].assign(TrimSpaces(line));
}

}  // namespace plenvo
