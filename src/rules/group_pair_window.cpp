/*
 * Keeps the three slots as a ring over owned_ and views_, with head_ naming slot 0, so a shift
 * moves an index instead of strings.
 */
#include "rules/group_pair_window.h"

namespace plenvo {

void GroupPairWindow::Clear() {
  for (std::size_t i = 0; i < 3; ++i) {
    owned_[i].clear();
    views_[i] = owned_[i];
  }
}

void GroupPairWindow::Shift(std::string_view line) {
  head_ = head_ == 2 ? 0 : head_ + 1;
  const std::size_t newest = Index(2);
  owned_[newest].assign(TrimSpaces(line));
  views_[newest] = owned_[newest];
}

void GroupPairWindow::Detach() {
  for (std::size_t i = 0; i < 3; ++i) {
    // A slot already viewing its own storage is skipped rather than assigned from itself.
    if (views_[i].data() == owned_[i].data()) continue;
    owned_[i].assign(views_[i]);
    views_[i] = owned_[i];
  }
}

}  // namespace plenvo
