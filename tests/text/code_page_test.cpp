#include "text/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/cp932.h"

namespace plenvo {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct DecodeCase {
  std::string bytes;
  std::string utf8;
};

using testing::Cp932;

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(CodePageConversion, Cp932DecodesToUtf8) {
  const CodePage page = Cp932();
  const DecodeCase cases[] = {
      {"", ""},
      {"OrCAD:1000", "OrCAD:1000"},
      {"\x8E\xC0\x90\xFC", "実線"},
      {"\x82\x50", "１"},
      {"\x82\x51\x93\x5F\x8D\xBD\x90\xFC", "２点鎖線"},
      {"\x83\x8F\x83\x43\x83\x84", "ワイヤ"},
      {"\x83\x4A\x83\x89\x81\x5B", "カラー"},
      {"\xDC", "ﾜ"},  // half-width katakana, a single byte
      {"\xDC\xB2\xD4", "ﾜｲﾔ"},
      {"\x81\x40", "\xE3\x80\x80"},  // ideographic space
      {"\x83\x55ser1", "ザser1"},    // the trail byte is the letter U, yet no key is formed
  };
  for (const DecodeCase& row : cases) {
    SCOPED_TRACE("expected " + row.utf8);
    EXPECT_EQ(page.ToUtf8(row.bytes), row.utf8);
  }
}

TEST(CodePageConversion, BytesThatDoNotDecodeBecomeReplacementAndTheRestDecodes) {
  const CodePage page = Cp932();
  const std::string r = kReplacement;
  const DecodeCase cases[] = {
      {"\x82", r},  // a lead byte at the very end
      {"A\x82", "A" + r},
      {"\x81\x20", r + " "},  // a lead byte before a byte that cannot trail
      {"\x81\x20\x82\x50", r + " １"},
      {"\xFF", r},
      {std::string("\xFF") + "A\xFF", r + "A" + r},
      {"\x8E\xC0\xFF\x90\xFC", "実" + r + "線"},
  };
  for (const DecodeCase& row : cases) {
    SCOPED_TRACE("expected " + row.utf8);
    EXPECT_EQ(page.ToUtf8(row.bytes), row.utf8);
  }
}

TEST(CodePageConversion, LongTextDecodesWhole) {
  // Larger than any small working buffer, with a bad byte far inside.
  const CodePage page = Cp932();
  const std::string bytes = Repeat("\x8E\xC0\x90\xFC", 3000) + "\xFF" + Repeat("\x82\x50", 3000);
  const std::string expected = Repeat("実線", 3000) + kReplacement + Repeat("１", 3000);
  EXPECT_EQ(page.ToUtf8(bytes), expected);
}

TEST(CodePageConversion, EachTextStartsAfresh) {
  // A lead byte left at the end of one text must not combine with the next text.
  const CodePage page = Cp932();
  EXPECT_EQ(page.ToUtf8("x\x82"), std::string("x") + kReplacement);
  EXPECT_EQ(page.ToUtf8("\x50"), "P");
}

TEST(CodePageConversion, NamedPages) {
  EXPECT_FALSE(CodePage::Named("no-such-encoding").has_value());

  std::optional<CodePage> utf8 = CodePage::Named("UTF-8");
  ASSERT_TRUE(utf8.has_value());
  // A copy keeps working after the original is gone.
  const CodePage copy = *utf8;
  utf8.reset();
  EXPECT_EQ(copy.name(), "UTF-8");
  EXPECT_EQ(copy.ToUtf8("実線 a"), "実線 a");
  EXPECT_EQ(copy.ToUtf8(std::string("a\xFF") + "b"), std::string("a") + kReplacement + "b");
}

TEST(CodePageConversion, Utf16KeepsLineBreaksAndReplacesWhatDoesNotDecode) {
  const CodePage page = Cp932();
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"", u""},
      {"Line 1 2\r\nText \"\x8E\xC0\x90\xFC\"\r\n", u"Line 1 2\r\nText \"実線\"\r\n"},
      {"\x87\x56\xDC\r", u"Ⅲﾜ\r"},  // an NEC special character, a half-width katakana
      {"A\x82", u"A\uFFFD"},
      {"\x81\x20\x82\x50", u"\uFFFD １"},  // the byte after a bad lead byte is kept
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(page.ToUtf16(row.bytes), row.text);
  }
#ifdef _WIN32
  const std::optional<CodePage> utf8 = CodePage::Named("CP65001");
#else
  const std::optional<CodePage> utf8 = CodePage::Named("UTF-8");
#endif
  ASSERT_TRUE(utf8.has_value());
  EXPECT_EQ(utf8->ToUtf16("\xF0\x9F\x98\x80 \xE3\x81\x82"), u"\U0001F600 あ");  // a surrogate pair
}

struct EncodeCase {
  std::string utf8;
  std::string bytes;
  std::int64_t replaced;
};

std::int64_t EncodeRows(const CodePage& page, const EncodeCase* begin, const EncodeCase* end) {
  std::int64_t total = 0;
  for (const EncodeCase* row = begin; row != end; ++row) {
    SCOPED_TRACE(page.name() + ": " + row->utf8);
    std::int64_t replaced = 0;
    EXPECT_EQ(page.FromUtf8(row->utf8, replaced), row->bytes);
    EXPECT_EQ(replaced, row->replaced);
    total += replaced;
  }
  return total;
}

TEST(CodePageConversion, EncodesUtf8WritingMissingCharactersAsQuestionMarks) {
  const EncodeCase cp932Cases[] = {
      {"", "", 0},
      {"OrCAD:1000", "OrCAD:1000", 0},
      {"実線", "\x8E\xC0\x90\xFC", 0},
      {"ソ表", "\x83\x5C\x95\x5C", 0},  // trail bytes 0x5C
      {"ﾜ", "\xDC", 0},
      {"°±", "\x81\x8B\x81\x7D", 0},
      {"\xE2\x8C\x80"
       "50",
       "\x83\xD3"
       "50",
       0},                         // U+2300 diameter sign: phi
      {"caf\xC3\xA9", "caf?", 1},  // e acute: CP932 lacks it
      {"a\xF0\x9F\x98\x80"
       "b",
       "a?b", 1},  // an emoji
      {"a\xFF"
       "b",
       "a?b", 1},                  // ill-formed: one byte
      {"a\xE5\xAE", "a??", 2},     // cut off at the end
      {"\xED\xA0\x80", "???", 3},  // an encoded surrogate is ill-formed
      {"\xC3\xA9\xE2\x8C\x80\xC3\xA9", "?\x83\xD3?", 2},
  };
  const EncodeCase cp1252Cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", 0},  // e acute, euro sign
      {"\xE2\x8C\x80"
       "5",
       "?5", 1},  // no diameter sign, no phi
      {"実", "?", 1},
  };
  const EncodeCase utf8Cases[] = {
      {"\xE2\x8C\x80 実", "\xE2\x8C\x80 実", 0},  // the diameter sign is kept where it exists
      {"a\xFF", "a?", 1},
  };
  const std::optional<CodePage> cp1252 = CodePage::Named("CP1252");
  ASSERT_TRUE(cp1252.has_value());
#ifdef _WIN32
  const std::optional<CodePage> utf8 = CodePage::Named("CP65001");
#else
  const std::optional<CodePage> utf8 = CodePage::Named("UTF-8");
#endif
  ASSERT_TRUE(utf8.has_value());
  EXPECT_EQ(EncodeRows(Cp932(), std::begin(cp932Cases), std::end(cp932Cases)), 10);
  EXPECT_EQ(EncodeRows(*cp1252, std::begin(cp1252Cases), std::end(cp1252Cases)), 2);
  EXPECT_EQ(EncodeRows(*utf8, std::begin(utf8Cases), std::end(utf8Cases)), 1);
}

TEST(CodePageConversion, LongTextEncodesWholeAndRoundTrips) {
  // Larger than the working buffers, with missing characters far inside and at the very end.
  const CodePage page = Cp932();
  const std::string text =
      Repeat("実線ソ", 3000) + "\xC3\xA9" + Repeat("１", 3000) + "\xE2\x8C\x80";
  std::int64_t replaced = 0;
  const std::string bytes = page.FromUtf8(text, replaced);
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(bytes,
            Repeat("\x8E\xC0\x90\xFC\x83\x5C", 3000) + "?" + Repeat("\x82\x50", 3000) + "\x83\xD3");
  EXPECT_EQ(page.ToUtf8(bytes), Repeat("実線ソ", 3000) + "?" + Repeat("１", 3000) + "φ");
}

TEST(CodePageConversion, BadBytesAtRunBoundariesAndAmongLongText) {
  // Valid text is decoded in large runs; a bad byte is found inside its run, wherever it
  // stands, and a character cut by a run's end still decodes whole.
  const CodePage page = Cp932();
  const std::string r = kReplacement;
  for (const std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{65535},
                                   std::size_t{65536}, std::size_t{65537}, std::size_t{200000}}) {
    SCOPED_TRACE(before);
    // "A" bytes up to the bad byte, then a two-byte character and more runs of text.
    const std::string bytes =
        std::string(before, 'A') + "\xFF\x8E\xC0" + Repeat("\x82\x50", 70000) + "\x81\x20" + "x";
    const std::string expected =
        std::string(before, 'A') + r + "実" + Repeat("１", 70000) + r + " x";
    EXPECT_EQ(page.ToUtf8(bytes), expected);
  }
  // Many bad bytes, one in every line.
  const std::string line = "Text 1 2 \"\x8E\xC0\xFF\x90\xFC\"\r\n";
  const std::string expectedLine = "Text 1 2 \"実" + r + "線\"\r\n";
  EXPECT_EQ(page.ToUtf8(Repeat(line, 5000)), Repeat(expectedLine, 5000));
}

#ifdef _WIN32
// Windows set to use UTF-8 as its ANSI code page still meets plenvo.ini and drawings written
// in CP932: each line reads as UTF-8 where it is valid UTF-8 and as CP932 otherwise.
TEST(CodePageConversion, Utf8AnsiCodePageReadsUtf8AndCp932Lines) {
  const CodePage page = CodePage::ForAnsiCodePage(65001);
  const std::string r = kReplacement;
  const DecodeCase cases[] = {
      {"", ""},
      {"OrCAD:1000\r\n", "OrCAD:1000\r\n"},
      // The same settings line in UTF-8 and in CP932.
      {"OrCAD:ワイヤ:実線:カラー:1000\r\n", "OrCAD:ワイヤ:実線:カラー:1000\r\n"},
      {"OrCAD:\x83\x8F\x83\x43\x83\x84:\x8E\xC0\x90\xFC:\x83\x4A\x83\x89\x81\x5B:1000\r\n",
       "OrCAD:ワイヤ:実線:カラー:1000\r\n"},
      // One file, lines of both kinds and of ASCII alone between them.
      {"User1:実線\r\nLine 1 2\r\nUser2:\x8E\xC0\x90\xFC\r\nText \"表\"\r\n\x83\x5C",
       "User1:実線\r\nLine 1 2\r\nUser2:実線\r\nText \"表\"\r\nソ"},
      // CP932 whose trail byte is a backslash, and a CP932 line with a byte that decodes in
      // neither.
      {"Text \"\x95\x5C\"\n", "Text \"表\"\n"},
      {"\x8E\xC0\xFF\x90\xFC\n", "実" + r + "線\n"},
      // A record text without a line break, as the clipboard's last line may be.
      {"Text 0 0 \"\x94\x7A\x90\xFC\x95\x5C\"", "Text 0 0 \"配線表\""},
  };
  for (const DecodeCase& row : cases) {
    SCOPED_TRACE("expected " + row.utf8);
    EXPECT_EQ(page.ToUtf8(row.bytes), row.utf8);
  }
  EXPECT_EQ(page.ToUtf16("a\r\n\x8E\xC0\r\n実"), u"a\r\n実\r\n実");
}

TEST(CodePageConversion, OtherAnsiCodePagesAndNamedUtf8DecodeOnlyTheirOwnWay) {
  EXPECT_EQ(CodePage::ForAnsiCodePage(932).ToUtf8("\x8E\xC0\x90\xFC"), "実線");
  // Named UTF-8 (the command line's --encoding) has no CP932 fallback.
  const std::optional<CodePage> utf8 = CodePage::Named("UTF-8");
  ASSERT_TRUE(utf8.has_value());
  EXPECT_EQ(utf8->ToUtf8("\x8E\xC0"), std::string(kReplacement) + kReplacement);
  // A UTF-8 sequence that a run's end would cut still decodes whole beside a bad byte.
  const std::string bytes = std::string(65535, 'a') + "実\xFF";
  EXPECT_EQ(utf8->ToUtf8(bytes), std::string(65535, 'a') + "実" + kReplacement);
}
#endif

#ifndef _WIN32
TEST(CodePageConversion, DefaultReadsCp932) {
  EXPECT_EQ(CodePage::Default().ToUtf8("\x8E\xC0\x90\xFC\x82\x50"), "実線１");
}
#endif

// DecodesWhole answers for the clipboard whether the system may decode the text itself: it
// must never say yes where ToUtf16 would replace a byte, and for CP932 it must say yes for
// every text that decodes, or the fast way is lost to Japanese text.
bool Replaces(const CodePage& page, std::string_view bytes) {
  return page.ToUtf16(bytes).find(u'\xFFFD') != std::u16string::npos;
}

TEST(CodePageConversion, DecodesWholeAgreesWithTheDecoder) {
  const CodePage cp932 = Cp932();
  // Every sequence of one and two bytes, then longer texts of the bytes that matter (ASCII,
  // lead and trail ranges, katakana, line breaks, the bytes CP932 does not use).
  for (unsigned first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(cp932.DecodesWhole(one), !Replaces(cp932, one)) << first;
    for (unsigned second = 0; second < 256; ++second) {
      const std::string two = one + static_cast<char>(second);
      ASSERT_EQ(cp932.DecodesWhole(two), !Replaces(cp932, two)) << first << " " << second;
    }
  }
  const unsigned char alphabet[] = {'A',  ' ',  '\r', '\n', 0x00, 0x40, 0x5C, 0x7F,
                                    0x80, 0x81, 0x82, 0x8E, 0x9F, 0xA0, 0xB1, 0xDF,
                                    0xE0, 0xEF, 0xFC, 0xFD, 0xFF, 0xC0, 0x90, 0x50};
  std::uint32_t state = 20261214;
  int decoding = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = 3 + i % 14;
    for (int k = 0; k < length; ++k) {
      state = state * 1664525u + 1013904223u;
      text += static_cast<char>(alphabet[(state >> 16) % std::size(alphabet)]);
    }
    const bool whole = !Replaces(cp932, text);
    decoding += whole ? 1 : 0;
    ASSERT_EQ(cp932.DecodesWhole(text), whole) << i;
  }
  EXPECT_GT(decoding, 1000) << "the random texts should hold many that decode";
  // Long text: ASCII runs skipped eight bytes at a time, a character across such a step.
  const std::string records = Repeat("Text 1 2 \"\x8E\xC0\x90\xFC\" \xB1\r\n", 999);
  EXPECT_TRUE(cp932.DecodesWhole(records));
  EXPECT_FALSE(cp932.DecodesWhole(records + "\x8E"));
  EXPECT_FALSE(cp932.DecodesWhole(records.substr(0, 11) + "\n" + records.substr(12)));

  // UTF-8 has characters of three and four bytes: a yes must still be right.
  const std::optional<CodePage> utf8 = CodePage::Named("UTF-8");
  ASSERT_TRUE(utf8.has_value());
  for (const std::string text :
       {"ASCII", "caf\xC3\xA9", "\xE5\xAE\x9F", "\xC3", "\xFF", "a\xC3\xA9\xE5"}) {
    if (utf8->DecodesWhole(text)) {
      EXPECT_FALSE(Replaces(*utf8, text)) << text;
    }
  }
  EXPECT_TRUE(utf8->DecodesWhole("caf\xC3\xA9\r\n"));
}

TEST(CodePageConversion, CopiesDecodeAndEncodeOnSeveralThreadsAtOnce) {
  // One converter behind every copy; parallel conversions of a batch share it, the modern
  // reader encoding its texts while the records are decoded.
  const CodePage page = Cp932();
  const std::string bytes = Repeat("\x92\xEF\x8D\x52 R1 \x83\x5C", 50);
  const std::string utf8 = Repeat("抵抗 R1 ソ", 50);
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t, copy = page] {
      for (int i = 0; i < 2000; ++i) {
        std::int64_t replaced = 0;
        mismatches[t] += copy.ToUtf8(bytes) == utf8 ? 0 : 1;
        mismatches[t] += copy.FromUtf8(utf8, replaced) == bytes && replaced == 0 ? 0 : 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < mismatches.size(); ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
}  // namespace plenvo
