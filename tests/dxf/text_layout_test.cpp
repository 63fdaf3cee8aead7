// Where the modern reader puts texts (alignment, mirroring) and how it lays MTEXT out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/drawing_text.h"
#include "dxf/modern_reader.h"
#include "dxf/mtext_layout.h"
#include "rules/pen_setup.h"
#include "support/dxf_builder.h"
#include "support/modern_reading.h"
#include "text/code_page.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

// One text primitive as the sink received it: its string, its first point (x1, y1), height,
// rotation and the horizontal and vertical alignment codes the cases compare.
struct Drawn {
  std::string text;
  double x, y, height, rotation;
  int horizontal, vertical;
};

// A sink that keeps only text primitives, in the order they arrive, so a test can index drawn[k]
// in drawing order and count texts with drawn.size().
class Recorder final : public PrimitiveSink {
 public:
  void Draw(const Primitive& p) override {
    if (p.kind != PrimitiveKind::Text) return;
    // Builds an owned std::string from p.text, so the record stays usable after Draw returns.
    drawn.push_back(
        Drawn{std::string(p.text), p.x1, p.y1, p.height, p.rotation, p.horizontal, p.vertical});
  }
  std::vector<Drawn> drawn;
};

// An AC1015 drawing (UTF-8 texts) with these tables, blocks and entities.
std::vector<Drawn> Read(std::string_view entities, std::string_view blocks = {},
                        std::string_view tables = {}) {
  testing::DxfBuilder dxf;
  // Group 9 names the header variable and group 3 gives its value, so the drawing declares UTF-8
  // as its code page.
  dxf.Header("AC1015", "9|$DWGCODEPAGE|3|UTF-8");
  // An empty table or block string leaves its section out altogether; the sections that are
  // written come in the order TABLES, BLOCKS, ENTITIES.
  if (!tables.empty()) dxf.Section("TABLES", tables);
  if (!blocks.empty()) dxf.Section("BLOCKS", blocks);
  Recorder recorder;
  // The recorder collects every text drawn while the whole file is read, including those reached
  // through an INSERT of a block.
  testing::ReadModern(dxf.Section("ENTITIES", entities).Eof().Text(), recorder,
                      testing::ThousandFold(), "UTF-8");
  return recorder.drawn;
}

// Each text as the record word knows it: alignments 0 left 1 centre 2 right; 0 baseline,
// 1 bottom, 3 top.
TEST(TextPlacement, CoversTheAreaCadShows) {
  struct Case {
    const char* name;
    const char* entities;
    double x, y, rotation;
    int horizontal, vertical;
  };
  // Block B holds one text at (1, 0) with height 2 and is drawn only through the two INSERT cases.
  // An x scale of -1 puts that text at 10 - 1 = 9; a y scale of -1 keeps x at 10 + 1 = 11 and
  // turns the text half round.
  const char* block = "0|BLOCK|8|0|2|B|10|0|20|0|0|TEXT|8|0|10|1|20|0|40|2|1|T|0|ENDBLK";
  // In the first case the alignment point is (5, 5) and the height is 2. Vertical middle becomes
  // bottom, half a height lower, so y = 5 - 1 = 4. Turned 90 degrees, that half height moves along
  // +x instead, giving (6, 5). Aligned text takes the angle from (1, 1) to (1, 9), which is 90
  // degrees. The extrusion (0, 0, -1) sends x 3 to -3.
  const Case cases[] = {
      {"middle (73 2): bottom, half a height lower", "0|TEXT|8|0|10|0|20|0|11|5|21|5|40|2|1|T|73|2",
       5, 4, 0, 0, 1},
      {"middle (72 4): centre and bottom", "0|TEXT|8|0|10|0|20|0|11|5|21|5|40|2|1|T|72|4", 5, 4, 0,
       1, 1},
      {"middle turned 90: half a height to the right",
       "0|TEXT|8|0|10|0|20|0|11|5|21|5|40|2|50|90|1|T|72|2|73|2", 6, 5, 90, 2, 1},
      {"aligned (72 3): the first point, the angle of the two",
       "0|TEXT|8|0|10|1|20|1|11|1|21|9|40|2|1|T|72|3", 1, 1, 90, 0, 0},
      {"fit (72 5) with top: left baseline at the first point",
       "0|TEXT|8|0|10|1|20|1|11|-9|21|1|40|2|1|T|72|5|73|3", 1, 1, 180, 0, 0},
      {"backward (71 2): read the other way, so right-aligned",
       "0|TEXT|8|0|10|3|20|4|40|2|1|T|71|2", 3, 4, 0, 2, 0},
      {"backward and centred stays centred", "0|TEXT|8|0|10|0|20|0|11|3|21|4|40|2|1|T|71|2|72|1", 3,
       4, 0, 1, 0},
      {"upside down (71 4): turned half, right-aligned", "0|TEXT|8|0|10|3|20|4|40|2|1|T|71|4", 3, 4,
       180, 2, 0},
      {"backward and upside down: turned half, left", "0|TEXT|8|0|10|3|20|4|40|2|1|T|71|6", 3, 4,
       180, 0, 0},
      {"extrusion (0,0,-1): x mirrored, right-aligned",
       "0|TEXT|8|0|10|3|20|4|40|2|1|T|210|0|220|0|230|-1", -3, 4, 0, 2, 0},
      {"insert mirrored in x", "0|INSERT|8|0|2|B|10|10|20|0|41|-1", 9, 0, 0, 2, 0},
      {"insert mirrored in y: upside down, read along x", "0|INSERT|8|0|2|B|10|10|20|0|42|-1", 11,
       0, 180, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = Read(c.entities, block);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NEAR(drawn[0].x, c.x, 1e-9);
    EXPECT_NEAR(drawn[0].y, c.y, 1e-9);
    EXPECT_NEAR(drawn[0].rotation, c.rotation, 1e-9);
    EXPECT_EQ(drawn[0].horizontal, c.horizontal);
    EXPECT_EQ(drawn[0].vertical, c.vertical);
    // Mirroring, and inserting at unit scale, leave the height at 2.
    EXPECT_EQ(drawn[0].height, 2);
  }
}

TEST(TextPlacement, TextKeepsTheSpacesAtItsEnds) {
  // Right-aligned (72 2) with two spaces at each end; the recorded string must still hold all
  // four.
  const auto drawn = Read("0|TEXT|8|0|10|0|20|0|40|2|1|  A B  |72|2");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "  A B  ");
}

// The strings of the drawn texts, in drawing order, so that whole lists of lines can be compared.
std::vector<std::string> Texts(const std::vector<Drawn>& drawn) {
  std::vector<std::string> texts;
  for (const auto& d : drawn) texts.push_back(d.text);
  return texts;
}

// Height 1: a Latin character advances 0.8, a full-width one 1.
TEST(MTextLayout, WrapsEachParagraphAtTheBoxWidth) {
  struct Case {
    const char* name;
    const char* width;  // group 41
    const char* text;
    std::vector<std::string> lines;
  };
  // At height 1, "aaa bbb" is 7 x 0.8 = 5.6 wide: it fits a box of 5.6 but not one of 5. A box of
  // 3 holds three full-width characters. Because "。" may not start a line, "語" moves down with it.
  // "本abc" is 1 + 2.4 = 3.4 wide, yet it is not split.
  const Case cases[] = {
      {"no box: a line per paragraph", "0", "aaa bbb ccc\\Pdd", {"aaa bbb ccc", "dd"}},
      {"at spaces, the space not drawn", "5", "aaa bbb ccc", {"aaa", "bbb", "ccc"}},
      {"words that fit stay together", "5.6", "aaa bbb ccc", {"aaa bbb", "ccc"}},
      {"a word wider than the box stands alone", "3", "a abcdefgh b", {"a", "abcdefgh", "b"}},
      {"between CJK characters", "3", "日本語の文字", {"日本語", "の文字"}},
      {"never before closing punctuation", "3", "日本語。文字", {"日本", "語。文", "字"}},
      {"not between CJK and Latin", "3", "日本abc", {"日", "本abc"}},
      {"each paragraph on its own", "5", "aaa bbb\\Pc", {"aaa", "bbb", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Group 41 is the box width, 71 the attachment (1 here) and 1 the text; a \P in the text
    // starts a new paragraph.
    const auto drawn =
        Read(std::string("0|MTEXT|8|0|10|0|20|0|40|1|41|") + c.width + "|71|1|1|" + c.text);
    EXPECT_EQ(Texts(drawn), c.lines);
  }
}

TEST(MTextLayout, TheStyleAndInlineWidthFactorsWiden) {
  // A STYLE table with a single style, Narrow, whose group 41 width factor is 0.5. The first MTEXT
  // names it as NARROW and still gets the narrow width.
  const char* styles = "0|TABLE|2|STYLE|0|STYLE|2|Narrow|70|0|41|0.5|0|ENDTAB";
  // 0.8 x 0.5 = 0.4 a character: "aaa bbb" is 2.8 wide and fits in 3.
  EXPECT_EQ(Texts(Read("0|MTEXT|8|0|10|0|20|0|40|1|41|3|7|NARROW|1|aaa bbb", {}, styles)),
            std::vector<std::string>{"aaa bbb"});
  // \W2; doubles it again: 5.6 does not fit.
  EXPECT_EQ(Texts(Read("0|MTEXT|8|0|10|0|20|0|40|1|41|3|7|Narrow|1|\\W2;aaa bbb", {}, styles)),
            (std::vector<std::string>{"aaa", "bbb"}));
}

TEST(MTextLayout, LinesStandInTheBoxByTheAttachment) {
  // Two lines of height 3 (pitch 5): the block is 3 + 5 = 8 high.
  struct Case {
    const char* name;
    const char* attachment;
    double firstY, secondY;
    int horizontal, vertical;
  };
  // Middle centre: the 8-high block is centred on y 0, so its top is at 4 and the first bottom at
  // 4 - 3 = 1, with the second 5 lower at -4. Bottom right puts the second bottom at 0 and the
  // first 5 above it.
  const Case cases[] = {
      {"top left: tops at the point", "1", 0, -5, 0, 3},
      {"middle centre: the block's middle at the point, bottoms", "5", 1, -4, 1, 1},
      {"bottom right: the last bottom at the point", "9", 5, 0, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // At height 3, "aa" alone is 2 x 2.4 = 4.8 wide, more than the box of 4, so each word stands
    // on its own line.
    const auto drawn =
        Read(std::string("0|MTEXT|8|0|10|0|20|0|40|3|41|4|71|") + c.attachment + "|1|aa bb");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn[0].y, c.firstY, 1e-9);
    EXPECT_NEAR(drawn[1].y, c.secondY, 1e-9);
    for (const auto& d : drawn) {
      // The attachment moves x only through the alignment code; the drawn point stays at the
      // insertion x.
      EXPECT_EQ(d.x, 0);
      EXPECT_EQ(d.horizontal, c.horizontal);
      EXPECT_EQ(d.vertical, c.vertical);
    }
  }
}

TEST(MTextLayout, AParagraphsOwnAlignmentPutsItAtThatEdgeOfTheBox) {
  // A box 10 wide centred on the point (attachment 2): its left edge at -5, its right at 5.
  const auto drawn =
      Read("0|MTEXT|8|0|10|0|20|0|40|1|41|10|71|2|1|\\pxqr;a\\Pb\\P\\pi1,xql;c\\P{\\pxqc;d}");
  ASSERT_EQ(drawn.size(), 4u);
  const struct {
    double x;
    int horizontal;
  } expected[] = {{5, 2}, {5, 2}, {-5, 0}, {0, 1}};
  // "b" is a new paragraph with no \p of its own, yet it lands like "a", so the right alignment
  // carries over. The indent i1 leaves "c" at the left edge, and the braces confine the centring
  // to "d".
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    SCOPED_TRACE(drawn[k].text);
    EXPECT_NEAR(drawn[k].x, expected[k].x, 1e-9);
    EXPECT_EQ(drawn[k].horizontal, expected[k].horizontal);
  }
}

TEST(MTextLayout, InlineHeightsMakeOnePieceEach) {
  // "ab" at 1 (advance 1.6), then "cd" at 2 (\H2x;), then "e" back at 1 after the brace.
  const auto drawn = Read("0|MTEXT|8|0|10|0|20|0|40|1|71|7|1|ab{\\H2x;cd}e\\Pf\\H5;g");
  ASSERT_EQ(drawn.size(), 5u);
  const struct {
    const char* text;
    double x, y, height;
  } expected[] = {
      // The first line is 2 high: its bottom 2 above the second line's, which is 5 high.
      {"ab", 0, 5.0 / 3.0 * 5, 1},
      {"cd", 1.6, 5.0 / 3.0 * 5, 2},
      {"e", 1.6 + 3.2, 5.0 / 3.0 * 5, 1},
      {"f", 0, 0, 1},
      {"g", 0.8, 0, 5},
  };
  // "cd" at height 2 advances 2 x 1.6 = 3.2, so "e" starts at 1.6 + 3.2 = 4.8. The first line's y
  // is 5/3 of the second line's height of 5, about 8.33.
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    SCOPED_TRACE(expected[k].text);
    EXPECT_EQ(drawn[k].text, expected[k].text);
    EXPECT_NEAR(drawn[k].x, expected[k].x, 1e-9);
    EXPECT_NEAR(drawn[k].y, expected[k].y, 1e-9);
    EXPECT_EQ(drawn[k].height, expected[k].height);
    EXPECT_EQ(drawn[k].horizontal, 0);
    EXPECT_EQ(drawn[k].vertical, 1);
  }
}

TEST(MTextLayout, CentredPiecesStartHalfTheLineBack) {
  const auto drawn = Read("0|MTEXT|8|0|10|0|20|0|40|1|71|8|1|ab\\H2x;c");
  ASSERT_EQ(drawn.size(), 2u);
  // 1.6 + 1.6 wide: the line starts 1.6 left of the point.
  EXPECT_NEAR(drawn[0].x, -1.6, 1e-9);
  EXPECT_NEAR(drawn[1].x, 0, 1e-9);
  // Each piece carries its own start x, so it is drawn left-aligned even though the line as a
  // whole is centred.
  EXPECT_EQ(drawn[0].horizontal, 0);
}

TEST(MTextLayout, CharacterAdvanceByWidthClass) {
  const struct {
    char32_t character;
    double advance;
  } cases[] = {{U'a', 0.8}, {U'あ', 1.0}, {U'ｱ', 0.8}, {U'Ａ', 1.0}, {U'漢', 1.0}, {U'é', 0.8}};
  // The two factors passed multiply to 1, so each advance is the per-height one: 0.8 for Latin,
  // accented and half-width katakana characters, and 1 for kana, kanji and full-width Latin.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(CharacterAdvance(c.character, 2, 0.5), c.advance) << int(c.character);
  }
}

TEST(MTextLayout, ShiftJisCharactersAreMeasuredDecoded) {
  // CP932 records: 日本 is four bytes, two full-width characters (2 wide at height 1).
  const CodePage cp932 = *CodePage::Named("CP932");
  // An AC1015 drawing whose code page is given as ANSI_932, decoded with the CP932 table.
  DrawingText decoding("AC1015", "ANSI_932", cp932);
  const auto paragraphs = decoding.MTextParagraphs("\x93\xfa\x96\x7b ab", 1);
  // The box is 2.5 wide. The first four bytes, two full-width characters, advance 2.0 and fit; the
  // space and "ab" would add 2.4, so they go to the next line. Counted as four narrow bytes, the
  // first piece would advance 3.2 instead of 2.0.
  const auto lines = LayOutMText(paragraphs, 2.5, 1, decoding);
  ASSERT_EQ(lines.size(), 2u);
  // The piece keeps the record's own bytes; only the measuring decodes them.
  EXPECT_EQ(lines[0].pieces.at(0).text, "\x93\xfa\x96\x7b");
  EXPECT_DOUBLE_EQ(lines[0].advance, 2.0);
  EXPECT_EQ(lines[1].pieces.at(0).text, "ab");
}

}  // namespace
}  // namespace plenvo
