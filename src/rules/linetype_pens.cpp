/*
 * Looks a linetype name up in a fixed table of fifteen names by linear search, comparing bytes
 * exactly, so "dashed" and "DASHED " find nothing.
 */
#include "rules/linetype_pens.h"

#include <array>
#include <utility>

namespace plenvo {
namespace {

constexpr std::array<std::pair<std::string_view, PenStyle>, 15> kLinetypePens = {{
    {"SOLID", PenStyle::Solid},
    {"CONTINUOUS", PenStyle::Solid},
    {"DOT", PenStyle::Dotted},
    {"DOTTED", PenStyle::Dotted},
    {"DASHED", PenStyle::Dashed},
    {"DASHED1", PenStyle::Dashed},
    {"DASHED2", PenStyle::Dashed},
    {"DASHED3", PenStyle::Dashed},
    {"HIDDEN", PenStyle::Dashed},
    {"CENTER1", PenStyle::DashDot},
    {"CENTER2", PenStyle::DashDot},
    {"DASHDOT", PenStyle::DashDot},
    {"PHANTOM1", PenStyle::DashDotDot},
    {"PHANTOM2", PenStyle::DashDotDot},
    {"DIVIDE", PenStyle::DashDotDot},
}};

}  // namespace

std::optional<PenStyle> LinetypePenStyle(std::string_view linetypeName) noexcept {
  for (const auto& [name, style] : kLinetypePens) {
    // Each name appears once in the table, so the order of entries only affects how soon a match
    // is found.
    if (name == linetypeName) return style;
  }
  return std::nullopt;
}

}  // namespace plenvo
