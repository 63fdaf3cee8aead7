/*
 * Backs the three Win32 list controls: Drive1, a combo box of drive letters; Dir1, an owner-drawn
 * list box of the directory tree; and File1, a list box of .dxf files. Each list remembers the
 * path it shows and skips a Set to the same path. Drive1 and Dir1 call their changed callback only
 * after a real change, so the owner can bring the next list along. System failures reach callers
 * as WindowServiceError carrying the system's error text. Attach must come first, because every
 * other method uses the stored handle.
 */
#include "platform/win32/lists.h"

#include <windowsx.h>

#include <utility>

#include "platform/win32_base/win32_error_text.h"
#include "shell/window_services.h"

namespace plenvo::win32 {
namespace {

// Turns a system error code into the exception type the lists' callers catch.
[[noreturn]] void ThrowSystemError(DWORD code) { throw WindowServiceError(Win32ErrorText(code)); }

// Only ASCII a–z are raised; 32 is the distance between the two cases.
wchar_t UpperLetter(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

std::wstring DriveItemText(wchar_t letter) {
  // The item reads "c:" in lower case, followed by " [label]" when the volume has a label.
  std::wstring text{static_cast<wchar_t>(letter - L'A' + L'a'), L':'};
  const wchar_t root[] = {letter, L':', L'\\', L'\0'};
  const UINT type = GetDriveTypeW(root);
  // Only fixed drives are asked for their label: a drive without a medium would keep the
  // list waiting.
  if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) {
    wchar_t label[MAX_PATH + 1] = {};
    if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
        label[0] != L'\0') {
      text += L" [";
      text += label;
      text += L']';
    }
  }
  return text;
}

void RequireDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing or unreadable path raises the system's own error; an existing file raises
  // ERROR_DIRECTORY.
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowSystemError(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) ThrowSystemError(ERROR_DIRECTORY);
}

// The entries of a directory that pass keep, by name.
template <class Keep>
std::vector<std::wstring> ListDirectory(const std::wstring& directory, bool directoriesOnly,
                                        Keep keep) {
  RequireDirectory(directory);
  // directory must not be empty, because its last character is read. The "*" joins with a
  // backslash unless the directory already ends in one, as a root does.
  const std::wstring pattern = directory + (directory.back() == L'\\' ? L"*" : L"\\*");
  WIN32_FIND_DATAW entry;
  const HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                       directoriesOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch,
                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // An empty match set gives an empty list, not an error.
    if (error == ERROR_FILE_NOT_FOUND) return {};
    ThrowSystemError(error);
  }
  std::vector<std::wstring> names;
  do {
    // FindExSearchLimitToDirectories is only a hint to the file system, so the keep filters still
    // test the directory attribute themselves.
    if (keep(entry)) names.emplace_back(entry.cFileName);
  } while (FindNextFileW(find, &entry));
  // The error is read before FindClose, so the closing call cannot overwrite it. Anything other
  // than ERROR_NO_MORE_FILES means the listing stopped early.
  const DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) ThrowSystemError(error);
  return names;
}

void FillList(HWND list, const std::vector<std::wstring>& texts) {
  // Redraw is off while the items are replaced, so the list repaints once at the end instead of
  // once per item.
  SetWindowRedraw(list, FALSE);
  ListBox_ResetContent(list);
  for (const auto& text : texts) ListBox_AddString(list, text.c_str());
  SetWindowRedraw(list, TRUE);
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

std::wstring FullDirectoryPath(const std::wstring& path) {
  if (path.empty()) throw WindowServiceError("no path");
  // The first call, with no buffer, returns the size needed including the terminator. The second
  // fills the buffer and returns the length without it. A length not below needed means the answer
  // changed between the two calls.
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) ThrowSystemError(GetLastError());
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) ThrowSystemError(GetLastError());
  full.resize(length);
  return NormalizeDirectory(std::move(full));
}

// --- Drive1 -----------------------------------------------------------------------------------

void DriveList::Attach(HWND combo, std::function<void()> changed) {
  combo_ = combo;
  changed_ = std::move(changed);
}

void DriveList::Initialize(const std::wstring& path) {
  // Only a path with a drive letter sets the drive. A UNC path leaves it empty, so no letter gets
  // selected.
  drive_ = path.size() >= 2 && path[1] == L':' ? std::wstring{UpperLetter(path[0]), L':'} : L"";
  Refresh();
}

void DriveList::Refresh() {
  // Passing the current letter keeps it listed even where GetLogicalDrives omits it.
  letters_ = DriveLetters(GetLogicalDrives(), drive_.size() == 2 ? drive_[0] : L'\0');
  ComboBox_ResetContent(combo_);
  for (const wchar_t letter : letters_) ComboBox_AddString(combo_, DriveItemText(letter).c_str());
  Select();
}

void DriveList::Select() {
  // The index stays -1 when drive_ is empty or not listed, and -1 clears the combo's selection.
  int index = -1;
  for (std::size_t i = 0; i < letters_.size(); ++i) {
    if (drive_.size() == 2 && letters_[i] == drive_[0]) index = static_cast<int>(i);
  }
  ComboBox_SetCurSel(combo_, index);
}

void DriveList::Set(const std::wstring& path) {
  if (path.size() < 2 || path[1] != L':') throw WindowServiceError("the path has no drive");
  const std::wstring drive{UpperLetter(path[0]), L':'};
  if (drive == drive_) return;
  bool known = false;
  for (const wchar_t letter : letters_) known = known || letter == drive[0];
  // An unknown letter may be a drive added since the last refresh. The list is rebuilt once before
  // the drive is rejected with ERROR_INVALID_DRIVE.
  if (!known) {
    Refresh();
    for (const wchar_t letter : letters_) known = known || letter == drive[0];
    if (!known) ThrowSystemError(ERROR_INVALID_DRIVE);
  }
  drive_ = drive;
  Select();
  // changed_ runs only once drive_ and the selection already show the new drive.
  changed_();
}

void DriveList::OnSelectionChange() {
  const int index = ComboBox_GetCurSel(combo_);
  // A cleared selection, or an index past the letters, is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= letters_.size()) return;
  const std::wstring drive{letters_[static_cast<std::size_t>(index)], L':'};
  if (drive == drive_) return;
  drive_ = drive;
  changed_();
}

// --- Dir1 -------------------------------------------------------------------------------------

void DirectoryList::Attach(HWND list, std::function<void()> changed) {
  list_ = list;
  changed_ = std::move(changed);
}

void DirectoryList::Initialize(const std::wstring& path) { Show(path); }

// Returns true only when the list was rebuilt. A path equal to the shown one, ignoring case,
// leaves everything as it is and returns false.
bool DirectoryList::Show(const std::wstring& path) {
  const std::wstring full = FullDirectoryPath(path);
  // An empty path_ means nothing is shown yet, so the first Show always lists.
  if (!path_.empty() && SamePath(full, path_)) return false;
  // The listing runs before path_ and items_ change. A failure therefore throws with the old list
  // and state intact.
  const auto subdirectories = ListDirectory(full, true, [](const WIN32_FIND_DATAW& entry) {
    const std::wstring_view name = entry.cFileName;
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0 && name != L"." && name != L"..";
  });
  path_ = full;
  items_ = DirectoryItems(full, subdirectories);
  std::vector<std::wstring> texts;
  texts.reserve(items_.size());
  for (const auto& item : items_) texts.push_back(item.name);
  FillList(list_, texts);
  const int current = static_cast<int>(CurrentDirectoryIndex(items_));
  ListBox_SetCurSel(list_, current);
  // The directory's parent at the top: the path and as many subdirectories as fit below it.
  ListBox_SetTopIndex(list_, current > 0 ? current - 1 : 0);
  return true;
}

void DirectoryList::Set(const std::wstring& path) {
  // Only a real change reaches changed_, so opening the directory already shown does nothing more.
  if (Show(path)) changed_();
}

void DirectoryList::OnDoubleClick() {
  const int index = ListBox_GetCurSel(list_);
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
  // The path is copied because Set rebuilds items_, which would leave a reference dangling.
  const std::wstring target = items_[static_cast<std::size_t>(index)].path;
  try {
    Set(target);
  } catch (const WindowServiceError&) {
    // The directory has gone or cannot be read: nothing changes but the list, read again so
    // that it shows what is there now.
    MessageBeep(MB_OK);
    const std::wstring shown = path_;
    // Clearing path_ defeats Show's same-path test, so the shown directory is listed again.
    path_.clear();
    try {
      Show(shown);
    } catch (const WindowServiceError&) {
      // Show changes nothing before its listing succeeds. So when even the old directory cannot be
      // read, restoring path_ puts the list back as it was.
      path_ = shown;
    }
  }
}

void DirectoryList::SetFont(HFONT font, int dpi) {
  dpi_ = dpi;
  SetWindowFont(list_, font, TRUE);
  // The font is selected into the list's DC only to read its text height.
  const HDC dc = GetDC(list_);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(list_, dc);
  // Each item is the font height plus 2 pixels, but never below 16 pixels scaled by DPI; at 144
  // DPI that floor is 24.
  const int height = std::max<int>(metrics.tmHeight + 2, MulDiv(16, dpi, 96));
  ListBox_SetItemHeight(list_, 0, height);
}

namespace {

// A folder of width w at x, centred in the item: open folders lean forward.
void DrawFolder(HDC dc, int x, const RECT& item, int dpi, bool open) {
  // At 96 DPI the folder is 14 by 10 pixels, with a 5-pixel tab and a 2-pixel lip.
  const int w = MulDiv(14, dpi, 96);
  const int h = MulDiv(10, dpi, 96);
  const int tab = MulDiv(5, dpi, 96);
  const int lip = MulDiv(2, dpi, 96);
  const int top = item.top + (item.bottom - item.top - h) / 2;
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x80, 0x60, 0x00));
  const HBRUSH back = CreateSolidBrush(RGB(0xE8, 0xC0, 0x50));
  const HBRUSH front = CreateSolidBrush(RGB(0xFF, 0xE0, 0x80));
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  const HGDIOBJ oldBrush = SelectObject(dc, back);
  // The back outline has a tab along the top left, then steps down by the lip to the full-width
  // body.
  const POINT body[] = {{x, top},           {x + tab, top},   {x + tab + lip, top + lip},
                        {x + w, top + lip}, {x + w, top + h}, {x, top + h}};
  Polygon(dc, body, 6);
  SelectObject(dc, front);
  if (open) {
    // The open front starts a third of the way down, shifted right by the lip, and slants back to
    // the bottom-left corner.
    const POINT flap[] = {{x + lip, top + h / 3 + lip},
                          {x + w + lip, top + h / 3 + lip},
                          {x + w - lip, top + h},
                          {x, top + h}};
    Polygon(dc, flap, 4);
  } else {
    // Rectangle leaves out its right and bottom edges, so the +1 makes the front meet the back's
    // outline at x+w and top+h.
    Rectangle(dc, x, top + 2 * lip, x + w + 1, top + h + 1);
  }
  // The old pen and brush go back in before deletion, so no object is deleted while still selected
  // into the DC.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(front);
  DeleteObject(back);
  DeleteObject(pen);
}

}  // namespace

void DirectoryList::Draw(const DRAWITEMSTRUCT& item) const {
  // An empty list still gets a draw call, with itemID -1, to show focus; only the focus rectangle
  // is drawn then.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= items_.size()) {
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
    return;
  }
  const DirectoryItem& entry = items_[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int indent = MulDiv(7, dpi_, 96);
  // Each level indents 7 pixels at 96 DPI. The text starts 19 pixels after the folder's left edge.
  const int x = item.rcItem.left + MulDiv(2, dpi_, 96) + entry.level * indent;
  DrawFolder(item.hDC, x, item.rcItem, dpi_, entry.open);
  RECT text = item.rcItem;
  text.left = x + MulDiv(19, dpi_, 96);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextW(item.hDC, entry.name.c_str(), static_cast<int>(entry.name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

// --- File1 ------------------------------------------------------------------------------------

void FileList::Attach(HWND list) { list_ = list; }

void FileList::Set(const std::wstring& path) {
  const std::wstring full = FullDirectoryPath(path);
  // As in Dir1, a path equal to the shown one, ignoring case, is skipped.
  if (!path_.empty() && SamePath(full, path_)) return;
  // Ordinary, read-only and archive-marked files; hidden and system files stay out.
  auto names = ListDirectory(full, false, [](const WIN32_FIND_DATAW& entry) {
    constexpr DWORD kLeftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (entry.dwFileAttributes & kLeftOut) == 0 && MatchesDxfPattern(entry.cFileName);
  });
  // Names are sorted here because FillList adds them in the order given.
  SortNames(names);
  path_ = full;
  FillList(list_, names);
}

std::optional<std::wstring> FileList::SelectedName() const {
  const int index = ListBox_GetCurSel(list_);
  // No selection gives nullopt.
  if (index < 0) return std::nullopt;
  const int length = ListBox_GetTextLen(list_, index);
  if (length < 0) return std::nullopt;
  // The buffer has room for the terminator. It is then cut to the count ListBox_GetText returns,
  // which excludes the terminator.
  std::wstring name(static_cast<std::size_t>(length) + 1, L'\0');
  name.resize(static_cast<std::size_t>(ListBox_GetText(list_, index, name.data())));
  return name;
}

}  // namespace plenvo::win32
