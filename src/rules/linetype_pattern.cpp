/*
 * Sorts a dash pattern into a pen style in three passes: the first finds the longest mark and gap
 * and counts the marks, the second counts dots and finds the first dash, and the third walks round
 * from that dash for the longest run of dots. Non-finite elements are skipped in every pass.
 */
#include "rules/linetype_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plenvo {

PenStyle LinetypePatternStyle(std::span<const double> elements) noexcept {
  double longestMark = 0;
  double longestGap = 0;
  std::size_t marks = 0;
  for (const double element : elements) {
    if (!std::isfinite(element)) continue;
    if (element < 0) {
      longestGap = std::max(longestGap, -element);
    } else {
      longestMark = std::max(longestMark, element);
      ++marks;
    }
  }
  // A pattern without gaps draws unbroken, so {0.5} is solid.
  if (marks == 0 || longestGap == 0) return PenStyle::Solid;
  const auto isDot = [&](double mark) {
    return mark == 0 || mark <= longestMark / 4 || mark <= longestGap / 2;
  };
  std::size_t dots = 0;
  std::size_t firstDash = elements.size();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const double element = elements[i];
    if (!std::isfinite(element) || element < 0) continue;
    if (isDot(element)) {
      ++dots;
    } else if (firstDash == elements.size()) {
      firstDash = i;
    }
  }
  if (dots == marks) return PenStyle::Dotted;
  if (dots == 0) return PenStyle::Dashed;
  // Round the pattern from its first dash, so that dots before it follow the last one.
  std::size_t run = 0;
  std::size_t mostInARow = 0;
  // The walk ends back on the first dash, which closes the last run; {1, -0.25, 0, -0.25, 0,
  // -0.25} has two dots in a row, so it is dash-dot-dot.
  for (std::size_t step = 1; step <= elements.size(); ++step) {
    const double element = elements[(firstDash + step) % elements.size()];
    if (!std::isfinite(element) || element < 0) continue;
    if (isDot(element)) {
      mostInARow = std::max(mostInARow, ++run);
    } else {
      run = 0;
    }
  }
  return mostInARow >= 2 ? PenStyle::DashDotDot : PenStyle::DashDot;
}

}  // namespace plenvo
