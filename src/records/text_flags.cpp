/*
 * Converts between a Text record's attribute word and the rotation and alignment it holds: the
 * Bits functions each give one field's bits for a writer to add into the word, the Group functions
 * map the drawing's alignment group values, and ReadTextFlags takes a whole word apart again.
 */
#include "records/text_flags.h"

namespace plenvo {

std::int16_t QuarterTurnBits(std::int32_t degrees) {
  // C++ % keeps the dividend's sign, so -90 gives quadrant -1, raised here to 3 (768), while -45
  // gives 0 and 450 gives 1 (256).
  int quadrant = (degrees % 360) / 90;
  if (quadrant < 0) quadrant += 4;
  return static_cast<std::int16_t>(quadrant * 256);
}

std::int16_t HorizontalBits(TextHorizontal horizontal) {
  switch (horizontal) {
    case TextHorizontal::Center: return 6;
    case TextHorizontal::Right: return 2;
    case TextHorizontal::Left: break;
  }
  return 0;
}

std::int16_t VerticalBits(TextVertical vertical) {
  switch (vertical) {
    case TextVertical::Top: return 0;
    case TextVertical::Middle: return 16;
    case TextVertical::Bottom: return 8;
    case TextVertical::Baseline: break;
  }
  return 24;
}

TextHorizontal HorizontalOfGroup72(int value) {
  if (value == 1) return TextHorizontal::Center;
  if (value == 2) return TextHorizontal::Right;
  return TextHorizontal::Left;
}

TextVertical VerticalOfGroup73(int value) {
  if (value == 0) return TextVertical::Baseline;
  if (value == 3) return TextVertical::Top;
  return TextVertical::Bottom;
}

TextPlacement ReadTextFlags(int flags) {
  const auto bits = static_cast<unsigned>(flags);
  TextPlacement placement;
  // Only bits 8 and 9 are read, so 768 gives 270 and any higher bits of the word are ignored.
  placement.rotationDegrees = static_cast<int>((bits >> 8) & 3u) * 90;
  // Horizontal: 0 left, 2 right, 6 centre (4 alone is taken as centre too).
  switch (bits & 6u) {
    case 0: placement.horizontal = TextHorizontal::Left; break;
    case 2: placement.horizontal = TextHorizontal::Right; break;
    default: placement.horizontal = TextHorizontal::Center; break;
  }
  // Vertical: 0 top, 8 bottom, 24 baseline (16 alone is taken as the middle).
  switch (bits & 24u) {
    case 0: placement.vertical = TextVertical::Top; break;
    case 8: placement.vertical = TextVertical::Bottom; break;
    case 16: placement.vertical = TextVertical::Middle; break;
    default: placement.vertical = TextVertical::Baseline; break;
  }
  return placement;
}

}  // namespace plenvo
