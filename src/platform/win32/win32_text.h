#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace plenvo::win32 {

// UTF-8, the shell's text, to the wide text of the W functions and back. Bytes that do not
// decode become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Upper-cases wide text as the system does for file names in the user's language; CP932
// paths are never upper-cased byte by byte.
std::wstring UpperCaseWide(std::wstring text);

// The system's text for an error code (GetLastError), as UTF-8 without the line break.
std::string Win32ErrorText(DWORD code);

}  // namespace plenvo::win32
