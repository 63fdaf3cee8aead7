/*
 * Learns from a strict decoder which single bytes and which byte pairs are characters, keeping
 * them in bitsets, then checks texts against those bitsets without calling the decoder again.
 * DecodesWhole reads greedily: a single-byte character first, else a learnt pair.
 */
#include "text/character_table.h"

#include <cstdint>
#include <cstring>

namespace plenvo {

CharacterTable CharacterTable::Learn(const std::function<bool(std::string_view)>& decodes) {
  CharacterTable table;
  // At most 256 single-byte calls plus 256 more per byte that fails alone. A byte that decodes
  // alone is never tried as a lead, so its pairs stay empty.
  for (unsigned first = 0; first < 256; ++first) {
    const char one[1] = {static_cast<char>(first)};
    if (decodes(std::string_view(one, 1))) {
      table.single_.set(first);
      continue;
    }
    // A byte that is no character alone may start one of two bytes.
    for (unsigned second = 0; second < 256; ++second) {
      const char two[2] = {static_cast<char>(first), static_cast<char>(second)};
      if (decodes(std::string_view(two, 2))) table.pairs_[first].set(second);
    }
    table.lead_.set(first, table.pairs_[first].any());
  }
  table.asciiSingle_ = true;
  for (unsigned byte = 0; byte < 0x80; ++byte) {
    if (!table.single_.test(byte)) table.asciiSingle_ = false;
  }
  return table;
}

bool CharacterTable::DecodesWhole(std::string_view bytes) const {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    if (asciiSingle_) {
      // Records are ASCII but for their texts: skip eight such bytes at a time.
      while (at + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        // A byte at or above 0x80 stops the skip, and that word is then read byte by byte.
        if ((word & kHighBits) != 0) break;
        at += 8;
      }
      if (at >= size) break;
    }
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (single_.test(byte)) {
      ++at;
    } else if (lead_.test(byte) && at + 1 < size &&
               pairs_[byte].test(static_cast<unsigned char>(bytes[at + 1]))) {
      at += 2;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace plenvo
