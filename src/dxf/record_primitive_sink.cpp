/*
 * Writes each Primitive as a line, circle, arc or text record through the RecordWriter. Every
 * value is scaled by the PenSetup's x, y or text scale, each with its own floor or round rule. A
 * value that cannot be scaled becomes a DrawingFailure naming the drawing line kept for it in
 * primitive.lines. An arc whose two ends round to the same degree becomes a circle or a chord
 * instead.
 */
#include "dxf/record_primitive_sink.h"

#include <cmath>

#include "dxf/drawing_failure.h"
#include "records/text_flags.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"
#include "rules/value_rules.h"

namespace plenvo {
namespace {

double Product(double x, float scale) {
  // An infinite or NaN product fails before any rounding is attempted.
  const double product = x * static_cast<double>(scale);
  if (!std::isfinite(product)) throw ValueRuleError(ValueFault::OutOfRange);
  return product;
}

// The value at slot index of the primitive, scaled, or a failure that names its line.
template <class Scale>
std::int32_t Scaled(const Primitive& primitive, int index, double value, Scale scale,
                    const char* what) {
  // Turns a ValueRuleError from the scale into a DrawingFailure naming the line kept in slot
  // index, so the message points at the value's own drawing line.
  try {
    return scale(value);
  } catch (const ValueRuleError&) {
    throw DrawingFailure(primitive.lines[index],
                         OfValue(FailureKind::CoordinateBeyondRange, {}, what));
  }
}

std::int32_t Degrees(const Primitive& primitive, double angle) {
  try {
    // Rounds to whole degrees, then takes the remainder: 359.6 gives 360 and then 0. A negative
    // angle keeps its sign, so -30.4 gives -30.
    return RoundHalfEven(angle) % 360;
  } catch (const ValueRuleError&) {
    throw DrawingFailure(primitive.lines[0], OfKind(FailureKind::AngleBeyondRange));
  }
}

}  // namespace

// StrictNumber reads a shortest round-trip text back as the very double it came from, so
// scaling the double is scaling its text.
std::int32_t ScaledFloorOf(double x, float scale) {
  return RoundHalfEven(ReadBackFloor(Product(x, scale)));
}

std::int32_t ScaledRoundOf(double x, float scale) {
  return RoundHalfEven(ReadBackRound(Product(x, scale)));
}

void RecordPrimitiveSink::Draw(const Primitive& p) {
  // x values use scaleX and y values use scaleY, both floored.
  const auto floorX = [this](double v) { return ScaledFloorOf(v, pens_.scaleX); };
  const auto floorY = [this](double v) { return ScaledFloorOf(v, pens_.scaleY); };
  switch (p.kind) {
    case PrimitiveKind::Line: {
      // Slots 0 to 3 name the lines that x1, y1, x2 and y2 came from.
      const std::int32_t x1 = Scaled(p, 0, p.x1, floorX, "x");
      const std::int32_t y1 = Scaled(p, 1, p.y1, floorY, "y");
      const std::int32_t x2 = Scaled(p, 2, p.x2, floorX, "x");
      const std::int32_t y2 = Scaled(p, 3, p.y2, floorY, "y");
      writer_.WriteLineRecord(x1, y1, x2, y2, p.pen);
      return;
    }
    case PrimitiveKind::Circle: {
      const std::int32_t cx = Scaled(p, 0, p.x1, floorX, "x");
      const std::int32_t cy = Scaled(p, 1, p.y1, floorY, "y");
      // The radius uses slot 4 and is rounded, not floored. It is scaled by scaleY.
      const std::int32_t r = Scaled(
          p, 4, p.radius, [this](double v) { return ScaledRoundOf(v, pens_.scaleY); }, "radius");
      writer_.WriteCircleRecord(cx, cy, r);
      return;
    }
    case PrimitiveKind::Arc: DrawArc(p); return;
    case PrimitiveKind::Text: {
      const std::int32_t x = Scaled(p, 0, p.x1, floorX, "x");
      const std::int32_t y = Scaled(p, 1, p.y1, floorY, "y");
      const std::int32_t height = Scaled(
          p, 4, p.height, [this](double v) { return ScaledFloorOf(v, pens_.scaleText); }, "height");
      // Combines the quarter-turn bits, taken from the rotation in whole degrees, with the
      // alignment bits from groups 72 and 73.
      const auto flags =
          static_cast<std::int16_t>(QuarterTurnBits(Degrees(p, p.rotation)) |
                                    HorizontalBits(HorizontalOfGroup72(p.horizontal)) |
                                    VerticalBits(VerticalOfGroup73(p.vertical)));
      // head_ is reused from call to call. The text goes between the quotes exactly as stored.
      head_.assign("Text \"");
      head_.append(p.text);
      head_.push_back('"');
      writer_.WriteTextRecord(head_, x, y, height, flags);
      return;
    }
  }
}

void RecordPrimitiveSink::DrawArc(const Primitive& p) {
  const auto floorX = [this](double v) { return ScaledFloorOf(v, pens_.scaleX); };
  const auto floorY = [this](double v) { return ScaledFloorOf(v, pens_.scaleY); };
  std::int32_t cx = Scaled(p, 0, p.x1, floorX, "x");
  std::int32_t cy = Scaled(p, 1, p.y1, floorY, "y");
  const std::int32_t r = Scaled(
      p, 4, p.radius, [this](double v) { return ScaledRoundOf(v, pens_.scaleY); }, "radius");
  const std::int32_t start = Degrees(p, p.startAngle);
  const std::int32_t end = Degrees(p, p.endAngle);
  if (start == end) {
    // Both ends round to one degree: nearly a full turn is a circle, nearly nothing a chord.
    double sweep = std::fmod(p.endAngle - p.startAngle, 360.0);
    if (sweep < 0) sweep += 360.0;
    if (sweep > 180.0) {
      writer_.WriteCircleRecord(cx, cy, r);
      return;
    }
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    // The chord's ends come from the unscaled centre, radius and angles, and are scaled
    // afterwards. They report the centre's slots 0 and 1 if they fail.
    const double x1 = p.x1 + p.radius * std::cos(p.startAngle * kRadians);
    const double y1 = p.y1 + p.radius * std::sin(p.startAngle * kRadians);
    const double x2 = p.x1 + p.radius * std::cos(p.endAngle * kRadians);
    const double y2 = p.y1 + p.radius * std::sin(p.endAngle * kRadians);
    writer_.WriteLineRecord(Scaled(p, 0, x1, floorX, "x"), Scaled(p, 1, y1, floorY, "y"),
                            Scaled(p, 0, x2, floorX, "x"), Scaled(p, 1, y2, floorY, "y"),
                            PenCode(PenStyle::Solid));
    return;
  }
  // A content failure from the writer becomes a DrawingFailure on the line in slot 0. Any other
  // failure is a failed write and is rethrown unchanged.
  try {
    writer_.WriteArcRecord(cx, cy, r, start, end);
  } catch (const Failure& failure) {
    if (failure.cause() != FailureCause::Content) throw;  // a failed write
    throw DrawingFailure(p.lines[0], failure.facts());
  }
}

}  // namespace plenvo
