// The Win32 window services on real controls and the real clipboard. The tests that need a
// window system skip themselves where there is none (Wine with no display).

#include "platform/win32/win32_services.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "support/cp932.h"
#include "text/record_text_decoder.h"

namespace plenvo::win32 {
namespace {

using plenvo::testing::Cp932;

class DesktopServices : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&classes);
    controls_.form = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                     nullptr, nullptr);
    if (controls_.form == nullptr) GTEST_SKIP() << "no window system here (run under a display)";
    controls_.progressBar1 = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 200, 10,
                                             controls_.form, nullptr, nullptr, nullptr);
    ASSERT_NE(controls_.progressBar1, nullptr);
  }
  void TearDown() override {
    if (controls_.form != nullptr) DestroyWindow(controls_.form);
  }

  FormControls controls_;
  DriveList drive1_;
  DirectoryList dir1_;
  FileList file1_;
};

int positionsSent = 0;

LRESULT CALLBACK CountPositions(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
  if (message == PBM_SETPOS) ++positionsSent;
  return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(DesktopServices, ProgressBarIsSentANewPositionOnlyWhenItWouldDrawDifferentlyAndNotTooOften) {
  // A million values over a bar of 100 steps; the clock says how long the run takes.
  const struct {
    const char* name;
    int valuesPerMs;
    int fewest, most;  // positions sent, the first 0 included
  } cases[] = {
      {"slow run: every new position is shown", 1, 101, 101},
      // 1,000 ms in all, a new position every 10 ms: one every 50 ms, and the full bar.
      {"fast run: at most one position every 50 ms", 1000, 20, 22},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Win32Services services(controls_, drive1_, dir1_, file1_);
    std::uint64_t calls = 0;
    services.SetProgressClock([&] { return calls / static_cast<std::uint64_t>(row.valuesPerMs); });
    positionsSent = 0;
    SetWindowSubclass(controls_.progressBar1, CountPositions, 1, 0);
    services.SetProgressSteps(100);  // the initial 0
    services.SetProgressMin(0.0f);
    const int lines = 1000000;
    services.SetProgressMax(static_cast<float>(lines));
    for (int line = 1; line <= lines; ++line) {
      ++calls;
      services.SetProgressValue(static_cast<float>(line));
    }
    EXPECT_GE(positionsSent, row.fewest);
    EXPECT_LE(positionsSent, row.most);
    EXPECT_EQ(SendMessageW(controls_.progressBar1, PBM_GETPOS, 0, 0), 100) << "the full bar";

    services.SetProgressValue(0.0f);  // the hand-off's reset, at once
    EXPECT_EQ(SendMessageW(controls_.progressBar1, PBM_GETPOS, 0, 0), 0);
    RemoveWindowSubclass(controls_.progressBar1, CountPositions, 1);
  }
}

std::wstring ClipboardText() {
  if (!OpenClipboard(nullptr)) return L"<busy>";
  std::wstring text = L"<none>";
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data)); wide != nullptr) {
      text = wide;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// The size of the clipboard's CF_UNICODETEXT block in bytes; 0 when there is none.
SIZE_T ClipboardBlockSize() {
  if (!OpenClipboard(nullptr)) return 0;
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const SIZE_T size = data != nullptr ? GlobalSize(data) : 0;
  CloseClipboard();
  return size;
}

TEST_F(DesktopServices, ClipboardGetsTheTextWrittenIntoItsBlock) {
  Win32Services services(controls_, drive1_, dir1_, file1_);
  const CodePage page = Cp932();
  // 実線 in CP932: 8E C0 90 FC; room reserved for a text of as many units as bytes, and the
  // block cut to the text afterwards.
  services.PutClipboardText([&](Utf16Output& text) {
    const std::string records = "Line 1 2 3 4\r\nText 1 2 \"\x8E\xC0\x90\xFC\"\r\n";
    text.Reserve(records.size());
    RecordTextDecoder decoder(page, text);
    decoder.Feed(records);
    decoder.Finish();
  });
  const std::wstring expected = L"Line 1 2 3 4\r\nText 1 2 \"実線\"\r\n";
  EXPECT_EQ(ClipboardText(), expected);
  EXPECT_EQ(ClipboardBlockSize(), (expected.size() + 1) * sizeof(wchar_t));

  // No room reserved, asked for a little at a time: the block grows.
  std::wstring many;
  services.PutClipboardText([&](Utf16Output& text) {
    for (int i = 0; i < 100000; ++i) {
      const char16_t unit = static_cast<char16_t>(u'A' + i % 26);
      *text.Room(1) = unit;
      text.Commit(1);
      many.push_back(static_cast<wchar_t>(unit));
    }
  });
  EXPECT_EQ(ClipboardText(), many);

  services.PutClipboardText([](Utf16Output&) {});
  EXPECT_EQ(ClipboardText(), L"") << "no records: the empty text";

  // A text that cannot be made leaves the clipboard as it was.
  services.PutClipboardText([](Utf16Output& text) {
    *text.Room(1) = u'x';
    text.Commit(1);
  });
  EXPECT_THROW(services.PutClipboardText([](Utf16Output& text) {
    text.Reserve(1000);
    throw std::runtime_error("the record file cannot be read");
  }),
               std::runtime_error);
  EXPECT_EQ(ClipboardText(), L"x");

  services.ClearClipboard();
  EXPECT_EQ(ClipboardText(), L"<none>");
}

std::string ClipboardAnsiBytes() {
  if (!OpenClipboard(nullptr)) return "<busy>";
  std::string bytes = "<none>";
  if (const HANDLE data = GetClipboardData(CF_TEXT); data != nullptr) {
    if (const auto* text = static_cast<const char*>(GlobalLock(data)); text != nullptr) {
      bytes = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

TEST_F(DesktopServices, AnsiTextGoesAsItsBytesAndUnicodeReadersGetItDecoded) {
  if (GetACP() != 932) GTEST_SKIP() << "needs a system whose ANSI code page is 932";
  Win32Services services(controls_, drive1_, dir1_, file1_);
  const CodePage system = CodePage::Default();
  // 実線 and a half-width katakana in CP932.
  const std::string records = "Line 1 2 3 4\r\nText 1 2 \"\x8E\xC0\x90\xFC\" \xB1\r\n";
  const auto write = [&](ByteOutput& bytes) {
    char* room = bytes.Room(records.size());
    std::copy(records.begin(), records.end(), room);
    bytes.Commit(records.size());
    return true;
  };
  EXPECT_TRUE(services.PutClipboardAnsiText(system, write));
  EXPECT_EQ(ClipboardAnsiBytes(), records);
  EXPECT_EQ(ClipboardText(), L"Line 1 2 3 4\r\nText 1 2 \"実線\" \xFF71\r\n");

  // Bytes that are not the text wanted, or a code page the system does not read plain text
  // in: nothing is put, and the clipboard keeps what it held.
  services.PutClipboardText([](Utf16Output& text) {
    *text.Room(1) = u'x';
    text.Commit(1);
  });
  EXPECT_FALSE(services.PutClipboardAnsiText(system, [](ByteOutput& bytes) {
    *bytes.Room(1) = 'y';
    bytes.Commit(1);
    return false;
  }));
  bool asked = false;
  EXPECT_FALSE(services.PutClipboardAnsiText(*CodePage::Named("UTF-8"), [&](ByteOutput&) {
    asked = true;
    return true;
  }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(ClipboardText(), L"x");
}

TEST_F(DesktopServices, ActivatingAWindowThatIsNotThereFails) {
  Win32Services services(controls_, drive1_, dir1_, file1_);
  EXPECT_THROW(services.ActivateWindow("Plenvo test: no window has this title "),
               WindowServiceError);
}

TEST(SingleInstance, ASecondInstanceSeesTheFirst) {
  FormControls none;
  DriveList drive1;
  DirectoryList dir1;
  FileList file1;
  Win32Services first(none, drive1, dir1, file1);
  first.PreviousInstance();  // true only when a plenvo.exe runs in this session
  Win32Services second(none, drive1, dir1, file1);
  EXPECT_TRUE(second.PreviousInstance());
}

}  // namespace
}  // namespace plenvo::win32
