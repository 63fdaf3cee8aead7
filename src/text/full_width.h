#pragma once

namespace plenvo {

// Whether a character is full width: East Asian Width Wide or Fullwidth (Unicode 14). Such a
// character is as wide as it is high in the fonts CAD programs use for it.
bool IsFullWidth(char32_t character);

}  // namespace plenvo
