#pragma once

#include <string>
#include <string_view>

namespace plenvo {

// A value from the drawing as a message shows it: control bytes escaped (\x0D), values longer
// than forty bytes cut with "...".
std::string ShownValue(std::string_view value);

}  // namespace plenvo
