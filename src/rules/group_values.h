#pragma once

#include <cstdint>
#include <string_view>

namespace plenvo {

// A group's value read by the value rules for a record. A value that is not a number, or whose
// result does not fit in 32 bits, is a Failure of the drawing that names the group and shows
// the value; every reader reports its values this way.

// ScaledFloor: coordinates and text heights.
std::int32_t GroupScaledFloor(std::string_view group, std::string_view value, float scale);
// ScaledRound: radii.
std::int32_t GroupScaledRound(std::string_view group, std::string_view value, float scale);
// RoundHalfEven of LeadingNumber: angles and colours.
std::int32_t GroupRounded(std::string_view group, std::string_view value);

}  // namespace plenvo
