#pragma once

#include <cstdint>
#include <string>

#include "dxf/primitive.h"
#include "records/record_writer.h"

namespace plenvo {

struct PenSetup;

// Writes primitives as records through the record writer, scaled by the classic value rules:
// x, y and text height floored, a radius rounded, angles rounded and taken Mod 360.
class RecordPrimitiveSink final : public PrimitiveSink {
 public:
  RecordPrimitiveSink(RecordWriter& writer, const PenSetup& pens) : writer_(writer), pens_(pens) {}

  // Throws DrawingFailure (a value that does not fit in 32 bits once scaled) and whatever the
  // writer throws for a failed write.
  void Draw(const Primitive& primitive) override;

 private:
  void DrawArc(const Primitive& primitive);

  RecordWriter& writer_;
  const PenSetup& pens_;
  std::string head_;
};

// The scaled value of x: RoundHalfEven(floor(NumberText(x * scale))) as ScaledFloor gives it for
// x's shortest round-trip text. Throws ValueRuleError(OutOfRange).
std::int32_t ScaledFloorOf(double x, float scale);
// The same, rounded half to even instead of floored (ScaledRound).
std::int32_t ScaledRoundOf(double x, float scale);

}  // namespace plenvo
