#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rules/trim_spaces.h"

namespace plenvo {

// The last three lines read from the drawing, each trimmed of spaces; slot 2 is the newest.
// Slots 1 and 2 hold a group code and its value when the parity rule says so.
class GroupPairWindow {
 public:
  std::string_view Slot(int index) const { return views_[Index(index)]; }

  // Three empty slots.
  void Clear();

  // Slot 0 takes slot 1, slot 1 takes slot 2, slot 2 takes a copy of the line, trimmed.
  void Shift(std::string_view line);

  // The same without the copy: slot 2 refers to the caller's bytes, which must stay as they
  // are until Detach. The conversion loop reads millions of short lines this way and copies
  // only the three in view whenever the reader is about to reuse its buffer.
  void ShiftBorrowed(std::string_view line) {
    head_ = head_ == 2 ? 0 : head_ + 1;
    views_[Index(2)] = TrimSpaces(line);
  }

  // Copies every slot that still refers to the caller's bytes into the window's own storage.
  void Detach();

 private:
  std::size_t Index(int slot) const {
    const std::size_t index = head_ + static_cast<std::size_t>(slot);
    return index >= 3 ? index - 3 : index;
  }

  std::array<std::string, 3> owned_;
  std::array<std::string_view, 3> views_;
  std::size_t head_ = 0;  // the storage index of slot 0; shifting only moves it
};

}  // namespace plenvo
