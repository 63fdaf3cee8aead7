/*
 * Maps each pen style to its fixed record suffix by indexing a table in enum order.
 */
#include "rules/pen_codes.h"

#include <array>

namespace plenvo {
namespace {

constexpr std::array<std::string_view, 7> kPenCodes = {
    " 8 0 0 0",     // wire
    " 24 2 0 0",    // bus
    " 8 1 0 0",     // solid
    " 8 513 0 0",   // dotted
    " 8 1025 0 0",  // dashed
    " 8 1537 0 0",  // dash-dot
    " 8 2049 0 0",  // dash-dot-dot
};
// Breaks the build unless the table has one entry per enumerator, which keeps PenCode's index in
// range.
static_assert(static_cast<std::size_t>(PenStyle::DashDotDot) + 1 == kPenCodes.size());

}  // namespace

std::string_view PenCode(PenStyle style) noexcept {
  return kPenCodes[static_cast<std::size_t>(style)];
}

}  // namespace plenvo
