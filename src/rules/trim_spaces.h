#pragma once

#include <string_view>

namespace plenvo {

// Spaces (U+0020 only; tabs and ideographic spaces stay) removed from both ends.
inline std::string_view TrimSpaces(std::string_view text) noexcept {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && *first == ' ') ++first;
  while (last != first && last[-1] == ' ') --last;
  return std::string_view(first, static_cast<std::size_t>(last - first));
}

}  // namespace plenvo
