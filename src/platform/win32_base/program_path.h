#pragma once

#include <string>

namespace plenvo::win32 {

// The running program's own file, through GetModuleFileNameW, however long the path. Empty
// when the system cannot tell; GetLastError then says why.
std::wstring ProgramFilePath();

// The folder of the running program, without a trailing backslash except at a drive root
// (C:\plenvo.exe gives C:\). Empty as ProgramFilePath.
std::wstring ProgramFolder();

}  // namespace plenvo::win32
