#include "records/record_writer.h"

#include <cmath>
#include <cstdlib>

#include "rules/pen_codes.h"
#include "rules/value_rules.h"
#include "text/failure.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

// Not the full-precision pi: the target CAD's arcs were always computed with this value,
// and the floors of near-zero offsets (-1 at 90 and 180 degrees) depend on it.
constexpr double kPi = 3.141592654;

constexpr int kChordAngleLimit = 10;
constexpr double kChordLengthLimit = 30.0;

double Radians(std::int32_t degrees) { return static_cast<double>(degrees) * kPi / 180.0; }

}  // namespace

void RecordWriter::Number(std::int64_t n) {
  line_.push_back(' ');
  AppendIntText(line_, n);
}

void RecordWriter::Emit() { sink_.WriteLine(line_); }

void RecordWriter::WriteTextRecord(std::string_view head, std::int32_t x, std::int32_t y,
                                   std::int32_t height, std::int16_t flags) {
  line_.assign(head);
  Number(x);
  Number(y);
  Number(height);
  Number(flags);
  Emit();
}

void RecordWriter::WriteLineRecord(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, std::string_view pen) {
  line_.assign("Line");
  Number(x1);
  Number(y1);
  Number(x2);
  Number(y2);
  line_.append(pen);
  Emit();
}

void RecordWriter::WriteCircleRecord(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  line_.assign("Arc");
  Number(cx);
  Number(cy);
  Number(radius);
  line_.append(" 0 0");
  line_.append(PenCode(PenStyle::Solid));
  Emit();
}

void RecordWriter::WriteArcRecord(std::int32_t& cx, std::int32_t& cy, std::int32_t radius,
                                  std::int32_t startAngle, std::int32_t endAngle) {
  const double start = Radians(startAngle);
  const double end = Radians(endAngle);
  const double r = radius;
  const double startX = r * std::cos(start);
  const double startY = r * std::sin(start);
  const double endX = r * std::cos(end);
  // Kept in single precision, as the target CAD's arcs always were: it moves y2 by one
  // where the double lies a hair below an integer.
  const float endY = static_cast<float>(r * std::sin(end));
  const double dx = endX - startX;
  const double dy = static_cast<double>(endY) - startY;
  const double chord = std::sqrt(dx * dx + dy * dy);

  if (std::abs(startAngle - endAngle) <= kChordAngleLimit || chord <= kChordLengthLimit) {
    // x2 stays a whole double without a range test; the others must fit in 32 bits.
    const double x2 = cx + std::floor(endX);
    std::int32_t x1 = 0, y1 = 0, y2 = 0;
    try {
      y2 = RoundHalfEven(cy + std::floor(static_cast<double>(endY)));
      x1 = RoundHalfEven(cx + std::floor(startX));
      y1 = RoundHalfEven(cy + std::floor(startY));
    } catch (const ValueRuleError&) {
      throw Failure(FailureSubject::Drawing, OfKind(FailureKind::ChordBeyondRange));
    }
    line_.assign("Line");
    Number(x1);
    Number(y1);
    line_.push_back(' ');
    char buffer[kNumberTextCapacity];
    line_.append(buffer, NumberTextInto(x2, buffer));
    Number(y2);
    line_.append(PenCode(PenStyle::Solid));
    Emit();
    cx = x1;
    cy = y1;
    return;
  }
  line_.assign("Arc");
  Number(cx);
  Number(cy);
  Number(radius);
  Number(startAngle);
  Number(endAngle);
  line_.append(PenCode(PenStyle::Solid));
  Emit();
}

}  // namespace plenvo
