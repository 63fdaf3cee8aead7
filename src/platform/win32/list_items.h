#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plenvo::win32 {

// One line of the directory list: a directory, its indentation level and whether it is drawn
// as an open folder (the path and its ancestors) or a closed one (a subdirectory).
struct DirectoryItem {
  std::wstring name;  // the text of the item: the directory's name, "C:\" for a drive root
  std::wstring path;  // what a double-click opens
  int level = 0;
  bool open = false;
};

// The directory list for a full path without a trailing backslash (except at a root, "C:\"):
// the root, each ancestor, the path itself, then the subdirectories, sorted without regard
// to case. The path itself is the item at index CurrentDirectoryIndex.
std::vector<DirectoryItem> DirectoryItems(const std::wstring& path,
                                          std::vector<std::wstring> subdirectories);
std::size_t CurrentDirectoryIndex(const std::vector<DirectoryItem>& items);

// A full path as the lists hold it: the drive letter upper-cased, no trailing backslash except
// at a root (C:\, \\server\share\).
std::wstring NormalizeDirectory(std::wstring path);

// Whether two paths name the same directory, compared as the file system does, ignoring case.
bool SamePath(std::wstring_view a, std::wstring_view b);

// The file list's pattern "*.DXF", without regard to case: the name ends in .dxf. The pattern
// is matched here, not by the system, whose short-name matching would also list ".dxf2".
bool MatchesDxfPattern(std::wstring_view name);

// Sorts names as the lists show them, without regard to case.
void SortNames(std::vector<std::wstring>& names);

// The drive list's letters, A to Z, from the system's bit mask of logical drives (bit 0 is A).
// The drive the list stands on (an upper-case letter, or 0 for none) is always among them: it
// holds the current directory, even where the system's answer misses it.
std::vector<wchar_t> DriveLetters(unsigned long mask, wchar_t current);

}  // namespace plenvo::win32
