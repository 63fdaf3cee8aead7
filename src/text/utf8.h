#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plenvo {

// Small UTF-8 helpers for the code-page module and the drawing text decoder. Well-formed means
// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.

// The length (1 to 4) of the well-formed sequence that starts at text[at], or 0 when the bytes
// there are not one (also when at is past the end).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// The character of the well-formed sequence of `length` bytes at text[at] (as
// Utf8SequenceLength gave it).
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t length);

// Appends the character as UTF-8. A surrogate or a value above U+10FFFF is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t character);

// Whether the whole text is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view text);

}  // namespace plenvo
