#pragma once

#include <array>
#include <string>
#include <string_view>

namespace plenvo {

// Spaces (U+0020 only; tabs and ideographic spaces stay) removed from both ends.
std::string_view TrimSpaces(std::string_view text) noexcept;

// The last three lines read from the drawing, each trimmed of spaces; slot 2 is the newest.
// Slots 1 and 2 hold a group code and its value when the parity rule says so.
class GroupPairWindow {
 public:
  std::string_view Slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }

  // Three empty slots.
  void Clear();

  // Slot 0 takes slot 1, slot 1 takes slot 2, slot 2 takes the line, trimmed.
  void Shift(std::string_view line);

 private:
  // The strings rotate instead of being copied, so a long run allocates nothing per line.
  std::array<std::string, 3> slots_;
};

}  // namespace plenvo
