// The drive, directory and file lists over real list controls and a real directory tree.
// They need a window system: without one (Wine with no display) the tests are skipped.

#include "platform/win32/lists.h"

#include <gtest/gtest.h>
#include <windowsx.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/window_services.h"
#include "support/temp_directory.h"

namespace plenvo::win32 {
namespace {

namespace fs = std::filesystem;

// The buffer holds the text's length plus one for the terminator, then shrinks to the count
// ListBox_GetText reports, so no trailing null is kept.
std::vector<std::wstring> Items(HWND list) {
  std::vector<std::wstring> items;
  const int count = ListBox_GetCount(list);
  for (int i = 0; i < count; ++i) {
    std::wstring text(static_cast<std::size_t>(ListBox_GetTextLen(list, i)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(ListBox_GetText(list, i, text.data())));
    items.push_back(text);
  }
  return items;
}

class PathLists : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr,
                              nullptr, nullptr);
    // Skipping in SetUp skips the test body, but TearDown still runs, which is why it checks
    // parent_ for null.
    if (parent_ == nullptr) GTEST_SKIP() << "no window system here (run under a display)";
    list_ = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_HASSTRINGS | LBS_NOTIFY, 0, 0, 300,
                            300, parent_, nullptr, nullptr, nullptr);
    combo_ = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 300, 300,
                             parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(combo_, nullptr);

    // directory_ is declared before root_ and so is already constructed when its path is read
    // here.
    root_ = directory_.path();
    fs::create_directories(root_ / "sub");
    fs::create_directories(root_ / L"図面");
    fs::create_directories(root_ / "hidden-dir");
    // The hidden directory must not appear in the directory list, as the last three items checked
    // below show.
    SetFileAttributesW((root_ / "hidden-dir").c_str(), FILE_ATTRIBUTE_HIDDEN);
    for (const wchar_t* name : {L"a.dxf", L"B.DXF", L"図面.Dxf", L"c.txt", L"d.dxf2", L"h.dxf"}) {
      testing::WriteFileBytes(root_ / name, "0\nEOF\n");
    }
    SetFileAttributesW((root_ / "h.dxf").c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  // Destroying the parent also destroys the list and combo box created as its children.
  void TearDown() override {
    if (parent_ != nullptr) DestroyWindow(parent_);
  }

  testing::TempDirectory directory_{"plenvo-lists"};
  fs::path root_;
  HWND parent_ = nullptr;
  HWND list_ = nullptr;
  HWND combo_ = nullptr;
};

TEST_F(PathLists, FileListShowsDxfFilesAndKeepsItsSelectionWhenSetToTheSamePath) {
  FileList files;
  files.Attach(list_);
  files.Set(root_.native());
  // c.txt, d.dxf2 and the hidden h.dxf are left out, and a comes before B, so the names are not
  // ordered by code unit.
  EXPECT_EQ(Items(list_), (std::vector<std::wstring>{L"a.dxf", L"B.DXF", L"図面.Dxf"}));
  EXPECT_FALSE(files.SelectedName().has_value());

  // The selection is made straight on the control, so only an unreloaded list can still report it
  // afterwards.
  ListBox_SetCurSel(list_, 1);
  // The same directory, spelt otherwise: nothing is read again.
  files.Set(root_.native() + L"\\.\\");
  EXPECT_EQ(files.SelectedName(), L"B.DXF");

  files.Set((root_ / "sub").native());
  // A different directory reloads the list: sub holds no files, and the earlier selection is gone.
  EXPECT_TRUE(Items(list_).empty());
  EXPECT_FALSE(files.SelectedName().has_value());
  // A missing directory throws WindowServiceError and leaves the previous path in place.
  EXPECT_THROW(files.Set((root_ / "gone").native()), WindowServiceError);
  EXPECT_EQ(files.path(), (root_ / "sub").native()) << "a failed set leaves the list";
}

TEST_F(PathLists, DirectoryListRaisesItsChangeOnlyWhenThePathChanges) {
  int changes = 0;
  DirectoryList directories;
  // The callback counts change notifications, which the test expects only when the listed path
  // really changes.
  directories.Attach(list_, [&] { ++changes; });
  directories.Initialize(root_.native());
  EXPECT_EQ(changes, 0) << "the start-up raises nothing";

  const auto items = Items(list_);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items.front().substr(1), L":\\") << "the drive root comes first";
  // The root has only two visible subdirectories, so the list ends with the root's own name, then
  // sub and 図面, with the hidden directory missing.
  EXPECT_EQ(std::vector<std::wstring>(items.end() - 3, items.end()),
            (std::vector<std::wstring>{root_.filename().native(), L"sub", L"図面"}));
  EXPECT_EQ(ListBox_GetCurSel(list_), static_cast<int>(items.size()) - 3)
      << "the path itself is selected";

  // A trailing backslash names the same directory, so no change is raised.
  directories.Set(root_.native() + L"\\");
  EXPECT_EQ(changes, 0);
  directories.Set((root_ / L"図面").native());
  EXPECT_EQ(changes, 1);
  // 図面 has no subdirectories, so it is now the last item.
  EXPECT_EQ(Items(list_).back(), L"図面");
  EXPECT_THROW(directories.Set((root_ / "gone").native()), WindowServiceError);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(directories.path(), (root_ / L"図面").native());
}

TEST_F(PathLists, DriveListTakesTheDriveOfAPath) {
  int changes = 0;
  DriveList drives;
  drives.Attach(combo_, [&] { ++changes; });
  const std::wstring root = root_.native();
  drives.Initialize(root);
  // The temporary directory is taken to be on a drive-letter path, whose first two characters,
  // such as X:, name the drive.
  const std::wstring drive = root.substr(0, 2);
  EXPECT_EQ(drives.drive(), drive);
  EXPECT_GT(ComboBox_GetCount(combo_), 0);

  // Only the drive letter's case and the rest of the path differ, so the drive is the same and
  // nothing is raised.
  std::wstring lower = root;
  lower[0] = static_cast<wchar_t>(towlower(lower[0]));
  drives.Set(lower + L"\\elsewhere");
  EXPECT_EQ(changes, 0) << "the same drive, in another case";

  wchar_t unused = 0;
  const DWORD mask = GetLogicalDrives();
  // The search runs from Z down for a letter absent from the system's mask, and the test cannot
  // continue without one.
  for (int i = 25; i >= 0 && unused == 0; --i) {
    if ((mask & (1u << i)) == 0) unused = static_cast<wchar_t>(L'A' + i);
  }
  ASSERT_NE(unused, 0);
  // Neither a letter with no drive nor a share path is accepted, and each failure keeps the old
  // drive and raises nothing.
  EXPECT_THROW(drives.Set(std::wstring{unused, L':'}), WindowServiceError);
  EXPECT_THROW(drives.Set(L"\\\\server\\share"), WindowServiceError);
  EXPECT_EQ(drives.drive(), drive);
  EXPECT_EQ(changes, 0);

  // The first other existing drive is chosen. On a system with one drive the loop finds none and
  // checks nothing.
  for (int i = 0; i < 26; ++i) {
    const wchar_t letter = static_cast<wchar_t>(L'A' + i);
    if ((mask & (1u << i)) == 0 || letter == drive[0]) continue;
    drives.Set(std::wstring{letter, L':', L'\\'});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(drives.drive(), (std::wstring{letter, L':'}));
    break;
  }
}

}  // namespace
}  // namespace plenvo::win32
