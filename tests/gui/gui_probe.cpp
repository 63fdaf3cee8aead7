// Tells the end-to-end test what is on the screen, as Wine's own windows see it: where to
// click (screen rectangles of controls and of list items found by their exact text) and what
// the program shows (texts, list items, selection, enabled and checked states, progress).
//
// A window is named by its class and its exact title; "*" matches any. Only visible top-level
// windows count. A control is named by its ID; ID 0 is the window itself. Texts are printed as
// UTF-8 exactly as the window holds them (no newline added). Rectangles print as
// "LEFT TOP RIGHT BOTTOM" in screen pixels.
//
//   gui_probe window CLASS TITLE            window rectangle
//   gui_probe client CLASS TITLE            client area rectangle
//   gui_probe style CLASS TITLE             "0xSTYLE 0xEXSTYLE"
//   gui_probe count CLASS TITLE             number of matching windows (exit 0 also for 0)
//   gui_probe rect CLASS TITLE ID           control rectangle
//   gui_probe text CLASS TITLE ID           control text
//   gui_probe enabled|checked CLASS TITLE ID   1 or 0
//   gui_probe items CLASS TITLE ID          list or combo box items, one a line
//   gui_probe selected CLASS TITLE ID       the selected item's text (exit 1: none)
//   gui_probe item CLASS TITLE ID TEXT      rectangle of the list item whose text is TEXT
//                                           (exit 1: no such item; 3 or 4: it is scrolled out
//                                           of view, below or above the visible lines)
//   gui_probe arrow CLASS TITLE ID up|down  rectangle of an arrow button of the control's
//                                           vertical scroll bar (exit 1: no scroll bar shown)
//   gui_probe progress CLASS TITLE ID       "POSITION LOW HIGH"
//   gui_probe itemheight CLASS TITLE ID     height of a list box's lines in pixels
//   gui_probe layout CLASS TITLE            "client WIDTH HEIGHT", then one line per child in
//                                           Z order: "ID CLASS LEFT TOP WIDTH HEIGHT 0xSTYLE"
//                                           relative to the client area
//   gui_probe focus CLASS TITLE             ID of the control that has the keyboard focus
//   gui_probe foreground                    "CLASS|TITLE" of the foreground window
//   gui_probe tooltip                       text of the visible tooltip (exit 1: none)
//   gui_probe screen                        "WIDTH HEIGHT DPI"
//   gui_probe close CLASS TITLE             asks the window to close (WM_CLOSE)
//   gui_probe minimize CLASS TITLE          minimises the window, as its button does
//   gui_probe iconic CLASS TITLE            1 when the window is minimised, else 0
//   gui_probe icon CLASS TITLE              the icon a message box shows: "information",
//                                           "warning", "error", "question" or "none", found
//                                           by the pixels of its icon control on the screen
//   gui_probe drop CLASS TITLE PATH...      drops the files on the window as Explorer does:
//                                           posts WM_DROPFILES with a DROPFILES block written
//                                           into the window's process
//
// Exit 1 when the window or control is not there, 2 on wrong arguments.

#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32_base/wide_text.h"

namespace {

using plenvo::win32::WideToUtf8;

constexpr int kNotFound = 1;
constexpr int kUsage = 2;
constexpr int kBelowView = 3;
constexpr int kAboveView = 4;
constexpr UINT kTimeoutMs = 5000;

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string RectText(const RECT& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
         std::to_string(rect.right) + " " + std::to_string(rect.bottom) + "\n";
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

// Sends with a timeout, so a hung program fails the probe instead of hanging the test.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* ok = nullptr) {
  DWORD_PTR result = 0;
  const bool sent = SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                                        kTimeoutMs, &result) != 0;
  if (ok != nullptr) *ok = sent;
  if (!sent) std::fputs("gui_probe: the window did not answer\n", stderr);
  return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
  const auto length = Send(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

struct Match {
  std::wstring className;
  std::wstring title;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM parameter) {
  auto& match = *reinterpret_cast<Match*>(parameter);
  if (!IsWindowVisible(window)) return TRUE;
  if (match.className != L"*" && ClassOf(window) != match.className) return TRUE;
  if (match.title != L"*") {
    wchar_t title[512] = L"";
    GetWindowTextW(window, title, 512);
    if (match.title != title) return TRUE;
  }
  match.found.push_back(window);
  return TRUE;
}

std::vector<HWND> FindWindows(const std::wstring& className, const std::wstring& title) {
  Match match{className, title, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&match));
  return match.found;
}

struct ChildSearch {
  int id;
  HWND found;
};

BOOL CALLBACK FindChild(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<ChildSearch*>(parameter);
  if (GetDlgCtrlID(window) != search.id) return TRUE;
  search.found = window;
  return FALSE;
}

HWND FindControl(HWND top, int id) {
  if (id == 0) return top;
  HWND direct = GetDlgItem(top, id);
  if (direct != nullptr) return direct;
  ChildSearch search{id, nullptr};
  EnumChildWindows(top, FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool IsComboBox(HWND control) { return lstrcmpiW(ClassOf(control).c_str(), L"ComboBox") == 0; }

std::wstring ItemText(HWND control, WPARAM index) {
  const bool combo = IsComboBox(control);
  const auto length = Send(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = Send(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index,
                           reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
  return text;
}

int Items(HWND control) {
  const bool combo = IsComboBox(control);
  const auto count = Send(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) Print(WideToUtf8(ItemText(control, i)) + "\n");
  return 0;
}

int Selected(HWND control) {
  const bool combo = IsComboBox(control);
  const auto index = Send(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  if (index < 0) return kNotFound;
  Print(WideToUtf8(ItemText(control, index)));
  return 0;
}

int ItemRect(HWND list, const std::wstring& text) {
  const auto index = Send(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(text.c_str()));
  // LB_FINDSTRINGEXACT ignores case; the test wants the exact text.
  if (index < 0 || ItemText(list, index) != text) return kNotFound;
  RECT item{};
  if (Send(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
    return kNotFound;
  }
  RECT client{};
  GetClientRect(list, &client);
  if (item.bottom > client.bottom) {
    std::fputs("gui_probe: the item is below the visible part of the list\n", stderr);
    return kBelowView;
  }
  if (item.top < client.top) {
    std::fputs("gui_probe: the item is above the visible part of the list\n", stderr);
    return kAboveView;
  }
  // Only the visible width of the item counts as a click target.
  if (item.right > client.right) item.right = client.right;
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
  Print(RectText(item));
  return 0;
}

// The standard vertical scroll bar sits right of the client area, its arrows at both ends.
int ScrollArrow(HWND control, const std::wstring& which) {
  RECT window{};
  GetWindowRect(control, &window);
  RECT client{};
  GetClientRect(control, &client);
  MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  const int arrowHeight = GetSystemMetrics(SM_CYVSCROLL);
  if ((GetWindowLongW(control, GWL_STYLE) & WS_VSCROLL) == 0 ||
      window.right - client.right < barWidth) {
    return kNotFound;
  }
  RECT arrow{client.right, client.top, client.right + barWidth, client.top + arrowHeight};
  if (which == L"down") {
    arrow.top = client.bottom - arrowHeight;
    arrow.bottom = client.bottom;
  } else if (which != L"up") {
    return kUsage;
  }
  Print(RectText(arrow));
  return 0;
}

int Layout(HWND top) {
  RECT client{};
  GetClientRect(top, &client);
  Print("client " + std::to_string(client.right) + " " + std::to_string(client.bottom) + "\n");
  for (HWND child = GetWindow(top, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&rect), 2);
    char style[32];
    std::snprintf(style, sizeof style, "0x%08lx",
                  static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)));
    Print(std::to_string(GetDlgCtrlID(child)) + " " + WideToUtf8(ClassOf(child)) + " " +
          std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
          std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top) +
          " " + style + "\n");
  }
  return 0;
}

int Focus(HWND top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) ||
      info.hwndFocus == nullptr) {
    return kNotFound;
  }
  Print(std::to_string(GetDlgCtrlID(info.hwndFocus)) + "\n");
  return 0;
}

BOOL CALLBACK FindTooltip(HWND window, LPARAM parameter) {
  if (!IsWindowVisible(window)) return TRUE;
  if (lstrcmpiW(ClassOf(window).c_str(), TOOLTIPS_CLASSW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(parameter) = window;
  return FALSE;
}

int Tooltip() {
  HWND tooltip = nullptr;
  EnumWindows(FindTooltip, reinterpret_cast<LPARAM>(&tooltip));
  if (tooltip == nullptr) return kNotFound;
  Print(WideToUtf8(TextOf(tooltip)));
  return 0;
}

int Foreground() {
  HWND window = GetForegroundWindow();
  if (window == nullptr) return kNotFound;
  wchar_t title[512] = L"";
  GetWindowTextW(window, title, 512);
  Print(WideToUtf8(ClassOf(window)) + "|" + WideToUtf8(title) + "\n");
  return 0;
}

// The drop's block must be readable in the receiving process, where DragQueryFileW reads it
// through GlobalLock; it is written there directly.
int Drop(HWND window, wchar_t** paths, int count) {
  std::vector<char> block(sizeof(DROPFILES));
  auto* header = reinterpret_cast<DROPFILES*>(block.data());
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  for (int i = 0; i < count; ++i) {
    const std::size_t bytes = (std::wcslen(paths[i]) + 1) * sizeof(wchar_t);
    const std::size_t at = block.size();
    block.resize(at + bytes);
    std::memcpy(block.data() + at, paths[i], bytes);
  }
  block.resize(block.size() + sizeof(wchar_t), 0);  // the list ends in an empty name

  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (process == nullptr) return kNotFound;
  void* remote =
      VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool written =
      remote != nullptr && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  CloseHandle(process);
  if (!written) return kNotFound;
  return PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) ? 0 : kNotFound;
}

// Pixels of width x height, 32 bits each, top row first: these pixels after `draw` has painted
// over them in a memory DC (given with the screen's DC).
std::vector<std::uint32_t> Painted(int width, int height, std::vector<std::uint32_t> pixels,
                                   const std::function<void(HDC memory, HDC screen)>& draw) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
    draw(memory, screen);
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The pixels of a screen rectangle.
std::vector<std::uint32_t> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  return Painted(width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height),
                 [&](HDC memory, HDC screen) {
                   BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
                 });
}

// A system icon drawn here over the background colour, as large as the control shows it.
std::vector<std::uint32_t> IconPixels(LPCWSTR icon, int width, int height,
                                      std::uint32_t background) {
  return Painted(width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, background),
                 [&](HDC memory, HDC) {
                   DrawIconEx(memory, 0, 0, LoadIconW(nullptr, icon), width, height, 0, nullptr,
                              DI_NORMAL);
                 });
}

std::uint64_t Distance(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int x = static_cast<int>((a[i] >> shift) & 0xFF);
      const int y = static_cast<int>((b[i] >> shift) & 0xFF);
      sum += static_cast<std::uint64_t>(x > y ? x - y : y - x);
    }
  }
  return sum;
}

// The message box's icon: its icon control (a visible static with SS_ICON) as the screen shows
// it, against each system icon; the nearest wins when it is clearly nearer than the others.
int IconOf(HWND box) {
  HWND control = nullptr;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && IsWindowVisible(child) &&
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      control = child;
      break;
    }
  }
  if (control == nullptr) {
    Print("none\n");
    return 0;
  }
  RECT rect{};
  GetWindowRect(control, &rect);
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    Print("none\n");
    return 0;
  }
  const std::vector<std::uint32_t> shown = ScreenPixels(rect);
  const struct {
    const char* name;
    LPCWSTR icon;
  } icons[] = {{"information", IDI_INFORMATION},
               {"warning", IDI_WARNING},
               {"error", IDI_ERROR},
               {"question", IDI_QUESTION}};
  const char* best = "none";
  std::uint64_t bestDistance = UINT64_MAX, secondDistance = UINT64_MAX;
  for (const auto& icon : icons) {
    const std::uint64_t distance = Distance(
        shown,
        IconPixels(icon.icon, rect.right - rect.left, rect.bottom - rect.top, shown.front()));
    if (distance < bestDistance) {
      secondDistance = bestDistance;
      bestDistance = distance;
      best = icon.name;
    } else if (distance < secondDistance) {
      secondDistance = distance;
    }
  }
  // An icon control that shows none of them (empty, or hidden behind something) is no match.
  if (bestDistance * 4 > secondDistance) best = "none";
  Print(std::string(best) + "\n");
  return 0;
}

int Usage() {
  std::fputs("usage: gui_probe COMMAND [CLASS TITLE [ID [TEXT]]] (see the source)\n", stderr);
  return kUsage;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  SetProcessDPIAware();
  if (argc < 2) return Usage();
  const std::wstring command = argv[1];

  if (command == L"foreground" && argc == 2) return Foreground();
  if (command == L"tooltip" && argc == 2) return Tooltip();
  if (command == L"screen" && argc == 2) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    Print(std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " " +
          std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " " + std::to_string(dpi) + "\n");
    return 0;
  }
  if (argc < 4) return Usage();
  const std::vector<HWND> windows = FindWindows(argv[2], argv[3]);
  if (command == L"count" && argc == 4) {
    Print(std::to_string(windows.size()) + "\n");
    return 0;
  }
  if (windows.empty()) return kNotFound;
  HWND top = windows.front();

  if (argc == 4) {
    RECT rect{};
    if (command == L"window") {
      GetWindowRect(top, &rect);
      Print(RectText(rect));
      return 0;
    }
    if (command == L"client") {
      GetClientRect(top, &rect);
      MapWindowPoints(top, nullptr, reinterpret_cast<POINT*>(&rect), 2);
      Print(RectText(rect));
      return 0;
    }
    if (command == L"style") {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08lx 0x%08lx\n",
                    static_cast<unsigned long>(GetWindowLongW(top, GWL_STYLE)),
                    static_cast<unsigned long>(GetWindowLongW(top, GWL_EXSTYLE)));
      Print(text);
      return 0;
    }
    if (command == L"layout") return Layout(top);
    if (command == L"focus") return Focus(top);
    if (command == L"close") return PostMessageW(top, WM_CLOSE, 0, 0) ? 0 : kNotFound;
    if (command == L"icon") return IconOf(top);
    if (command == L"minimize") {
      ShowWindow(top, SW_MINIMIZE);
      return 0;
    }
    if (command == L"iconic") {
      Print(IsIconic(top) ? "1\n" : "0\n");
      return 0;
    }
    return Usage();
  }

  if (command == L"drop") return Drop(top, argv + 4, argc - 4);

  HWND control = FindControl(top, _wtoi(argv[4]));
  if (control == nullptr) return kNotFound;
  if (argc == 5) {
    if (command == L"rect") {
      RECT rect{};
      GetWindowRect(control, &rect);
      Print(RectText(rect));
      return 0;
    }
    if (command == L"text") {
      Print(WideToUtf8(TextOf(control)));
      return 0;
    }
    if (command == L"enabled") {
      Print(IsWindowEnabled(control) ? "1\n" : "0\n");
      return 0;
    }
    if (command == L"checked") {
      Print(Send(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1\n" : "0\n");
      return 0;
    }
    if (command == L"items") return Items(control);
    if (command == L"itemheight") {
      Print(std::to_string(Send(control, LB_GETITEMHEIGHT, 0, 0)) + "\n");
      return 0;
    }
    if (command == L"selected") return Selected(control);
    if (command == L"progress") {
      // No PBRANGE pointer: it would not cross into the other process.
      const auto low = Send(control, PBM_GETRANGE, TRUE, 0);
      const auto high = Send(control, PBM_GETRANGE, FALSE, 0);
      Print(std::to_string(Send(control, PBM_GETPOS, 0, 0)) + " " + std::to_string(low) + " " +
            std::to_string(high) + "\n");
      return 0;
    }
    return Usage();
  }
  if (argc == 6 && command == L"item") return ItemRect(control, argv[5]);
  if (argc == 6 && command == L"arrow") return ScrollArrow(control, argv[5]);
  return Usage();
}
