/*
 * Path and list-building helpers for the drive, directory and file lists: path normalizing,
 * building the directory tree's items, case-blind sorting, and turning the drive bit mask into
 * letters. DirectoryItems expects a path in NormalizeDirectory's form and uses RootLength to split
 * off the root. CurrentDirectoryIndex then finds the path itself among the items DirectoryItems
 * returns.
 */
#include "platform/win32/list_items.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32_base/wide_text.h"
#include "text/file_paths.h"

namespace plenvo::win32 {
namespace {

// The length of the path's root: "C:\" is 3, "\\server\share\" the server and share with
// their backslashes; 0 when the path has neither.
std::size_t RootLength(std::wstring_view path) {
  // "C:\..." gives 3. A bare "C:" or "C:dir" gives 2, which leaves a drive-relative remainder.
  if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
  if (path.rfind(L"\\\\", 0) == 0) {
    const auto server = path.find(L'\\', 2);
    // "\\server" with no share yet: the whole string counts as the root.
    if (server == std::wstring_view::npos) return path.size();
    const auto share = path.find(L'\\', server + 1);
    // For "\\srv\share\x" the server's backslash is at 5 and the share's at 11, so the root is the
    // first 12 characters, "\\srv\share\".
    return share == std::wstring_view::npos ? path.size() : share + 1;
  }
  return 0;
}

}  // namespace

std::wstring NormalizeDirectory(std::wstring path) {
  // Only a lower-case letter before a colon is raised; anything else passes unchanged.
  if (path.size() >= 2 && path[1] == L':' && path[0] >= L'a' && path[0] <= L'z') {
    path[0] = static_cast<wchar_t>(path[0] - L'a' + L'A');
  }
  // A bare "C:" becomes "C:\" before trimming, so it stays a root rather than a drive-relative
  // path.
  if (path.size() == 2 && path[1] == L':') path += L'\\';
  const std::size_t root = RootLength(path);
  while (path.size() > root && path.size() > 1 && path.back() == L'\\') path.pop_back();
  return path;
}

bool SamePath(std::wstring_view a, std::wstring_view b) { return EqualIgnoringCase(a, b); }

bool MatchesDxfPattern(std::wstring_view name) { return HasDxfExtension(name); }

void SortNames(std::vector<std::wstring>& names) {
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    // CompareStringEx returns 0 on failure. Only a definite unequal answer decides the order here.
    const int order = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, a.c_str(),
                                      static_cast<int>(a.size()), b.c_str(),
                                      static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (order != CSTR_EQUAL && order != 0) return order == CSTR_LESS_THAN;
    return a < b;  // the same without regard to case: keep a stable, total order
  });
}

std::vector<wchar_t> DriveLetters(unsigned long mask, wchar_t current) {
  // The current letter is forced into the mask; a value outside A–Z, such as 0, adds nothing. For
  // example, a mask with only bit 2 (C) and current 'D' yields {C, D}.
  if (current >= L'A' && current <= L'Z') mask |= 1ul << (current - L'A');
  std::vector<wchar_t> letters;
  // Only the low 26 bits are read.
  for (int i = 0; i < 26; ++i) {
    if ((mask & (1ul << i)) != 0) letters.push_back(static_cast<wchar_t>(L'A' + i));
  }
  return letters;
}

std::vector<DirectoryItem> DirectoryItems(const std::wstring& path,
                                          std::vector<std::wstring> subdirectories) {
  std::vector<DirectoryItem> items;
  const std::size_t rootLength = RootLength(path);
  std::wstring ancestor = path.substr(0, rootLength);
  int level = 0;
  // The root, such as "C:\", is the first item at level 0. A path without a root adds no root
  // item.
  if (!ancestor.empty()) items.push_back({ancestor, ancestor, level++, true});
  // Walks the components after the root and joins each onto ancestor, so every item's path is the
  // full path up to it. "C:\a\b" yields "C:\" at 0, "a" (C:\a) at 1 and "b" (C:\a\b) at 2; its
  // subdirectories then go at level 3.
  for (std::size_t start = rootLength; start < path.size();) {
    auto end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    // Empty components from doubled backslashes are skipped.
    if (end > start) {
      const std::wstring name = path.substr(start, end - start);
      // A separator is added unless the ancestor already ends in one, as a root "C:\" does.
      if (!ancestor.empty() && ancestor.back() != L'\\') ancestor += L'\\';
      ancestor += name;
      items.push_back({name, ancestor, level++, true});
    }
    start = end + 1;
  }
  SortNames(subdirectories);
  // Subdirectories share the level after the last open item. Their paths join onto the path with
  // exactly one backslash.
  const std::wstring prefix = path.empty() || path.back() == L'\\' ? path : path + L'\\';
  for (auto& name : subdirectories) {
    std::wstring full = prefix + name;
    items.push_back({std::move(name), std::move(full), level, false});
  }
  return items;
}

std::size_t CurrentDirectoryIndex(const std::vector<DirectoryItem>& items) {
  std::size_t index = 0;
  // The open items form a leading run, and the last of them is the path itself. With no items, or
  // none open, the index is 0.
  for (std::size_t i = 0; i < items.size() && items[i].open; ++i) index = i;
  return index;
}

}  // namespace plenvo::win32
