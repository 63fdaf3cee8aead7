#pragma once

#include <string>
#include <string_view>

// Wide text as the W functions take it, next to the UTF-8 that the portable code speaks.
// Shared by plenvo.exe, plenvo-convert.exe and the desktop test's helpers.

namespace plenvo::win32 {

// UTF-8 to wide text and back. A sequence that does not convert becomes U+FFFD on its own;
// the rest of the text converts as usual.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Upper-cases wide text as the system does for file names in the user's language. Paths are
// upper-cased here, never as CP932 bytes: a trail byte can be a letter.
std::wstring UpperCaseWide(std::wstring text);

// Whether a and b are the same text without regard to case, as the file system compares names
// (ordinal, no locale).
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b);

}  // namespace plenvo::win32
