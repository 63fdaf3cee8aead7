#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace plenvo {

// A stretch of an MTEXT line written at one height and width factor (\H and \W), in the
// records' code page.
struct MTextRun {
  std::string text;
  double height = 0;
  double width = 1;  // the inline width factor; the style's is not in it
};

// One line of an MTEXT's text (ended by \P, ^J or a column break) as its runs. height: the
// height in effect where it begins (what an empty line is as high as).
struct MTextParagraph {
  std::vector<MTextRun> runs;
  double height = 0;
  int alignment = -1;  // \pxq: 0 left, 1 centre, 2 right; -1 as the attachment says
};

// One character of a text in the records' code page: where its bytes are, and what it is.
struct RecordsCharacter {
  std::size_t begin = 0, length = 0;
  char32_t value = 0;
};

// The code page number a $DWGCODEPAGE value names (ANSI_932, DOS932 and the Shift-JIS
// spellings give 932, ANSI_nnn gives nnn, UTF-8 gives 65001; case and surrounding blanks do not
// matter), or 0 for a name it does not know.
int DrawingCodePageNumber(std::string_view dwgCodePage);

// Turns a drawing's texts into the bytes of the records' code page: decodes the drawing's code
// page, the \U+ and \M+ escapes, the %% codes and MTEXT's formatting codes, then encodes the
// result into the records' code page (a character it lacks is written '?' and counted).
//
// The drawing's code page: UTF-8 for AC1021 and later; otherwise the one $DWGCODEPAGE names. With
// no usable $DWGCODEPAGE a text that is well-formed UTF-8 with a non-ASCII character is read as
// UTF-8 and any other text keeps its bytes exactly; so does every text when the drawing's code
// page is the records' own. Bytes kept as they are are scanned with the records' code page's
// lead bytes in mind, so a trail byte 0x5C is never taken for a backslash.
//
// Every call is one left-to-right scan of the text, linear in its length; nothing is read past
// its end, whatever is cut off.
class DrawingText {
 public:
  // acadVersion: the HEADER's $ACADVER value ("AC1015"), empty when absent; dwgCodePage:
  // $DWGCODEPAGE, empty when absent; records: the code page the records are written in.
  DrawingText(std::string_view acadVersion, std::string_view dwgCodePage, const CodePage& records);

  // A TEXT or ATTRIB value (group 1): the escapes, the %% codes (%%d %%p %%c are the degree,
  // plus-minus and diameter signs, %%% is %, %%nnn is character nnn, %%u %%o %%k are dropped)
  // and the caret codes (^I and ^J give a space, "^ " is ^). Other backslashes are text.
  std::string TextValue(std::string_view raw);
  // A layer or other table name: only the \U+ and \M+ escapes are decoded.
  std::string Name(std::string_view raw);
  // An MTEXT's text (groups 3 then 1, joined as they stand) as its lines: one more line than it
  // has line breaks (\P, ^J, and the column breaks \N and \X), so never empty. Formatting codes
  // and braces are dropped, \S a^b; is a/b; otherwise as TextValue.
  std::vector<std::string> MTextLines(std::string_view raw);
  // As MTextLines, with the heights and width factors that \H and \W set (absolute, or
  // relative with x; a brace group's own settings end with it), starting at `height`.
  std::vector<MTextParagraph> MTextParagraphs(std::string_view raw, double height);
  // The characters of a text in the records' code page, decoded for measuring (a byte that
  // does not decode is U+FFFD).
  std::vector<RecordsCharacter> Characters(std::string_view recordsText) const;

  // Characters written as '?' so far, over all calls.
  std::int64_t replacedCharacters() const { return replaced_; }

 private:
  enum class Source { kUtf8, kDrawingPage, kBytesOrUtf8, kBytes };
  enum class Kind { kName, kText, kMText };
  class Scan;

  std::vector<MTextParagraph> Decode(std::string_view raw, Kind kind, double height = 1);
  // The character \M+n names (n = 1 to 5), or U+FFFD.
  char32_t MultiByteCharacter(int n, unsigned char high, unsigned char low);
  // The character %%nnn names.
  char32_t NumberedCharacter(int number) const;

  Source source_ = Source::kBytesOrUtf8;
  std::optional<CodePage> drawing_;
  CodePage records_;
  int recordsPage_ = 0;
  std::array<std::optional<CodePage>, 5> multiBytePages_;
  std::array<bool, 5> multiBytePageTried_{};
  std::int64_t replaced_ = 0;
};

}  // namespace plenvo
