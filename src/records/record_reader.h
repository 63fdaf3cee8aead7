#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "records/text_flags.h"

namespace plenvo {

// The pen a Line or Arc record ends with, read from its tail; None when a Line record has no
// tail, Other when the tail is not one of the seven pen codes.
enum class RecordPen { None, Wire, Bus, Solid, Dotted, Dashed, DashDot, DashDotDot, Other };

struct LineShape {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  RecordPen pen = RecordPen::None;
};

// Counter-clockwise from startAngle to endAngle (whole degrees); equal angles are a full
// circle, as the circle record writes them.
struct ArcShape {
  double cx = 0, cy = 0, radius = 0;
  double startAngle = 0, endAngle = 0;
  RecordPen pen = RecordPen::None;
  bool FullCircle() const { return startAngle == endAngle; }
};

// The text between the quotes, as bytes of the records' code page; flags is the attribute word
// of rotation and alignment.
struct TextShape {
  std::string_view text;
  double x = 0, y = 0, height = 0;
  int flags = 0;
};

using RecordShape = std::variant<LineShape, ArcShape, TextShape>;

// The shape one record line stands for, read exactly as the record writer spells it (fields
// separated by one space, a Text record's text taken between its first and its last quote);
// none when the line is not a Line, Arc or Text record of that form. The TextShape's text
// points into the line.
std::optional<RecordShape> ReadRecordShape(std::string_view line);

}  // namespace plenvo
