#include "text/file_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace plenvo {
namespace {

struct JoinCase {
  PathStyle style;
  std::string directory;
  std::string name;
  std::string joined;
};

TEST(FilePathsTest, JoinDirectoryAndName) {
  const JoinCase cases[] = {
      // A drive root keeps its single backslash.
      {PathStyle::Windows, "C:\\", "A.DXF", "C:\\A.DXF"},
      {PathStyle::Windows, "D:\\", "PLENVO.INI", "D:\\PLENVO.INI"},
      {PathStyle::Windows, "C:\\Tools", "x", "C:\\Tools\\x"},
      {PathStyle::Windows, "C:\\Tools\\Sub", "plenvo.ini", "C:\\Tools\\Sub\\plenvo.ini"},
      // A forward slash is no separator on Windows and is kept as text.
      {PathStyle::Windows, "C:/Tools", "x", "C:/Tools\\x"},
      {PathStyle::Posix, "/", "a", "/a"},
      {PathStyle::Posix, "dir", "a", "dir/a"},
      {PathStyle::Posix, "/home/user/", "a", "/home/user/a"},
      {PathStyle::Posix, "/opt/plenvo", "plenvo.ini", "/opt/plenvo/plenvo.ini"},
  };
  for (const JoinCase& row : cases) {
    SCOPED_TRACE(row.directory + " + " + row.name);
    EXPECT_EQ(JoinDirectoryAndName(row.directory, row.name, row.style), row.joined);
  }
}

TEST(FilePathsTest, JoinsWideStrings) {
  // Windows paths are wide; the same rule must hold for them.
  EXPECT_EQ(JoinDirectoryAndName(std::wstring(L"C:\\"), std::wstring(L"A.DXF"), PathStyle::Windows),
            L"C:\\A.DXF");
  EXPECT_EQ(
      JoinDirectoryAndName(std::wstring(L"C:\\Tools"), std::wstring(L"x"), PathStyle::Windows),
      L"C:\\Tools\\x");
}

}  // namespace
}  // namespace plenvo
