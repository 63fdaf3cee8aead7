#pragma once

#include <string>
#include <vector>

#include "dxf/drawing_text.h"

namespace plenvo {

// A stretch of a laid-out line at one height: its text in the records' code page, where it
// starts from the line's start and how far it advances (drawing units along the text).
struct LaidPiece {
  std::string text;
  double height = 0;
  double offset = 0;
  double advance = 0;
};

// One line of an MTEXT as laid out: its pieces (none for an empty line), its largest height
// (the height in effect for an empty line) and its whole advance.
struct LaidLine {
  std::vector<LaidPiece> pieces;
  double height = 0;
  double advance = 0;
  int alignment = -1;  // its paragraph's own alignment, or -1
};

// A character's estimated advance: 1.0 x its height when full width, 0.8 x otherwise, times
// the width factor.
double CharacterAdvance(char32_t character, double height, double widthFactor);

// Lays the paragraphs out in lines. boxWidth > 0 wraps each paragraph at that width: at spaces
// (the spaces at the break are not drawn), between two CJK characters (not before closing
// punctuation), never inside a Latin word (a word wider than the box stands alone on its line).
// boxWidth <= 0: one line per paragraph. styleWidth: the text style's width factor.
std::vector<LaidLine> LayOutMText(const std::vector<MTextParagraph>& paragraphs, double boxWidth,
                                  double styleWidth, const DrawingText& decoding);

}  // namespace plenvo
