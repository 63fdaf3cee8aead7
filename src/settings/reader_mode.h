#pragma once

#include <optional>
#include <string_view>

namespace plenvo {

// Which reader converts a drawing: the classic rules, the structure-aware reader, or auto: the
// structure-aware reader for AC1012 and later drawings, and for older ones whenever the classic
// rules would lose an entity it draws; the classic rules for the rest.
enum class ReaderMode { Classic, Modern, Auto };

std::string_view ReaderModeName(ReaderMode mode) noexcept;  // "classic", "modern", "auto"
// The mode a word names, in any case, blanks around it aside; none for any other word.
std::optional<ReaderMode> ReaderModeNamed(std::string_view name) noexcept;

// The mode a settings line sets: "DXF:" followed by a mode's name. None for any other line.
std::optional<ReaderMode> ReaderModeLine(std::string_view line) noexcept;

}  // namespace plenvo
