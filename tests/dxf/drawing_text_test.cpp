// Japanese in this file: CP932 bytes are escaped with the glyphs in a comment; UTF-8 source
// literals are only compared after decoding.
#include "dxf/drawing_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/code_page.h"

namespace plenvo {
namespace {

CodePage Page(const std::string& name) {
  const std::optional<CodePage> page = CodePage::Named(name);
  if (!page) throw std::runtime_error(name + " is not available");
  return *page;
}

CodePage Cp932() { return Page("CP932"); }

#ifdef _WIN32
constexpr const char* kUtf8PageName = "CP65001";
#else
constexpr const char* kUtf8PageName = "UTF-8";
#endif

struct TextCase {
  std::string raw;
  std::string expected;  // CP932 bytes
  std::int64_t replaced;
};

void ExpectTextValues(DrawingText& text, const std::vector<TextCase>& cases) {
  for (const TextCase& row : cases) {
    SCOPED_TRACE("raw: " + row.raw);
    const std::int64_t before = text.replacedCharacters();
    EXPECT_EQ(text.TextValue(row.raw), row.expected);
    EXPECT_EQ(text.replacedCharacters() - before, row.replaced);
  }
}

TEST(DrawingTextDecoding, TextEscapesAndPercentCodes) {
  DrawingText text("AC1021", "", Cp932());
  ExpectTextValues(text,
                   {
                       {"abc", "abc", 0},
                       {"\\U+5B9F\\U+7dda", "\x8E\xC0\x90\xFC", 0},  // 実線, hex in either case
                       {"x\\U+5B9", "x\\U+5B9", 0},                  // cut off: kept as text
                       {"\\U+5B9G", "\\U+5B9G", 0},
                       {"\\U+D83D\\U+DE00!", "?!", 1},  // a surrogate pair: an emoji CP932 lacks
                       {"\\U+D83D!", "?!", 1},          // a lone surrogate
                       {"\\U+0041\\U+000A", "A ", 0},   // a control character would break the line
                       {"\\M+18EC0", "\x8E\xC0", 0},    // 実 from CP932
                       {"\\M+2A4A4", "\x92\x86", 0},    // 中 from CP950
                       {"\\M+3B0A1", "?", 1},  // a Hangul syllable from CP949: CP932 lacks it
                       {"\\M+48861", "?", 1},  // the same from CP1361
                       {"\\M+5D6D0", "\x92\x86", 0},   // 中 from CP936
                       {"\\M+6D6D0", "\\M+6D6D0", 0},  // no sixth code page
                       {"\\M+1D6D", "\\M+1D6D", 0},
                       {"%%d%%D", "\x81\x8B\x81\x8B", 0},  // °°
                       {"%%p5",
                        "\x81\x7D"
                        "5",
                        0},  // ±5
                       {"%%c50 %%C",
                        "\x83\xD3"
                        "50 \x83\xD3",
                        0},  // the diameter sign: φ
                       {"50%%%", "50%", 0},
                       {"%%u%%Oab%%k%%U", "ab", 0},
                       {"%%065%%176", "A\x81\x8B", 0},  // A°
                       {"%%1234", "{4", 0},
                       {"%%07", "%%07", 0},
                       {"100%%", "100%%", 0},
                       {"%", "%", 0},
                       {"%%x", "%%x", 0},
                       {"a^Ib^Jc", "a b c", 0},
                       {"x^2 a^ b", "x^2 a^b", 0},
                       {"^", "^", 0},
                       {"C:\\DIR\\P{x}", "C:\\DIR\\P{x}", 0},  // no MTEXT codes in a TEXT
                       {"a\\", "a\\", 0},
                       {"caf\xC3\xA9", "caf?", 1},  // UTF-8 e acute: CP932 lacks it
                   });
}

TEST(DrawingTextDecoding, NamesDecodeOnlyUnicodeAndMultiByteEscapes) {
  DrawingText text("AC1015", "ANSI_932", Cp932());
  EXPECT_EQ(text.Name("\\U+5B9F%%d^I\\P{a}"), "\x8E\xC0%%d^I\\P{a}");  // 実
  EXPECT_EQ(text.Name("\\M+18EC0_\x83\x5C"), "\x8E\xC0_\x83\x5C");     // 実_ソ
  EXPECT_EQ(text.Name(""), "");
  EXPECT_EQ(text.replacedCharacters(), 0);
}

struct MTextCase {
  std::string raw;
  std::vector<std::string> lines;
};

void ExpectMTextLines(DrawingText& text, const std::vector<MTextCase>& cases) {
  for (const MTextCase& row : cases) {
    SCOPED_TRACE("raw: " + row.raw);
    EXPECT_EQ(text.MTextLines(row.raw), row.lines);
  }
}

TEST(DrawingTextDecoding, MTextFormattingCodes) {
  DrawingText text("AC1024", "ANSI_1252", Cp932());
  ExpectMTextLines(text, {
                             {"", {""}},
                             {"a\\Pb", {"a", "b"}},
                             {"\\P", {"", ""}},
                             {"a\\Nb\\Xc", {"a", "b", "c"}},
                             {"a^Jb^M^Jc^Md", {"a", "b", "c", "d"}},
                             {"a^Ib", {"a b"}},
                             {"\\A1;\\fArial|b0|i0|c0|p34;{\\H2.5x;\\C1;Red} text", {"Red text"}},
                             {"\\Q15;\\W0.8;\\T1.1;\\c123456;\\pxqc,l2;\\FISOCP;x", {"x"}},
                             {"a\\~b", {"a b"}},
                             {"\\\\ \\{ \\}", {"\\ { }"}},
                             {"{{{a}}}", {"a"}},
                             {"}a{", {"a"}},
                             {"\\Lunder\\l \\Oover\\o \\Kstrike\\k", {"under over strike"}},
                             {"\\S1^2;", {"1/2"}},
                             {"\\S3/4;", {"3/4"}},
                             {"\\S5#6;mm", {"5/6mm"}},
                             {"\\S+0.1^-0.2;", {"+0.1/-0.2"}},
                             {"\\S1\\/2/3;", {"1/2/3"}},  // an escaped divider is text
                             {"\\S12;", {"12"}},
                             {"\\S1^2", {"1/2"}},  // cut off: the stack runs to the end
                             {"\\S", {""}},
                             {"\\U+5B9F\\P%%c10",
                              {"\x8E\xC0",
                               "\x83\xD3"
                               "10"}},                     // 実 / φ10
                             {"\\M+18EC0", {"\x8E\xC0"}},  // 実
                             {"\\Zq", {"\\Zq"}},           // not a code: text
                             // Cut off inside a code: dropped to the end, nothing read past it.
                             {"ab\\fArial|b0", {"ab"}},
                             {"ab\\H", {"ab"}},
                             {"ab\\", {"ab\\"}},
                             {"ab\\U+5B", {"ab\\U+5B"}},
                             {"ab%%", {"ab%%"}},
                             {"ab^", {"ab^"}},
                         });
}

TEST(DrawingTextDecoding, DeeplyNestedBracesAndLongTexts) {
  DrawingText text("AC1032", "", Cp932());
  const std::size_t depth = 200000;
  EXPECT_EQ(text.MTextLines(std::string(depth, '{') + "a\\Pb" + std::string(depth, '}')),
            (std::vector<std::string>{"a", "b"}));
  std::string many;
  for (int i = 0; i < 50000; ++i) many += "\\H2;x\\P";
  const std::vector<std::string> lines = text.MTextLines(many);
  ASSERT_EQ(lines.size(), 50001u);
  EXPECT_EQ(lines[0], "x");
  EXPECT_EQ(lines[49999], "x");
  EXPECT_EQ(lines[50000], "");
}

struct PageCase {
  const char* acadVersion;
  const char* dwgCodePage;
  std::string raw;
  std::vector<std::string> lines;  // MTEXT lines in the records' code page
  std::int64_t replaced;
};

void ExpectPageCases(const CodePage& records, const std::vector<PageCase>& cases) {
  for (const PageCase& row : cases) {
    SCOPED_TRACE(std::string(row.acadVersion) + " " + row.dwgCodePage + " raw: " + row.raw);
    DrawingText text(row.acadVersion, row.dwgCodePage, records);
    EXPECT_EQ(text.MTextLines(row.raw), row.lines);
    EXPECT_EQ(text.replacedCharacters(), row.replaced);
  }
}

TEST(DrawingTextDecoding, DrawingCodePagesIntoCp932Records) {
  ExpectPageCases(
      Cp932(),
      {
          // AC1021 and later: UTF-8 whatever $DWGCODEPAGE says.
          {"AC1021", "ANSI_1252", "実線", {"\x8E\xC0\x90\xFC"}, 0},
          {"AC1027",
           "",
           "\xE2\x8C\x80"
           "5 caf\xC3\xA9",
           {"\x83\xD3"
            "5 caf?"},
           1},
          {"AC1021",
           "",
           "a\xFF"
           "b",
           {"a?b"},
           1},  // ill-formed UTF-8
                // ANSI_932 is the records' own: the bytes stay, and a trail byte 0x5C is no code.
                // ソ\P -> ソ / (empty); ソP -> ソP; 表 then \P then 実.
          {"AC1015", "ANSI_932", "\x83\x5C\\P", {"\x83\x5C", ""}, 0},
          {"AC1015", "ANSI_932", "\x83\x5CP", {"\x83\x5CP"}, 0},
          {"AC1015", "ansi_932", "\x95\x5C\\P\x8E\xC0", {"\x95\x5C", "\x8E\xC0"}, 0},
          {"AC1015", "DOS932", "\x83\x5C{x}", {"\x83\x5Cx"}, 0},
          {"AC1015",
           " Shift_JIS ",
           "\x83\x5C%%c",
           {"\x83\x5C\x83\xD3"},
           0},  // ソφ
                // ANSI_1252: decoded, then encoded; what CP932 lacks is counted.
          {"AC1015", "ANSI_1252", "\xB0 caf\xE9", {"\x81\x8B caf?"}, 1},  // ° caf?
          {"AC1018",
           "ANSI_1252",
           "%%128%%176",
           {"?\x81\x8B"},
           1},  // euro sign, °
                // No $DWGCODEPAGE: UTF-8 when it is UTF-8 with a non-ASCII character...
          {"AC1009", "", "\xE5\xAE\x9F\\P\xE7\xB7\x9A", {"\x8E\xC0", "\x90\xFC"}, 0},  // 実 / 線
          {"", "", "\xE2\x8C\x80", {"\x83\xD3"}, 0},
          // ... else the bytes stay, scanned with CP932's lead bytes in mind. ソソP, 表\P実.
          {"AC1009", "", "\x83\x5C\x83\x5CP", {"\x83\x5C\x83\x5CP"}, 0},
          {"", "", "\x95\x5C\\P\x8E\xC0", {"\x95\x5C", "\x8E\xC0"}, 0},
          {"", "", "\x83\x5C%%c\\U+00E9", {"\x83\x5C\x83\xD3?"}, 1},    // ソφ?
          {"", "", "\\S\x83\x5C^\x83\x5C;", {"\x83\x5C/\x83\x5C"}, 0},  // ソ/ソ
          {"", "", "\\f\x83\x5C;x", {"x"}, 0},
          {"", "", "ab\x83", {"ab\x83"}, 0},  // a lead byte at the end stays
                                              // An unknown name counts as none.
          {"AC1015", "UNDEFINED", "\x83\x5C\\P", {"\x83\x5C", ""}, 0},
          {"AC1015", "ANSI_99999", "\x83\x5C", {"\x83\x5C"}, 0},
      });
}

TEST(DrawingTextDecoding, OtherRecordsCodePages) {
  ExpectPageCases(Page("CP1252"),
                  {
                      {"AC1015", "ANSI_1252", "caf\xE9\\P\xB0", {"caf\xE9", "\xB0"}, 0},
                      {"AC1015", "ANSI_932", "\x8E\xC0%%c", {"??"}, 2},  // 実 and ⌀ lacking
                      {"AC1021", "", "\xC3\xA9", {"\xE9"}, 0},
                  });
  ExpectPageCases(Page(kUtf8PageName), {
                                           {"AC1015", "ANSI_932", "\x8E\xC0%%c", {"実⌀"}, 0},
                                       });
}

TEST(DrawingTextDecoding, CodePageNames) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {"ANSI_932", 932},  {"ansi_1252", 1252},   {"DOS932", 932},   {"SHIFT_JIS", 932},
      {"Shift-JIS", 932}, {"SJIS", 932},         {"ANSI_936", 936}, {"BIG5", 950},
      {"UTF-8", 65001},   {" ANSI_1251 ", 1251}, {"", 0},           {"UNDEFINED", 0},
      {"ANSI_", 0},       {"ANSI_12x", 0},       {"ANSI_-1", 0},    {"ANSI_1234567", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DrawingCodePageNumber(row.name), row.number);
  }
}

}  // namespace
}  // namespace plenvo
