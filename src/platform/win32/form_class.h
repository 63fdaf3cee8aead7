#pragma once

namespace plenvo::win32 {

// The window class of Form1: how a second start finds the window of the first.
inline constexpr wchar_t kFormClassName[] = L"PlenvoForm1";

}  // namespace plenvo::win32
