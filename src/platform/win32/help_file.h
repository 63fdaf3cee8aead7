#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace plenvo::win32 {

// What the help button and F1 open. The WinHelp viewer is gone from current Windows, so the
// old help file is used only where it exists; otherwise the HTML help page beside the program
// opens in the default browser.
struct HelpChoice {
  enum class Kind { WinHelp, Page, Missing };
  Kind kind = Kind::Missing;
  // WinHelp: the help path as given ("...\plenvo.hlp>help"); Page and Missing: the page's path.
  std::wstring path;
};

// helpPath is the program directory's help path, "<dir>\plenvo.hlp>help". fileExists tells
// whether a file is there.
HelpChoice ChooseHelp(const std::wstring& helpPath,
                      const std::function<bool(const std::wstring&)>& fileExists);

// Opens the help that ChooseHelp picks for the real file system. When there is no help file,
// or the browser cannot be started, a message box owned by owner says so and what to do.
void OpenHelp(HWND owner, const std::wstring& helpPath);

}  // namespace plenvo::win32
