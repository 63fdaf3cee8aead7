/*
 * Reads the opening lines of a DXF drawing to learn whether it is binary and which $ACADVER it
 * names, counting the lines consumed, and IsModernVersion then classifies that version string.
 */
#include "dxf/drawing_signature.h"

#include <string_view>

#include "rules/trim_spaces.h"
#include "text/line_reader.h"

namespace plenvo {

DrawingSignature ReadDrawingSignature(LineReader& input) {
  DrawingSignature signature;
  if (input.AtEnd()) return signature;
  const std::string_view first = input.ReadLine();
  signature.lines = 1;
  // A binary file is recognised from its first line alone and nothing more is read.
  if (first.starts_with("AutoCAD Binary DXF")) {
    signature.binary = true;
    return signature;
  }
  // The variable stands near the top of the HEADER; a few thousand lines are plenty.
  constexpr int kMostLines = 20000;
  bool wantValue = false;
  std::string previous(TrimSpaces(first));
  for (int i = 0; i < kMostLines && !input.AtEnd(); ++i) {
    const std::string_view line = TrimSpaces(input.ReadLine());
    ++signature.lines;
    // After $ACADVER comes its group code 1, then the value, so the value is the line after a "1".
    if (wantValue && previous == "1") {
      signature.acadVersion.assign(line);
      return signature;
    }
    if (line == "$ACADVER") wantValue = true;
    // Reaching ENTITIES or ENDSEC before $ACADVER ends the search with no version.
    if (line == "ENTITIES" || line == "ENDSEC") {
      if (!wantValue) return signature;
    }
    previous = line;
  }
  return signature;
}

bool IsModernVersion(const std::string& acadVersion) {
  if (acadVersion.size() != 6 || !acadVersion.starts_with("AC")) return false;
  int number = 0;
  for (std::size_t i = 2; i < 6; ++i) {
    if (acadVersion[i] < '0' || acadVersion[i] > '9') return false;
    number = number * 10 + (acadVersion[i] - '0');
  }
  // Example: "AC1009" gives 1009, not modern; "AC1015" is.
  return number >= 1012;
}

}  // namespace plenvo
