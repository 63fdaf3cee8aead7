#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenvo::win32 {

// Which of the windows' titles the activation takes: the first that equals wanted, else the
// first that begins with it, both without regard to case (as FindWindow compares titles);
// none when no title qualifies.
std::optional<std::size_t> ChooseTargetTitle(const std::vector<std::wstring>& titles,
                                             std::wstring_view wanted);

// Brings the visible top-level window so chosen to the front and gives it the focus, leaving
// it minimised, normal or maximised as it is. Throws WindowServiceError when there is none or
// the system refuses.
void ActivateTopLevelWindow(std::wstring_view title);

}  // namespace plenvo::win32
