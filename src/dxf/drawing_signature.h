#pragma once

#include <cstdint>
#include <string>

namespace plenvo {

class LineReader;

// What the start of a drawing says about it, read before a reader is chosen.
struct DrawingSignature {
  bool binary = false;      // an "AutoCAD Binary DXF" file
  std::string acadVersion;  // the HEADER's $ACADVER ("AC1015"), empty when absent
  std::int64_t lines = 0;   // lines read to find them
};

// Reads the HEADER up to $ACADVER (or the first line only, for a binary file). Never fails.
DrawingSignature ReadDrawingSignature(LineReader& input);

// True for AC1012 and later: the versions whose entities put handles and subclass markers
// before their layer.
bool IsModernVersion(const std::string& acadVersion);

inline constexpr const char* kBinaryDxfMessage =
    "binary DXF is not supported: save the drawing as ASCII DXF";

}  // namespace plenvo
