#pragma once

#include <windows.h>

#include <string>

namespace plenvo::win32 {

// The system's text for a Win32 error code (GetLastError), as UTF-8 without the line break;
// "error N" where the system has none. The C library's errno has its own text elsewhere.
std::string Win32ErrorText(DWORD code);

}  // namespace plenvo::win32
