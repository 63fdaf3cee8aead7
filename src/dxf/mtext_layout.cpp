#include "dxf/mtext_layout.h"

#include <cstddef>
#include <string_view>

#include "text/full_width.h"

namespace plenvo {
namespace {

// A character of a paragraph with its run and what it measures.
struct Glyph {
  std::size_t run = 0;
  std::size_t begin = 0, length = 0;  // its bytes in the run's text
  char32_t value = 0;
  double advance = 0;
};

bool IsCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that closes: a line never starts with it.
constexpr std::u32string_view kClosing =
    U"、。〉》」』】〕〗〙〟゛゜ゝゞ・ーヽヾ々！），．：；？］｝｠｡｣､･ｰ";

bool IsClosing(char32_t c) { return kClosing.find(c) != std::u32string_view::npos; }

bool IsSpace(char32_t c) { return c == U' '; }

// Whether a line may break between two characters of a word: between two CJK characters, not
// before closing punctuation.
bool BreaksBetween(char32_t before, char32_t after) {
  return IsCjk(before) && IsCjk(after) && !IsClosing(after);
}

// The glyphs [begin, end) of a paragraph as one line: runs of one height become one piece.
LaidLine LineOf(const MTextParagraph& paragraph, const std::vector<Glyph>& glyphs,
                std::size_t begin, std::size_t end) {
  LaidLine line;
  line.height = paragraph.height;
  line.alignment = paragraph.alignment;
  bool any = false;
  for (std::size_t k = begin; k < end; ++k) {
    const Glyph& glyph = glyphs[k];
    const MTextRun& run = paragraph.runs[glyph.run];
    if (line.pieces.empty() || line.pieces.back().height != run.height) {
      line.pieces.push_back(LaidPiece{std::string(), run.height, line.advance, 0});
    }
    LaidPiece& piece = line.pieces.back();
    piece.text.append(run.text, glyph.begin, glyph.length);
    piece.advance += glyph.advance;
    line.advance += glyph.advance;
    line.height = any && line.height > run.height ? line.height : run.height;
    any = true;
  }
  return line;
}

}  // namespace

double CharacterAdvance(char32_t character, double height, double widthFactor) {
  return (IsFullWidth(character) ? 1.0 : 0.8) * height * widthFactor;
}

std::vector<LaidLine> LayOutMText(const std::vector<MTextParagraph>& paragraphs, double boxWidth,
                                  double styleWidth, const DrawingText& decoding) {
  std::vector<LaidLine> lines;
  std::vector<Glyph> glyphs;
  for (const MTextParagraph& paragraph : paragraphs) {
    glyphs.clear();
    for (std::size_t r = 0; r < paragraph.runs.size(); ++r) {
      const MTextRun& run = paragraph.runs[r];
      for (const RecordsCharacter& c : decoding.Characters(run.text)) {
        glyphs.push_back(Glyph{r, c.begin, c.length, c.value,
                               CharacterAdvance(c.value, run.height, run.width * styleWidth)});
      }
    }
    const std::size_t count = glyphs.size();
    if (boxWidth <= 0) {
      lines.push_back(LineOf(paragraph, glyphs, 0, count));
      continue;
    }
    // Greedy: each unbreakable unit goes on the line when it fits, else starts the next one.
    const double limit = boxWidth * (1 + 1e-9);
    std::size_t lineBegin = 0, lineEnd = 0;  // the line so far, up to its last unit
    double width = 0;
    bool hasUnit = false;
    for (std::size_t i = 0; i < count;) {
      if (IsSpace(glyphs[i].value)) {
        ++i;
        continue;
      }
      std::size_t k = i + 1;
      double unit = glyphs[i].advance;
      while (k < count && !IsSpace(glyphs[k].value) &&
             !BreaksBetween(glyphs[k - 1].value, glyphs[k].value)) {
        unit += glyphs[k].advance;
        ++k;
      }
      double gap = 0;  // the spaces between the line's last unit and this one
      for (std::size_t s = lineEnd; s < i; ++s) gap += glyphs[s].advance;
      if (hasUnit && width + gap + unit > limit) {
        lines.push_back(LineOf(paragraph, glyphs, lineBegin, lineEnd));
        lineBegin = i;
        width = unit;
      } else {
        width += gap + unit;
      }
      lineEnd = k;
      hasUnit = true;
      i = k;
    }
    lines.push_back(LineOf(paragraph, glyphs, lineBegin, count));
  }
  return lines;
}

}  // namespace plenvo
