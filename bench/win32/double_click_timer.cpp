// Times a conversion in the desktop program as its user waits for it: double-clicks a drawing
// in the file list of a running plenvo.exe and measures, from the double-click, when the
// caption starts to say that the records are being handed over (the conversion is done), when
// it comes back, and when the completion box appears. Closes the box with OK and waits for the
// window to be idle again. A Windows program; run it under Wine (bench/run_desktop_benchmark.sh)
// or on Windows beside the program.
//
//   plenvo-bench-double-click click CAPTION FILE_LIST_ID NAME
//   plenvo-bench-double-click close
//
// click prints one line: "caption=S back=S box=S" in seconds (caption and back are "-" when
// the caption never changed) and leaves the box up; close presses its OK.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

HWND WaitForWindow(const wchar_t* className, const wchar_t* title, int seconds) {
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < until) {
    const HWND window = FindWindowW(className, title);
    if (window != nullptr && IsWindowVisible(window)) return window;
    Sleep(1);
  }
  return nullptr;
}

std::wstring Caption(HWND window) {
  wchar_t text[512] = L"";
  // Read without a message to the window: its thread is busy converting.
  InternalGetWindowText(window, text, 512);
  return text;
}

int Close() {
  const HWND box = WaitForWindow(L"#32770", L"Plenvo", 10);
  if (box == nullptr) return 1;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (IsWindow(box) && Clock::now() < until) Sleep(5);
  return IsWindow(box) ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"close") return Close();
  if (argc != 5 || std::wstring(argv[1]) != L"click") {
    std::fputs("usage: plenvo-bench-double-click click CAPTION FILE_LIST_ID NAME | close\n",
               stderr);
    return 2;
  }
  ++argv;
  const std::wstring caption = argv[1];
  const HWND form = WaitForWindow(L"PlenvoForm1", caption.c_str(), 60);
  if (form == nullptr) {
    std::fputs("no plenvo.exe window\n", stderr);
    return 1;
  }
  const HWND list = GetDlgItem(form, static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
  const LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(argv[3]));
  RECT item{};
  if (list == nullptr || index < 0 ||
      SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
    std::fputs("the file is not in the file list\n", stderr);
    return 1;
  }
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  // What a double-click on the item sends the list.
  const auto start = Clock::now();
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);

  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  double changed = -1, back = -1, box = -1;
  HWND message = nullptr;
  while (seconds() < 600) {
    const std::wstring now = Caption(form);
    if (changed < 0 && now != caption) changed = seconds();
    if (changed >= 0 && back < 0 && now == caption) back = seconds();
    message = FindWindowW(L"#32770", L"Plenvo");
    if (message != nullptr && IsWindowVisible(message)) {
      box = seconds();
      break;
    }
    Sleep(5);  // each look asks the wineserver: no more often than the figures need
  }
  if (box < 0) {
    std::fputs("no completion box\n", stderr);
    return 1;
  }
  const auto shown = [](double s) {
    char text[32];
    if (s < 0) return std::string("-");
    std::snprintf(text, sizeof text, "%.3f", s);
    return std::string(text);
  };
  std::printf("caption=%s back=%s box=%s\n", shown(changed).c_str(), shown(back).c_str(),
              shown(box).c_str());
  std::fflush(stdout);
  return 0;
}
