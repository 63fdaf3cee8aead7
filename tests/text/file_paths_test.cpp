#include "text/file_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace plenvo {
namespace {

// Windows paths are wide text; the names below hold 表 and ソ, whose CP932 trail byte is a
// backslash, so a rule applied to bytes would cut them.
TEST(FilePathJoining, JoinsWindowsDirectoriesAndNames) {
  const struct {
    std::wstring directory;
    std::wstring name;
    std::wstring joined;
  } cases[] = {
      // A drive root keeps its single backslash.
      {L"C:\\", L"A.DXF", L"C:\\A.DXF"},
      {L"D:\\", L"PLENVO.INI", L"D:\\PLENVO.INI"},
      {L"C:\\", L"配線表.DXF", L"C:\\配線表.DXF"},
      // Nested folders.
      {L"C:\\Tools", L"x", L"C:\\Tools\\x"},
      {L"C:\\Tools\\Sub", L"plenvo.ini", L"C:\\Tools\\Sub\\plenvo.ini"},
      {L"C:\\図面ソフト\\配線表", L"不良表.DXF", L"C:\\図面ソフト\\配線表\\不良表.DXF"},
      // A share's root, as the directory list shows it, and folders on the share.
      {L"\\\\server\\share\\", L"A.DXF", L"\\\\server\\share\\A.DXF"},
      {L"\\\\server\\share", L"A.DXF", L"\\\\server\\share\\A.DXF"},
      {L"\\\\サーバ\\図面ソフト\\", L"配線表.DXF", L"\\\\サーバ\\図面ソフト\\配線表.DXF"},
      {L"\\\\server\\share\\図面\\表", L"TmpFile.qvd", L"\\\\server\\share\\図面\\表\\TmpFile.qvd"},
      // A forward slash is no separator on Windows and is kept as text.
      {L"C:/Tools", L"x", L"C:/Tools\\x"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.directory + L" + " + row.name));
    EXPECT_EQ(JoinDirectoryAndName(row.directory, row.name, PathStyle::Windows), row.joined);
  }
}

TEST(FilePathJoining, JoinsPosixDirectoriesAndNames) {
  const struct {
    std::string directory;
    std::string name;
    std::string joined;
  } cases[] = {
      {"/", "a", "/a"},
      {"dir", "a", "dir/a"},
      {"/home/user/", "a", "/home/user/a"},
      {"/opt/plenvo", "plenvo.ini", "/opt/plenvo/plenvo.ini"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.directory + " + " + row.name);
    EXPECT_EQ(JoinDirectoryAndName(row.directory, row.name, PathStyle::Posix), row.joined);
  }
}

}  // namespace
}  // namespace plenvo
