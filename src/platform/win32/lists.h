#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/list_items.h"

namespace plenvo::win32 {

// The three lists of the window, over native controls, behaving as the platform's classic
// drive, directory and file lists: a change of value, by the user or the program, raises the
// list's change handler at once; setting the value a list already has does nothing; a set
// that fails (WindowServiceError) leaves the list as it was.

// Drive1: a drop-down list of the logical drives. Its value is the drive, "C:".
class DriveList {
 public:
  void Attach(HWND combo, std::function<void()> changed);
  // Fills the list and shows the drive of path; raises nothing.
  void Initialize(const std::wstring& path);
  // Reads the drives again (one may have come or gone), keeping the one shown.
  void Refresh();

  const std::wstring& drive() const { return drive_; }
  // Takes the drive of any path ("C:\Tools" gives C:).
  void Set(const std::wstring& path);
  // The user picked an item.
  void OnSelectionChange();

 private:
  void Select();

  HWND combo_ = nullptr;
  std::function<void()> changed_;
  std::vector<wchar_t> letters_;
  std::wstring drive_;
};

// Dir1: the path's ancestors and the path as open folders, its subdirectories below them; a
// double-click opens the item. Set from a drive ("C:") it shows that drive's current
// directory.
class DirectoryList {
 public:
  void Attach(HWND list, std::function<void()> changed);
  void Initialize(const std::wstring& path);

  const std::wstring& path() const { return path_; }
  void Set(const std::wstring& path);
  void OnDoubleClick();

  // Owner drawing: the item height for the font, and one item.
  void SetFont(HFONT font, int dpi);
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  bool Show(const std::wstring& path);  // false when it already shows it

  HWND list_ = nullptr;
  std::function<void()> changed_;
  std::wstring path_;
  std::vector<DirectoryItem> items_;
  int dpi_ = 96;
};

// File1: the names of the ordinary files in its directory that match "*.DXF".
class FileList {
 public:
  void Attach(HWND list);

  const std::wstring& path() const { return path_; }
  // Lists the directory; the selection is cleared. Raises nothing.
  void Set(const std::wstring& path);
  std::optional<std::wstring> SelectedName() const;

 private:
  HWND list_ = nullptr;
  std::wstring path_;
};

// The full, normalised path of a directory text ("C:" gives the drive's current directory).
// Throws WindowServiceError.
std::wstring FullDirectoryPath(const std::wstring& path);

}  // namespace plenvo::win32
