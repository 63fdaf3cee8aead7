/*
 * Converts between ReaderMode values and their names. kNames is indexed by the enum's value, so
 * its order must stay Classic, Modern, Auto. Lookups trim spaces and tabs and compare ASCII
 * letters without regard to case.
 */
#include "settings/reader_mode.h"

#include <array>

#include "rules/value_rules.h"

namespace plenvo {
namespace {

constexpr std::array<std::string_view, 3> kNames = {"classic", "modern", "auto"};

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view ReaderModeName(ReaderMode mode) noexcept {
  return kNames[static_cast<std::size_t>(mode)];
}

std::optional<ReaderMode> ReaderModeNamed(std::string_view name) noexcept {
  name = TrimBlanks(name);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // The length check comes first, so "autox" does not match "auto".
    if (name.size() != kNames[i].size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size(); ++k) {
      same = same && UpperAscii(name[k]) == UpperAscii(kNames[i][k]);
    }
    if (same) return static_cast<ReaderMode>(i);
  }
  return std::nullopt;
}

std::optional<ReaderMode> ReaderModeLine(std::string_view line) noexcept {
  line = TrimBlanks(line);
  // The prefix is case-sensitive and must start the trimmed line; the rest is trimmed again, so "
  // DXF: Modern " gives Modern.
  if (!line.starts_with("DXF:")) return std::nullopt;
  return ReaderModeNamed(line.substr(4));
}

}  // namespace plenvo
