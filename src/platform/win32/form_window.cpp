#include "platform/win32/form_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <array>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32/form_class.h"
#include "platform/win32/resource.h"
#include "text/code_page.h"

namespace plenvo::win32 {
namespace {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

constexpr const wchar_t* kClassName = kFormClassName;
// A fixed size with a minimise button: the window steps aside for the target program.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kClientWidthTwips = 4110;
constexpr int kClientHeightTwips = 2475;
constexpr int kTwipsPerInch = 1440;
constexpr int kFontHundredthsOfPoint = 825;  // 8.25 pt

// A control as the window lays it out, in twips.
struct ControlLayout {
  int id;
  const wchar_t* className;
  const wchar_t* text;
  DWORD style;
  DWORD extendedStyle;
  int left, top, width, height;
};

constexpr DWORD kListStyle =
    WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;

// Created in tab order, which is also the order the dialog keys move the focus in. The four
// option buttons are one group, from Option4 (tab index 3) to the progress bar that ends it.
const ControlLayout kControls[] = {
    {IDC_DRIVE1, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 55, 25, 1500,
     300},
    {IDC_DIR1, WC_LISTBOXW, L"", kListStyle | LBS_OWNERDRAWFIXED, WS_EX_CLIENTEDGE, 55, 345, 4000,
     930},
    {IDC_FILE1, WC_LISTBOXW, L"", kListStyle, WS_EX_CLIENTEDGE, 40, 1275, 4040, 810},
    {IDC_OPTION4, WC_BUTTONW, L"User3", WS_GROUP | BS_AUTORADIOBUTTON, 0, 2865, 2280, 750, 200},
    {IDC_OPTION1, WC_BUTTONW, L"OrCAD/SDTⅢ", BS_AUTORADIOBUTTON, 0, 85, 2280, 1270, 200},
    {IDC_OPTION2, WC_BUTTONW, L"User1", BS_AUTORADIOBUTTON, 0, 1365, 2280, 750, 200},
    {IDC_OPTION3, WC_BUTTONW, L"User2", BS_AUTORADIOBUTTON, 0, 2115, 2280, 750, 200},
    {IDC_PROGRESSBAR1, PROGRESS_CLASSW, L"", WS_GROUP, 0, 60, 2085, 4000, 150},
    {IDC_COMMAND1, WC_BUTTONW, L"HLP", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, 1600, 25, 400,
     295},
};

constexpr std::array<int, kOptionCount> kOptionIds = {IDC_OPTION1, IDC_OPTION2, IDC_OPTION3,
                                                      IDC_OPTION4};
constexpr wchar_t kFile1Tooltip[] = L"ダブルクリック変換開始";

bool FontExists(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM result) -> int {
        *reinterpret_cast<bool*>(result) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// 8.25 pt in the first face of faces that the system has; with none of them the font mapper
// picks one of the charset and family.
HFONT CreateNamedFont(std::initializer_list<const wchar_t*> faces, BYTE charset,
                      BYTE pitchAndFamily, int dpi) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(kFontHundredthsOfPoint, dpi, 72 * 100);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = charset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = pitchAndFamily;
  for (const wchar_t* face : faces) {
    if (!FontExists(face)) continue;
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    break;
  }
  return CreateFontIndirectW(&font);
}

// The per-monitor DPI functions exist from Windows 10 1607 on; older systems and Wine builds
// without them lay the window out at the system DPI.
template <class Function>
Function* User32Function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The DPI of the monitor the window stands on.
int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT WINAPI(HWND);
  static auto* const getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

// The frame around a client area of the given size, at the given DPI.
RECT FrameFor(int clientWidth, int clientHeight, int dpi) {
  using AdjustFunction = BOOL WINAPI(LPRECT, DWORD, BOOL, DWORD, UINT);
  static auto* const adjustForDpi = User32Function<AdjustFunction>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  if (adjustForDpi == nullptr ||
      !adjustForDpi(&frame, kWindowStyle, FALSE, 0, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  }
  return frame;
}

// The message font as the system shows it at the given DPI.
HFONT CreateMessageFont(int dpi) {
  using ParametersForDpiFunction = BOOL WINAPI(UINT, UINT, PVOID, UINT, UINT);
  static auto* const parametersForDpi =
      User32Function<ParametersForDpiFunction>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (parametersForDpi != nullptr && parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics,
                                                      &metrics, 0, static_cast<UINT>(dpi))) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // Given at the system DPI: scale it to the monitor's.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, SystemDpi());
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  return nullptr;
}

// The process's current directory however long it is; empty when it cannot be read.
std::wstring CurrentDirectory() {
  std::wstring current;
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  while (needed != 0) {
    current.assign(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, current.data());
    if (length < needed) {
      current.resize(length);
      return current;
    }
    needed = length;  // it grew in between
  }
  return {};
}

}  // namespace

FormWindow::FormWindow(HINSTANCE instance) : instance_(instance) {}

FormWindow::~FormWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  DeleteFonts();
}

void FormWindow::DeleteFonts() {
  for (HFONT* font : {&defaultFont_, &optionFont_, &buttonFont_}) {
    if (*font != nullptr && *font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(*font);
    *font = nullptr;
  }
}

int FormWindow::Pixels(int twips) const { return MulDiv(twips, dpi_, kTwipsPerInch); }

bool FormWindow::Create() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_PLENVO));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_PLENVO),
                                                      IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) return false;

  // The size at the system DPI; WM_CREATE lays the window out again for its monitor.
  dpi_ = SystemDpi();
  const RECT frame = FrameFor(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips), dpi_);
  window_ = CreateWindowExW(0, kClassName, L"", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance_, this);
  return window_ != nullptr && form_ != nullptr;
}

bool FormWindow::Load() {
  try {
    if (form_->Load()) return true;
  } catch (...) {
    // A window service failed during the start-up: the program cannot run.
  }
  DestroyWindow(window_);
  window_ = nullptr;
  return false;
}

void FormWindow::Show(int showCommand) {
  RECT frame{};
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The window opens as it is laid out; it can be minimised, never maximised.
  ShowWindow(window_, showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_SHOWNOACTIVATE
                          ? showCommand
                          : SW_SHOW);
  UpdateWindow(window_);
}

int FormWindow::Run() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    // Tab, the arrow keys in the option group and the other dialog keys.
    if (window_ != nullptr && IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void FormWindow::CreateFonts() {
  defaultFont_ = CreateMessageFont(dpi_);
  if (defaultFont_ == nullptr) defaultFont_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  optionFont_ = CreateNamedFont({L"ＭＳ ゴシック", L"MS Gothic"}, SHIFTJIS_CHARSET,
                                FIXED_PITCH | FF_MODERN, dpi_);
  buttonFont_ = CreateNamedFont({L"Arial Narrow", L"Arial"}, DEFAULT_CHARSET,
                                VARIABLE_PITCH | FF_SWISS, dpi_);
}

void FormWindow::CreateControls() {
  for (const ControlLayout& layout : kControls) {
    CreateWindowExW(layout.extendedStyle, layout.className, layout.text,
                    WS_CHILD | WS_VISIBLE | layout.style, 0, 0, 0, 0, window_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), instance_, nullptr);
  }
  drive1_ = GetDlgItem(window_, IDC_DRIVE1);
  dir1_ = GetDlgItem(window_, IDC_DIR1);
  file1_ = GetDlgItem(window_, IDC_FILE1);
  command1_ = GetDlgItem(window_, IDC_COMMAND1);
  controls_.form = window_;
  controls_.progressBar1 = GetDlgItem(window_, IDC_PROGRESSBAR1);
  for (std::size_t i = 0; i < kOptionIds.size(); ++i) {
    controls_.options[i] = GetDlgItem(window_, kOptionIds[i]);
  }
  Button_SetCheck(controls_.options[0], BST_CHECKED);
  UpdateOptionTabStops();

  controls_.tooltip =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  AddFileListTooltip();

  SetWindowSubclass(dir1_, ListProcedure, IDC_DIR1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(file1_, ListProcedure, IDC_FILE1, reinterpret_cast<DWORD_PTR>(this));
}

void FormWindow::LayOut() {
  // The fonts first: a control measures itself by its font. The old ones go once no control
  // uses them any more.
  const HFONT oldFonts[] = {defaultFont_, optionFont_, buttonFont_};
  CreateFonts();
  for (const ControlLayout& layout : kControls) {
    const HWND control = GetDlgItem(window_, layout.id);
    const int left = Pixels(layout.left);
    const int top = Pixels(layout.top);
    const int width = Pixels(layout.left + layout.width) - left;
    int height = Pixels(layout.top + layout.height) - top;
    if (layout.id == IDC_DRIVE1) height *= 10;  // a drop-down list's height includes the list
    HFONT font = defaultFont_;
    if (layout.id == IDC_COMMAND1) font = buttonFont_;
    if (layout.id >= IDC_OPTION1 && layout.id <= IDC_OPTION4) font = optionFont_;
    SetWindowFont(control, font, FALSE);
    SetWindowPos(control, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The drop-down list's closed height is set through its selection field.
  RECT box{};
  GetWindowRect(drive1_, &box);
  const int wanted = Pixels(25 + 300) - Pixels(25);
  const auto field = static_cast<int>(SendMessageW(drive1_, CB_GETITEMHEIGHT, WPARAM(-1), 0));
  if (field > 0 && wanted - (box.bottom - box.top) + field > 0) {
    SendMessageW(drive1_, CB_SETITEMHEIGHT, WPARAM(-1), wanted - (box.bottom - box.top) + field);
  }
  directoryList_.SetFont(defaultFont_, dpi_);
  SendMessageW(controls_.tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont_), FALSE);
  if (services_ != nullptr) {
    RECT bar{};
    GetClientRect(controls_.progressBar1, &bar);
    services_->SetProgressSteps(bar.right - bar.left);
  }
  for (const HFONT font : oldFonts) {
    if (font != nullptr && font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

void FormWindow::SizeFrame(const RECT* suggested) {
  const RECT frame = FrameFor(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips), dpi_);
  RECT now{};
  GetWindowRect(window_, &now);
  // The system suggests where the window stands on its new monitor; its size is ours.
  const POINT at =
      suggested != nullptr ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
  SetWindowPos(window_, nullptr, at.x, at.y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::AddFileListTooltip() {
  std::wstring text = kFile1Tooltip;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(file1_);
  tool.lpszText = text.data();
  SendMessageW(controls_.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void FormWindow::UpdateOptionTabStops() {
  // The Tab key reaches the group at its set button only, as in a dialog's option group.
  for (const HWND option : controls_.options) {
    const LONG_PTR style = GetWindowLongPtrW(option, GWL_STYLE);
    const bool set = Button_GetCheck(option) == BST_CHECKED;
    SetWindowLongPtrW(option, GWL_STYLE, set ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP});
  }
}

void FormWindow::ShowHelp() {
  if (form_ != nullptr) form_->OnCommand1Click();
}

void FormWindow::OnDropFiles(HDROP drop) {
  std::vector<PathString> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    paths.push_back(std::move(path));
  }
  DragFinish(drop);
  // A drop that reaches the window while a message box of a run holds it (disabled) would start
  // a run inside that run.
  if (!IsWindowEnabled(window_)) return;
  // The user sees the window that took the drop.
  SetForegroundWindow(window_);
  if (form_ != nullptr) form_->OnDropFiles(paths);
}

void FormWindow::FocusAControl() {
  SetFocus(lastFocus_ != nullptr && IsWindowEnabled(lastFocus_) ? lastFocus_ : drive1_);
}

LRESULT CALLBACK FormWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->Handle(message, wParam, lParam);
  } catch (...) {
    // Nothing may leave a window procedure; the handlers report their own failures.
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK FormWindow::ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR self) {
  auto* form = reinterpret_cast<FormWindow*>(self);
  if (message == WM_MOUSEMOVE && form->form_ != nullptr) {
    if (id == IDC_DIR1) form->form_->OnDir1MouseMove();
    if (id == IDC_FILE1) form->form_->OnFile1MouseMove();
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(list, ListProcedure, id);
  }
  const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
  if (id == IDC_DIR1 && form->dir1OpenPending_ &&
      (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED)) {
    form->dir1OpenPending_ = false;
    form->directoryList_.OnDoubleClick();
  }
  return result;
}

LRESULT FormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // Created at the system DPI; the monitor the window stands on may have another.
      dpi_ = WindowDpi(window_);
      CreateControls();
      driveList_.Attach(drive1_, [this] { form_->OnDrive1Change(); });
      directoryList_.Attach(dir1_, [this] { form_->OnDir1Change(); });
      fileList_.Attach(file1_);
      services_ = std::make_unique<Win32Services>(controls_, driveList_, directoryList_, fileList_);
      form_ = std::make_unique<Form1>(*services_, CodePage::Default());
      SizeFrame(nullptr);
      LayOut();
      DragAcceptFiles(window_, TRUE);

      // The lists open on the process's current drive and directory, raising nothing.
      std::wstring current = CurrentDirectory();
      driveList_.Initialize(current);
      try {
        directoryList_.Initialize(current);
        fileList_.Set(current);
      } catch (...) {
        // An unreadable current directory leaves the lists empty; the user picks another.
      }
      return 0;
    }
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DPICHANGED:
      // Moved to a monitor of another scale, or the scale changed: the twips layout again,
      // fonts included.
      dpi_ = HIWORD(wParam) > 0 ? HIWORD(wParam) : WindowDpi(window_);
      SizeFrame(reinterpret_cast<const RECT*>(lParam));
      LayOut();
      return 0;
    // F1: the system sends WM_HELP to the control with the focus, which passes it up here.
    case WM_HELP: ShowHelp(); return TRUE;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_MEASUREITEM: {
      auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure.itemHeight = static_cast<UINT>(MulDiv(16, dpi_, 96));
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam == IDC_DIR1) {
        directoryList_.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_SETCURSOR:
      if (services_ != nullptr && LOWORD(lParam) == HTCLIENT) {
        if (const HCURSOR cursor = services_->PointerCursor(); cursor != nullptr) {
          SetCursor(cursor);
          return TRUE;
        }
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
      } else if (HIWORD(wParam) == 0) {
        FocusAControl();
      }
      return 0;
    case WM_SETFOCUS:
      if (form_ != nullptr) form_->OnFormGotFocus();
      FocusAControl();
      return 0;
    case WM_MOUSEMOVE:
      if (form_ != nullptr) form_->OnFormMouseMove();
      return 0;
    case WM_CLOSE:
      form_->QueryUnload();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void FormWindow::OnCommand(int id, int code) {
  switch (id) {
    case IDC_DRIVE1:
      if (code == CBN_SELCHANGE) driveList_.OnSelectionChange();
      if (code == CBN_DROPDOWN) driveList_.Refresh();
      if (code == CBN_SETFOCUS) form_->OnDrive1GotFocus();
      break;
    case IDC_DIR1:
      if (code == LBN_DBLCLK) {
        // While the list box still tracks the mouse it would select the item under the
        // pointer in the refilled list: open the directory once it has let go.
        if (GetCapture() == dir1_) {
          dir1OpenPending_ = true;
        } else {
          directoryList_.OnDoubleClick();
        }
      }
      if (code == LBN_SETFOCUS) form_->OnDir1GotFocus();
      break;
    case IDC_FILE1:
      if (code == LBN_SELCHANGE) form_->OnFile1Click();
      if (code == LBN_DBLCLK) form_->OnFile1DblClick();
      if (code == LBN_SETFOCUS) form_->OnFile1GotFocus();
      break;
    case IDC_COMMAND1:
      if (code == BN_CLICKED) form_->OnCommand1Click();
      break;
    case IDC_OPTION1:
    case IDC_OPTION2:
    case IDC_OPTION3:
    case IDC_OPTION4:
      if (code == BN_CLICKED) UpdateOptionTabStops();
      break;
    default: break;
  }
}

}  // namespace plenvo::win32
