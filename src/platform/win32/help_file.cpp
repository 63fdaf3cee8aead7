/*
 * Picks between the old WinHelp file and the HTML page beside it, and opens whichever exists;
 * otherwise it warns in a message box. ChooseHelp takes the existence test as a parameter, so the
 * choice can be made without the real file system. OpenHelp passes IsFile, which accepts only
 * entries that exist and are not directories.
 */
#include "platform/win32/help_file.h"

#include <shellapi.h>

#include "platform/win32_base/wide_text.h"
#include "platform/win32_base/win32_error_text.h"

namespace plenvo::win32 {
namespace {

constexpr std::wstring_view kPageName = L"plenvo.html";

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

HelpChoice ChooseHelp(const std::wstring& helpPath,
                      const std::function<bool(const std::wstring&)>& fileExists) {
  // The part after ">" names WinHelp's window; the file is what comes before it.
  const std::wstring helpFile = helpPath.substr(0, helpPath.find(L'>'));
  // WinHelp gets the full helpPath back, window suffix included.
  if (fileExists(helpFile)) return {HelpChoice::Kind::WinHelp, helpPath};
  const std::size_t separator = helpFile.find_last_of(L'\\');
  // The folder keeps its trailing backslash. "C:\app\plenvo.hlp>help" gives "C:\app\" and the page
  // "C:\app\plenvo.html"; with no backslash the page name stands alone.
  const std::wstring folder =
      separator == std::wstring::npos ? std::wstring() : helpFile.substr(0, separator + 1);
  std::wstring page = folder + std::wstring(kPageName);
  if (fileExists(page)) return {HelpChoice::Kind::Page, std::move(page)};
  // Missing still carries the page path, so the warning can name where the page was looked for.
  return {HelpChoice::Kind::Missing, std::move(page)};
}

void OpenHelp(HWND owner, const std::wstring& helpPath) {
  const HelpChoice choice = ChooseHelp(helpPath, IsFile);
  std::wstring problem;
  switch (choice.kind) {
    case HelpChoice::Kind::WinHelp: WinHelpW(owner, choice.path.c_str(), HELP_CONTENTS, 0); return;
    case HelpChoice::Kind::Page: {
      // Above 32 is success; the browser runs on its own from here.
      const auto result = reinterpret_cast<INT_PTR>(
          ShellExecuteW(owner, L"open", choice.path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      if (result > 32) return;
      problem = L"ヘルプを開くブラウザーを起動できませんでした。\r\n" + choice.path +
                L"\r\nエクスプローラーでこのファイルを開いてください。";
      break;
    }
    case HelpChoice::Kind::Missing:
      problem = L"ヘルプファイルが見つかりません。\r\n" + choice.path +
                L"\r\nダウンロードした zip の plenvo.html をプログラムと同じフォルダーに置いてく"
                L"ださい。";
      break;
  }
  // Only a failed launch and Missing reach this call. WinHelp and a successful launch return
  // early, so problem always holds text here.
  MessageBoxW(owner, problem.c_str(), L"Plenvo", MB_OK | MB_ICONWARNING);
}

}  // namespace plenvo::win32
