#pragma once

#include <cstdint>
#include <string_view>

namespace plenvo {

// What the modern reader draws, in drawing units, before any scaling: every value is exact
// where it was read from the file and computed in double precision where a transform, a bulge
// or a curve made it.
enum class PrimitiveKind { Line, Arc, Circle, Text };

struct Primitive {
  PrimitiveKind kind = PrimitiveKind::Line;
  std::string_view layer;  // the layer it is drawn on (a block's layer 0 is the INSERT's)
  std::string_view pen;    // Line: the pen code, or empty for none
  // Line: from (x1, y1) to (x2, y2). Arc, Circle: the centre. Text: the insertion point.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double radius = 0;                    // Arc, Circle
  double startAngle = 0, endAngle = 0;  // Arc: degrees, counter-clockwise from start to end
  double height = 0, rotation = 0;      // Text: height, rotation in degrees
  int horizontal = 0;                   // Text: horizontal alignment (DXF group 72)
  int vertical = 0;                     // Text: vertical alignment (DXF group 73)
  std::string_view text;                // Text: in the records' code page
  // The 1-based drawing line each value came from (x1, y1, x2, y2, radius or height); a
  // computed value names the line of the entity that made it.
  std::int64_t lines[5] = {0, 0, 0, 0, 0};
  // A value was computed (a transform, a bulge): it is not the drawing's own number.
  bool computed = false;
};

// Where primitives go: the record writer in a conversion, a list in a test.
class PrimitiveSink {
 public:
  virtual ~PrimitiveSink() = default;
  // Throws DrawingFailure when a value cannot become a record.
  virtual void Draw(const Primitive& primitive) = 0;
};

}  // namespace plenvo
