// A stand-in for the target CAD's window. It logs every activation, focus, foreground and size
// change to a file, one line each, so the end-to-end test can tell whether and when the
// desktop program brought it forward. It paints itself green while it is the foreground
// window, so a screenshot shows the activation too.
//
// Usage: qv_target LOGFILE TITLE X Y WIDTH HEIGHT

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32_base/wide_text.h"

namespace {

using plenvo::win32::WideToUtf8;

// Registered once in wWinMain and passed again to CreateWindowExW, so both uses must name the same
// class.
const wchar_t kClassName[] = L"PlenvoTestTarget";
// WindowProc compares the WM_TIMER wParam against this ID, so only this 50 ms timer runs the
// foreground poll.
constexpr UINT_PTR kForegroundTimer = 1;

// Set once in wWinMain before the first Log call; each Log reopens this path.
std::wstring logPath;
// Counts the lines written and is shown in the painted text; it only advances after the log file
// opened.
unsigned sequence = 0;
// The foreground state last seen by CheckForeground, which logs only when the live state differs
// from it.
bool isForeground = false;

// Opened and closed per line, so the test sees every line as soon as it happened.
void Log(const std::wstring& event) {
  // Opened in binary append mode, so each line ends in a bare LF; if the open fails, the event is
  // dropped and the sequence number is not used up.
  FILE* file = _wfopen(logPath.c_str(), L"ab");
  if (file == nullptr) return;
  // Each line holds the sequence number, the tick count in milliseconds and the event, for example
  // "3 91234 setfocus".
  const std::string line = std::to_string(++sequence) + " " + std::to_string(GetTickCount()) + " " +
                           WideToUtf8(event) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

std::wstring Describe(HWND window) {
  // A null window reads as "-"; otherwise "CLASS|TITLE", cut to the buffer sizes below.
  if (window == nullptr) return L"-";
  wchar_t className[128] = L"";
  wchar_t title[256] = L"";
  GetClassNameW(window, className, 128);
  GetWindowTextW(window, title, 256);
  return std::wstring(className) + L"|" + title;
}

void CheckForeground(HWND window) {
  // Polled from the timer every 50 ms; a change is logged and the window invalidated, so Paint
  // switches colour.
  const bool now = GetForegroundWindow() == window;
  if (now == isForeground) return;
  isForeground = now;
  Log(now ? L"foreground gained" : L"foreground lost");
  InvalidateRect(window, nullptr, TRUE);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // Green while in the foreground, grey otherwise; the brush is deleted right after the fill.
  HBRUSH brush = CreateSolidBrush(isForeground ? RGB(60, 170, 80) : RGB(200, 200, 200));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  wchar_t title[256] = L"";
  GetWindowTextW(window, title, 256);
  const std::wstring text = std::wstring(title) + L"\n" +
                            (isForeground ? L"ACTIVE (foreground)" : L"inactive") + L"\n" +
                            L"events logged: " + std::to_wstring(sequence);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &client, DT_CENTER | DT_WORDBREAK);
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE: {
      const WORD state = LOWORD(wParam);
      // Any state other than WA_ACTIVE or WA_CLICKACTIVE is logged as "inactive". The high word is
      // nonzero when minimised, and lParam names the other window, for example "activate
      // clickactive minimized=0 other=-".
      const wchar_t* name = state == WA_ACTIVE        ? L"active"
                            : state == WA_CLICKACTIVE ? L"clickactive"
                                                      : L"inactive";
      Log(std::wstring(L"activate ") + name + L" minimized=" + (HIWORD(wParam) ? L"1" : L"0") +
          L" other=" + Describe(reinterpret_cast<HWND>(lParam)));
      InvalidateRect(window, nullptr, TRUE);
      break;
    }
    case WM_SETFOCUS: Log(L"setfocus"); break;
    case WM_KILLFOCUS: Log(L"killfocus"); break;
    case WM_SIZE:
      // Any other size type, such as SIZE_MAXSHOW, is logged as "restored".
      Log(std::wstring(L"size ") + (wParam == SIZE_MINIMIZED   ? L"minimized"
                                    : wParam == SIZE_MAXIMIZED ? L"maximized"
                                                               : L"restored"));
      break;
    case WM_TIMER:
      if (wParam == kForegroundTimer) CheckForeground(window);
      return 0;
    case WM_PAINT: Paint(window); return 0;
    case WM_DESTROY:
      Log(L"destroyed");
      // Posts WM_QUIT, which ends the GetMessageW loop in wWinMain.
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // __argc counts the program name too, so the six arguments make 7.
  if (__argc != 7) {
    MessageBoxW(nullptr, L"usage: qv_target LOGFILE TITLE X Y WIDTH HEIGHT", L"qv_target", MB_OK);
    return 2;
  }
  logPath = __wargv[1];
  // _wtoi yields 0 for a non-numeric argument, which is used as given.
  const int x = _wtoi(__wargv[3]);
  const int y = _wtoi(__wargv[4]);
  const int width = _wtoi(__wargv[5]);
  const int height = _wtoi(__wargv[6]);

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);

  HWND window = CreateWindowExW(0, kClassName, __wargv[2], WS_OVERLAPPEDWINDOW, x, y, width, height,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  Log(L"created");
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetTimer(window, kForegroundTimer, 50, nullptr);
  // Checks at once, rather than waiting 50 ms for the first tick.
  CheckForeground(window);

  MSG message;
  // The loop stops on WM_QUIT (0) and on an error (-1).
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
