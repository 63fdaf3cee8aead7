#pragma once

#include <cstdint>

namespace plenvo {

// A Text record's attribute word: quarter turns in bits 8 and 9 (256, 512, 768); horizontal
// alignment 0 left, 6 centre, 2 right; vertical alignment 0 top, 8 bottom, 24 baseline.
enum class TextHorizontal { Left, Center, Right };
enum class TextVertical { Top, Middle, Bottom, Baseline };

// The quarter turn of a rotation in whole degrees, truncated: -1 to -89 stay in the first.
std::int16_t QuarterTurnBits(std::int32_t degrees);
std::int16_t HorizontalBits(TextHorizontal horizontal);
// Middle has a bit of its own in the word (16) that no reader writes.
std::int16_t VerticalBits(TextVertical vertical);

// The drawing's alignment groups (72 and 73) as the word knows them: 1 centre, 2 right, any
// other value left; 0 baseline, 3 top, any other value bottom.
TextHorizontal HorizontalOfGroup72(int value);
TextVertical VerticalOfGroup73(int value);

// Rotation and alignment read back from a word.
struct TextPlacement {
  int rotationDegrees = 0;  // 0, 90, 180 or 270, counter-clockwise
  TextHorizontal horizontal = TextHorizontal::Left;
  TextVertical vertical = TextVertical::Bottom;
};
TextPlacement ReadTextFlags(int flags);

}  // namespace plenvo
