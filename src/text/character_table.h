#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <string_view>

namespace plenvo {

// Which byte sequences are characters of a code page whose characters are one or two bytes
// long, learnt from the code page's own strict decoder, so that a long text can be checked
// far faster than decoding it. Sequences of three bytes or more are not learnt: a text holding
// one is taken as not decoding, which only sends it the slow, sure way.
class CharacterTable {
 public:
  // decodes(bytes): whether the decoder takes all of the bytes without an error.
  static CharacterTable Learn(const std::function<bool(std::string_view)>& decodes);

  // Whether the bytes are whole characters of the code page from first to last: the decoder
  // would take them all without an error.
  bool DecodesWhole(std::string_view bytes) const;

 private:
  std::bitset<256> single_;                    // bytes that are a character by themselves
  std::bitset<256> lead_;                      // bytes that start a two-byte character
  std::array<std::bitset<256>, 256> pairs_{};  // pairs_[lead][trail]: a two-byte character
  bool asciiSingle_ = false;                   // every byte below 0x80 is a character by itself
};

}  // namespace plenvo
