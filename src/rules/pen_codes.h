#pragma once

#include <string_view>

namespace plenvo {

// The target CAD's seven pen styles.
enum class PenStyle { Wire, Bus, Solid, Dotted, Dashed, DashDot, DashDotDot };

// The text appended after the last number of a Line or Arc record. It begins with the space
// that separates it from that number. The views point at static storage.
std::string_view PenCode(PenStyle style) noexcept;

}  // namespace plenvo
