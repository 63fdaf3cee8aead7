#include "platform/win32/win32_services.h"

#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "platform/win32/form_class.h"
#include "platform/win32/help_file.h"
#include "platform/win32/progress_position.h"
#include "platform/win32/target_window.h"
#include "platform/win32_base/program_path.h"
#include "platform/win32_base/wide_text.h"
#include "platform/win32_base/win32_error_text.h"
#include "plenvo/version.h"

namespace plenvo::win32 {
namespace {

constexpr wchar_t kMessageTitle[] = L"Plenvo";
// Another instance of the program in this session holds this.
constexpr wchar_t kInstanceMutexName[] = L"Local\\Plenvo.Form1.Instance";

// Opens the clipboard for the window. Another program may hold it while the user copies
// there, which takes well under two seconds; only a clipboard held longer fails.
constexpr ULONGLONG kClipboardPatienceMs = 2000;
constexpr DWORD kClipboardRetryMs = 20;

class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
      if (OpenClipboard(owner)) return;
      if (GetTickCount64() - start >= kClipboardPatienceMs) break;
      Sleep(kClipboardRetryMs);
    }
    throw ClipboardBusyError("the clipboard is in use by another program: " +
                             Win32ErrorText(GetLastError()));
  }
  ~OpenClipboardScope() { CloseClipboard(); }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
};

// Clipboard memory that the text is written into in place, one block from first to last: room
// for the text the writer expects, grown only when that is too little, and at the end cut to
// the text and its terminating NUL.
template <typename Unit>
class ClipboardText final : public TextOutput<Unit> {
 public:
  ClipboardText() = default;
  ~ClipboardText() override {
    Unlock();
    if (memory_ != nullptr) GlobalFree(memory_);
  }
  ClipboardText(const ClipboardText&) = delete;
  ClipboardText& operator=(const ClipboardText&) = delete;

  void Reserve(std::size_t units) override {
    if (units > capacity_) Resize(units);
  }
  Unit* Room(std::size_t units) override {
    if (units > capacity_ - used_) Resize(std::max(used_ + units, capacity_ + capacity_ / 2));
    return data_ + used_;
  }
  void Commit(std::size_t units) override { used_ += units; }

  // The text with its NUL, in memory of its size, for the caller to own.
  HGLOBAL Release() {
    if (memory_ == nullptr) Resize(0);
    data_[used_] = Unit{0};
    Unlock();
    const SIZE_T bytes = (used_ + 1) * sizeof(Unit);
    if (GlobalSize(memory_) > bytes) {
      // Only what the text needs goes to the clipboard; where the block cannot shrink, the
      // NUL still ends the text.
      if (HGLOBAL smaller = GlobalReAlloc(memory_, bytes, GMEM_MOVEABLE); smaller != nullptr) {
        memory_ = smaller;
      }
    }
    return std::exchange(memory_, nullptr);
  }

 private:
  // Room for `units` units and the NUL after them.
  void Resize(std::size_t units) {
    Unlock();
    const SIZE_T bytes = (units + 1) * sizeof(Unit);
    HGLOBAL resized = memory_ == nullptr ? GlobalAlloc(GMEM_MOVEABLE, bytes)
                                         : GlobalReAlloc(memory_, bytes, GMEM_MOVEABLE);
    if (resized != nullptr) {
      memory_ = resized;
      capacity_ = units;
    }
    if (memory_ != nullptr) data_ = static_cast<Unit*>(GlobalLock(memory_));
    if (resized == nullptr || data_ == nullptr) {
      throw WindowServiceError("no memory for the clipboard text");
    }
  }
  void Unlock() {
    if (data_ != nullptr) GlobalUnlock(memory_);
    data_ = nullptr;
  }

  HGLOBAL memory_ = nullptr;
  Unit* data_ = nullptr;      // memory_ locked
  std::size_t capacity_ = 0;  // units of text, the NUL's place not counted
  std::size_t used_ = 0;
};

}  // namespace

Win32Services::Win32Services(const FormControls& controls, DriveList& drive1, DirectoryList& dir1,
                             FileList& file1)
    : controls_(controls), drive1_(drive1), dir1_(dir1), file1_(file1) {}

Win32Services::~Win32Services() {
  if (instanceMutex_ != nullptr) CloseHandle(instanceMutex_);
}

void Win32Services::ShowMessage(const std::string& text, MessageKind kind) {
  const std::wstring wide = Utf8ToWide(text);
  UINT icon = MB_ICONINFORMATION;
  if (kind == MessageKind::Warning) icon = MB_ICONWARNING;
  if (kind == MessageKind::Error) icon = MB_ICONERROR;
  if (MessageBoxW(controls_.form, wide.c_str(), kMessageTitle, MB_OK | icon) == 0) {
    throw WindowServiceError("cannot show a message: " + Win32ErrorText(GetLastError()));
  }
}

HCURSOR Win32Services::PointerCursor() const {
  switch (pointer_) {
    case MousePointer::Hourglass: return LoadCursorW(nullptr, IDC_WAIT);
    case MousePointer::ArrowQuestion: return LoadCursorW(nullptr, IDC_HELP);
    case MousePointer::Default: break;
  }
  return nullptr;
}

void Win32Services::SetMousePointer(MousePointer pointer) {
  pointer_ = pointer;
  // A run does not let the window handle WM_SETCURSOR, so the pointer changes here at once
  // when it is over the window.
  POINT at{};
  if (!GetCursorPos(&at)) return;
  const HWND under = WindowFromPoint(at);
  if (under != controls_.form && !IsChild(controls_.form, under)) return;
  const HCURSOR cursor = PointerCursor();
  SetCursor(cursor != nullptr ? cursor : LoadCursorW(nullptr, IDC_ARROW));
}

void Win32Services::SetCaption(const std::string& text) {
  if (!SetWindowTextW(controls_.form, Utf8ToWide(text).c_str())) {
    throw WindowServiceError("cannot set the caption: " + Win32ErrorText(GetLastError()));
  }
}

void Win32Services::SetProgressSteps(int steps) {
  progressSteps_ = steps > 0 ? steps : 1;
  SendMessageW(controls_.progressBar1, PBM_SETRANGE32, 0, progressSteps_);
  progressPosition_ = -1;
  ShowProgress();
}

void Win32Services::SetProgressMin(float value) {
  progressMin_ = value;
  ShowProgress();
}

void Win32Services::SetProgressMax(float value) {
  progressMax_ = value;
  ShowProgress();
}

void Win32Services::SetProgressValue(float value) {
  progressValue_ = value;
  ShowProgress();
}

void Win32Services::ShowProgress() {
  const int position = ProgressPosition(progressMin_, progressMax_, progressValue_, progressSteps_);
  if (position == progressPosition_) return;
  // Each new position is a redraw, which costs the window system a millisecond or more (under
  // Wine a round trip to the X server): a long run would spend a third of its time on them.
  // Between the ends the bar moves at most every kProgressIntervalMs; an empty or a full bar
  // is shown at once.
  const std::uint64_t now = progressClock_();
  const bool end = position == 0 || position == progressSteps_;
  if (!end && progressPosition_ >= 0 && now - progressShownAt_ < kProgressIntervalMs) return;
  progressShownAt_ = now;
  progressPosition_ = position;
  SendMessageW(controls_.progressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  // The run holds the thread: draw now rather than at the next WM_PAINT.
  UpdateWindow(controls_.progressBar1);
}

void Win32Services::ClearClipboard() {
  OpenClipboardScope open(controls_.form);
  if (!EmptyClipboard()) {
    throw WindowServiceError("cannot empty the clipboard: " + Win32ErrorText(GetLastError()));
  }
}

void Win32Services::PutClipboardText(const std::function<void(Utf16Output&)>& fill) {
  HGLOBAL memory = nullptr;
  {
    ClipboardText<char16_t> text;
    fill(text);
    memory = text.Release();
  }
  PutOnClipboard(CF_UNICODETEXT, memory);
}

bool Win32Services::PutClipboardAnsiText(const CodePage& codePage,
                                         const std::function<bool(ByteOutput&)>& fill) {
  // Programs that read plain ANSI text take the bytes in the system's code page, and the
  // system decodes them for programs that read Unicode in the code page of the locale given
  // with them (the system's): both must be the records'.
  const UINT ansi = GetACP();
  UINT localeAnsi = 0;
  if (codePage.windowsCodePage() != ansi ||
      GetLocaleInfoW(GetSystemDefaultLCID(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&localeAnsi),
                     sizeof localeAnsi / sizeof(WCHAR)) == 0 ||
      localeAnsi != ansi) {
    return false;
  }
  HGLOBAL memory = nullptr;
  {
    ClipboardText<char> text;
    if (!fill(text)) return false;
    memory = text.Release();
  }
  PutOnClipboard(CF_TEXT, memory);
  return true;
}

void Win32Services::PutOnClipboard(UINT format, HGLOBAL memory) {
  try {
    OpenClipboardScope open(controls_.form);
    // Owning the clipboard (EmptyClipboard) is what lets SetClipboardData succeed.
    if (!EmptyClipboard() || SetClipboardData(format, memory) == nullptr) {
      throw WindowServiceError("cannot put the text on the clipboard: " +
                               Win32ErrorText(GetLastError()));
    }
    memory = nullptr;  // the clipboard owns it now
    // The system converts between plain ANSI and Unicode text in the locale given here: the
    // system's, whose code page the records were written in, not the keyboard's.
    if (HGLOBAL locale = GlobalAlloc(GMEM_MOVEABLE, sizeof(LCID)); locale != nullptr) {
      if (auto* lcid = static_cast<LCID*>(GlobalLock(locale)); lcid != nullptr) {
        *lcid = GetSystemDefaultLCID();
        GlobalUnlock(locale);
        if (SetClipboardData(CF_LOCALE, locale) != nullptr) locale = nullptr;
      }
      if (locale != nullptr) GlobalFree(locale);
    }
  } catch (...) {
    if (memory != nullptr) GlobalFree(memory);
    throw;
  }
}

void Win32Services::ActivateWindow(const std::string& title) {
  ActivateTopLevelWindow(Utf8ToWide(title));
}

void Win32Services::SetOptionTooltip(int option, const std::string& text) {
  const auto index = static_cast<std::size_t>(option);
  std::wstring wide = Utf8ToWide(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = controls_.form;
  tool.uId = reinterpret_cast<UINT_PTR>(controls_.options.at(index));
  tool.lpszText = wide.data();  // the tooltip keeps its own copy
  const UINT message = tooltipAdded_[index] ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW;
  const LRESULT result =
      SendMessageW(controls_.tooltip, message, 0, reinterpret_cast<LPARAM>(&tool));
  if (!tooltipAdded_[index] && result == FALSE) throw WindowServiceError("cannot add a tooltip");
  tooltipAdded_[index] = true;
}

void Win32Services::SetOptionEnabled(int option, bool enabled) {
  EnableWindow(controls_.options.at(static_cast<std::size_t>(option)), enabled ? TRUE : FALSE);
}

bool Win32Services::IsOptionSet(int option) {
  return SendMessageW(controls_.options.at(static_cast<std::size_t>(option)), BM_GETCHECK, 0, 0) ==
         BST_CHECKED;
}

PathString Win32Services::ProgramDirectory() {
  PathString folder = ProgramFolder();
  if (folder.empty()) {
    throw WindowServiceError("cannot find the program: " + Win32ErrorText(GetLastError()));
  }
  return folder;
}

PathString Win32Services::UserDataDirectory() {
  PWSTR folder = nullptr;
  PathString directory;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
    directory = JoinDirectoryAndName(PathString(folder), PathString(L"Plenvo"));
  }
  CoTaskMemFree(folder);
  return directory;
}

ApplicationVersion Win32Services::Version() {
  return {PLENVO_VERSION_MAJOR, PLENVO_VERSION_MINOR, PLENVO_VERSION_PATCH};
}

bool Win32Services::PreviousInstance() {
  if (instanceMutex_ == nullptr) {
    instanceMutex_ = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    // Not knowing is not a reason to refuse to start.
    if (instanceMutex_ == nullptr) return false;
    return GetLastError() == ERROR_ALREADY_EXISTS;
  }
  return false;
}

void Win32Services::ShowPreviousInstance() {
  // This instance has made its own window (hidden) already: the first one is another process's.
  HWND first = nullptr;
  while ((first = FindWindowExW(nullptr, first, kFormClassName, nullptr)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(first, &process);
    if (process != GetCurrentProcessId()) break;
  }
  if (first == nullptr) throw WindowServiceError("the running program has no window yet");
  // The window it is busy with (a message box) is the one to see; restoring the main window
  // brings that along.
  if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
  const HWND popup = GetLastActivePopup(first);
  // A program the user has just started may take the foreground; it passes that on here.
  if (!SetForegroundWindow(popup != nullptr ? popup : first)) {
    throw WindowServiceError("the system kept the window in the background");
  }
}

void Win32Services::ReleaseCapture() { ::ReleaseCapture(); }

void Win32Services::ShowHelp(const PathString& helpPath) { OpenHelp(controls_.form, helpPath); }

PathString Win32Services::UpperCasePath(const PathString& path) { return UpperCaseWide(path); }

PathString Win32Services::Drive() { return drive1_.drive(); }
void Win32Services::SetDrive(const PathString& path) { drive1_.Set(path); }
PathString Win32Services::DirectoryPath() { return dir1_.path(); }
void Win32Services::SetDirectoryPath(const PathString& path) { dir1_.Set(path); }
PathString Win32Services::FileListPath() { return file1_.path(); }
void Win32Services::SetFileListPath(const PathString& path) { file1_.Set(path); }
std::optional<PathString> Win32Services::SelectedFileName() { return file1_.SelectedName(); }

}  // namespace plenvo::win32
