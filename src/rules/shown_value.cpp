/*
 * Builds a printable copy of a value for messages by escaping control bytes and cutting long
 * values short.
 */
#include "rules/shown_value.h"

#include <cstddef>

namespace plenvo {

std::string ShownValue(std::string_view value) {
  static constexpr std::size_t kShownLength = 40;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t i = 0; i < value.size() && i < kShownLength; ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    // Bytes 0x80 and above are copied as they stand, so multibyte text is not escaped; byte 13,
    // for example, becomes \x0D.
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += value[i];
    }
  }
  if (value.size() > kShownLength) shown += "...";
  return shown;
}

}  // namespace plenvo
