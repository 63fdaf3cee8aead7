// What the directory and file lists show, from the paths they are given.

#include "platform/win32/list_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32_base/wide_text.h"

namespace plenvo::win32 {
namespace {

// Shown keeps only the visible parts of a DirectoryItem (name, level, open), and its defaulted ==
// compares them member by member, so the tables below can leave out each item's path.
struct Shown {
  std::wstring name;
  int level;
  bool open;
  bool operator==(const Shown&) const = default;
};

// Names copies each item's name, level and open flag in the same order and drops the path, so
// whole lists can be compared with one EXPECT_EQ.
std::vector<Shown> Names(const std::vector<DirectoryItem>& items) {
  std::vector<Shown> shown;
  for (const auto& item : items) shown.push_back({item.name, item.level, item.open});
  return shown;
}

TEST(DirectoryItems, AncestorsThePathAndItsSubdirectories) {
  const struct {
    std::wstring path;
    std::vector<std::wstring> subdirectories;
    std::vector<Shown> items;
    std::size_t current;
  } cases[] = {
      {L"C:\\",
       {L"Windows", L"data", L"Program Files"},
       {{L"C:\\", 0, true},
        {L"data", 1, false},
        {L"Program Files", 1, false},
        {L"Windows", 1, false}},
       0},
      {L"C:\\Users\\図面", {}, {{L"C:\\", 0, true}, {L"Users", 1, true}, {L"図面", 2, true}}, 2},
      {L"D:\\a\\b",
       {L"c"},
       {{L"D:\\", 0, true}, {L"a", 1, true}, {L"b", 2, true}, {L"c", 3, false}},
       2},
      {L"\\\\server\\share\\dxf", {}, {{L"\\\\server\\share\\", 0, true}, {L"dxf", 1, true}}, 1},
  };
  for (const auto& row : cases) {
    // The path is traced as UTF-8 so a failing row names itself, Japanese text included.
    SCOPED_TRACE(WideToUtf8(row.path));
    const auto items = DirectoryItems(row.path, row.subdirectories);
    EXPECT_EQ(Names(items), row.items);
    EXPECT_EQ(CurrentDirectoryIndex(items), row.current);
  }
}

TEST(DirectoryItems, EachItemOpensItsOwnPath) {
  // Below the root an item's path has no trailing backslash, while the root keeps one as C:\.
  const auto items = DirectoryItems(L"C:\\Users\\me", {L"dxf"});
  std::vector<std::wstring> paths;
  for (const auto& item : items) paths.push_back(item.path);
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"C:\\", L"C:\\Users", L"C:\\Users\\me",
                                              L"C:\\Users\\me\\dxf"}));
  // A subdirectory of a drive root is joined without doubling the root's backslash.
  EXPECT_EQ(DirectoryItems(L"C:\\", {L"dxf"}).back().path, L"C:\\dxf");
}

// A bare c: becomes the root C:\, and one or two trailing backslashes below the root are dropped.
// A share root keeps its trailing backslash.
TEST(NormalizeDirectory, DriveLetterUpperAndNoTrailingBackslashBelowTheRoot) {
  const struct {
    std::wstring in;
    std::wstring out;
  } cases[] = {
      {L"c:\\", L"C:\\"},
      {L"c:", L"C:\\"},
      {L"C:\\Tools\\", L"C:\\Tools"},
      {L"C:\\Tools\\\\", L"C:\\Tools"},
      {L"d:\\a\\図面", L"D:\\a\\図面"},
      {L"\\\\server\\share\\", L"\\\\server\\share\\"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(WideToUtf8(row.in));
    EXPECT_EQ(NormalizeDirectory(row.in), row.out);
  }
}

// A name is listed only if it ends in .dxf with ASCII letters in any case; .dxf alone counts, and
// full-width letters, longer extensions or a missing dot do not.
TEST(FilePattern, DxfWithoutRegardToCaseAndNothingElse) {
  const struct {
    std::wstring name;
    bool listed;
  } cases[] = {
      {L"A.DXF", true}, {L"a.dxf", true},     {L"図面.Dxf", true}, {L"x.y.dxf", true},
      {L".dxf", true},  {L"a.txt", false},    {L"a.dxf2", false},  {L"a.dx", false},
      {L"adxf", false}, {L"a.ｄｘｆ", false},  // full-width letters are other letters
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(WideToUtf8(row.name));
    EXPECT_EQ(MatchesDxfPattern(row.name), row.listed);
  }
}

// Bit i of the mask stands for the letter A plus i, and the drive in use is added when the mask
// lacks it. For example, 0b001 with C gives A from bit 0, then C, in letter order. An L'\0' drive
// adds nothing, and bits from 26 up are ignored.
TEST(DriveLetters, TheSystemsDrivesAndAlwaysTheOneInUse) {
  const struct {
    unsigned long mask;
    wchar_t current;
    std::wstring letters;
  } cases[] = {
      {0b101, L'C', L"AC"},   // A and C, standing on C
      {0b101, L'\0', L"AC"},  // standing on no drive (a network path)
      {0b001, L'C', L"AC"},   // the system's answer misses the drive in use
      {0, L'D', L"D"},        // no answer at all
      {0, L'\0', L""},        // nothing to show
      {(1ul << 26) - 1, L'Z', L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {1ul << 26, L'\0', L""},  // bits beyond Z name no drive
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(WideToUtf8(row.letters));
    const auto letters = DriveLetters(row.mask, row.current);
    // DriveLetters returns wide characters, turned into a string here to compare them in one step.
    EXPECT_EQ(std::wstring(letters.begin(), letters.end()), row.letters);
  }
}

TEST(SamePath, IgnoresCaseOnly) {
  EXPECT_TRUE(SamePath(L"C:\\Tools", L"c:\\TOOLS"));
  EXPECT_FALSE(SamePath(L"C:\\Tools", L"C:\\Tool"));
  // Kana that differ only by the voiced mark are different characters and stay unequal, whereas
  // ASCII case is ignored.
  EXPECT_FALSE(SamePath(L"C:\\ソ", L"C:\\ゾ"));
}

}  // namespace
}  // namespace plenvo::win32
