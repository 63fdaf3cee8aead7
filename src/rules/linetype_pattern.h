#pragma once

#include <span>

#include "rules/pen_codes.h"

namespace plenvo {

// The pen style a linetype's dash pattern looks like, for a name the pen table does not know.
// elements: the pattern's lengths as a linetype table gives them: a dash > 0, a gap < 0, a dot 0.
// A mark (dash or dot) counts as a dot when it is 0, no longer than a quarter of the longest
// mark, or no longer than half the longest gap. Then: no marks or no gaps is solid, only dots
// dotted, no dots dashed; otherwise the most dots in a row between two dashes (the pattern read
// round) makes it dash-dot (one) or dash-dot-dot (two or more).
PenStyle LinetypePatternStyle(std::span<const double> elements) noexcept;

}  // namespace plenvo
