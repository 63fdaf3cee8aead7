#pragma once

#include <optional>
#include <string_view>

#include "rules/pen_codes.h"

namespace plenvo {

// The pen style a DXF linetype name selects; the name must equal an entry as a whole,
// exactly (callers upper-case it first where the case must not matter).
std::optional<PenStyle> LinetypePenStyle(std::string_view linetypeName) noexcept;

}  // namespace plenvo
