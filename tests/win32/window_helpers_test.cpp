// The window services' pieces that need no window: text, the bar's positions, the choice of
// the target window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/help_file.h"
#include "platform/win32/progress_position.h"
#include "platform/win32/target_window.h"
#include "platform/win32_base/wide_text.h"

namespace plenvo::win32 {
namespace {

// Latin letters are upper-cased, full-width ones included, and kana and kanji stay as they are;
// empty text stays empty.
TEST(UpperCaseWide, LettersOnlyAndJapaneseUntouched) {
  const struct {
    std::wstring in;
    std::wstring out;
  } cases[] = {
      {L"c:\\tools\\a.dxf", L"C:\\TOOLS\\A.DXF"},
      // In CP932 ソ and ヂ end in the bytes 5C and 61; as wide text they are letters apart.
      {L"c:\\ソフト\\ヂa.dxf", L"C:\\ソフト\\ヂA.DXF"},
      {L"d:\\図面\\ｃａｄ.dxf", L"D:\\図面\\ＣＡＤ.DXF"},
      {L"", L""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(WideToUtf8(row.in));
    EXPECT_EQ(UpperCaseWide(row.in), row.out);
  }
}

TEST(Utf8Wide, RoundTrip) {
  // The text mixes CR LF, kana, kanji, full-width letters and a full-width space, and it must
  // survive the round trip byte for byte.
  const std::string text = "\r\nデータをクリップボードに転送完\r\nＱｖ　ＣＡＤに貼り付けて下さい";
  EXPECT_EQ(Utf8ToWide(text),
            L"\r\nデータをクリップボードに転送完\r\nＱｖ　ＣＡＤに貼り付けて下さい");
  EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  EXPECT_EQ(Utf8ToWide(""), L"");
}

// The help path has the form file.hlp>help. If the .hlp file exists, the whole help path is used
// as WinHelp. Otherwise the .html page of the same name in the same directory is used if present,
// and it is named as Missing when absent. The last row shows that a file literally named with
// >help does not count as the .hlp file.
TEST(ChooseHelp, OldHelpFileWhereItExistsElseThePageBesideTheProgram) {
  using Kind = HelpChoice::Kind;
  const struct {
    std::wstring helpPath;
    std::vector<std::wstring> files;  // what exists
    Kind kind;
    std::wstring path;
  } cases[] = {
      {L"C:\\Plenvo\\plenvo.hlp>help",
       {L"C:\\Plenvo\\plenvo.hlp", L"C:\\Plenvo\\plenvo.html"},
       Kind::WinHelp,
       L"C:\\Plenvo\\plenvo.hlp>help"},
      {L"C:\\Plenvo\\plenvo.hlp>help",
       {L"C:\\Plenvo\\plenvo.html"},
       Kind::Page,
       L"C:\\Plenvo\\plenvo.html"},
      // A drive root and a share's root, as the help path is composed for them.
      {L"C:\\plenvo.hlp>help", {L"C:\\plenvo.html"}, Kind::Page, L"C:\\plenvo.html"},
      {L"\\\\server\\share\\plenvo.hlp>help",
       {L"\\\\server\\share\\plenvo.html"},
       Kind::Page,
       L"\\\\server\\share\\plenvo.html"},
      {L"C:\\図面ソフト\\plenvo.hlp>help",
       {L"C:\\図面ソフト\\plenvo.html"},
       Kind::Page,
       L"C:\\図面ソフト\\plenvo.html"},
      // Neither: the page is named in the message.
      {L"C:\\Plenvo\\plenvo.hlp>help", {}, Kind::Missing, L"C:\\Plenvo\\plenvo.html"},
      {L"C:\\Plenvo\\plenvo.hlp>help",
       {L"C:\\Plenvo\\plenvo.hlp>help"},
       Kind::Missing,
       L"C:\\Plenvo\\plenvo.html"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(WideToUtf8(row.helpPath));
    // exists stands in for the file system and is true only for paths listed in the row, matched
    // exactly.
    const auto exists = [&](const std::wstring& path) {
      for (const auto& file : row.files) {
        if (file == path) return true;
      }
      return false;
    };
    const HelpChoice choice = ChooseHelp(row.helpPath, exists);
    EXPECT_EQ(choice.kind, row.kind);
    // The paths are compared as UTF-8 so a mismatch prints readably.
    EXPECT_EQ(WideToUtf8(choice.path), WideToUtf8(row.path));
  }
}

// The position is the value's share of the range times steps, rounded down and held within
// 0..steps. For example, 1/3 × 266 = 88.67 gives 88. Empty or reversed ranges give 0. In the last
// row the float max rounds to 2^31, so the ratio is just under 1 and 266 × 0.99999994 gives 265.
TEST(ProgressPosition, MapsTheRangeOntoTheBarsWidth) {
  const struct {
    float min, max, value;
    int steps;
    int position;
  } cases[] = {
      {0, 100, 0, 200, 0},
      {0, 100, 50, 200, 100},
      {0, 100, 100, 200, 200},
      {0, 3, 1, 266, 88},
      {0, 3, 2, 266, 177},
      {0, 0, 0, 266, 0},  // empty range
      {0, 10, 11, 266, 266},
      {0, 10, -1, 266, 0},
      {5, 1, 3, 266, 0},  // reversed
      {0, 2147483647.0f, 2147483520.0f, 266, 265},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.min) + " " + std::to_string(row.max) + " " +
                 std::to_string(row.value));
    EXPECT_EQ(ProgressPosition(row.min, row.max, row.value, row.steps), row.position);
  }
}

// From 0 up to a million the position never falls and takes every value 0..266 once, so a caller
// that sends only changes sends 267 positions and ends on the full bar.
TEST(ProgressPosition, AMillionRecordsMoveTheBarOnlyWidthTimes) {
  const int lines = 1000000;
  const int steps = 266;
  int sent = 0;
  int last = -1;
  for (int line = 0; line <= lines; ++line) {
    const int position =
        ProgressPosition(0.0f, static_cast<float>(lines), static_cast<float>(line), steps);
    ASSERT_GE(position, last);
    if (position != last) ++sent;
    last = position;
  }
  EXPECT_EQ(sent, steps + 1);
  EXPECT_EQ(last, steps);
}

// The index of a case-insensitive exact match wins even over an earlier prefix match, and
// otherwise the first title starting with the wanted text is chosen. The trailing space is part of
// what must match, and no match gives nullopt.
TEST(ChooseTargetTitle, ExactTitleFirstThenPrefix) {
  const std::wstring wanted = L"Qv CAD ";
  const struct {
    const char* name;
    std::vector<std::wstring> titles;
    std::optional<std::size_t> chosen;
  } cases[] = {
      {"exact beats an earlier prefix", {L"Qv CAD drawing1", L"Qv CAD "}, 1},
      {"prefix", {L"Plenvo Ver100", L"Qv CAD drawing1"}, 1},
      {"case is ignored", {L"QV CAD DRAWING1"}, 0},
      {"the trailing space counts", {L"Qv CAD", L"Qv CADdy"}, std::nullopt},
      {"the title must start with it", {L"My Qv CAD drawing"}, std::nullopt},
      {"no windows", {}, std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ChooseTargetTitle(row.titles, wanted), row.chosen);
  }
}

}  // namespace
}  // namespace plenvo::win32
