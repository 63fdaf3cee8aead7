#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plenvo {

class RecordSink;

// Spells the record lines of the record file, one line per call. Numbers are written with
// IntText. A failed write and a chord of WriteArcRecord beyond 32 bits throw Failure, and
// nothing is written for that record.
class RecordWriter {
 public:
  explicit RecordWriter(RecordSink& sink) : sink_(sink) {}

  // head x y height flags; head is "Text " and the text in double quotes.
  void WriteTextRecord(std::string_view head, std::int32_t x, std::int32_t y, std::int32_t height,
                       std::int16_t flags);
  // Line x1 y1 x2 y2, then the pen code (or nothing).
  void WriteLineRecord(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       std::string_view pen);
  // Arc cx cy r 0 0 and the solid pen: a full circle.
  void WriteCircleRecord(std::int32_t cx, std::int32_t cy, std::int32_t radius);
  // An Arc record, or a chord Line when the angles lie within 10 degrees of each other or
  // the chord is at most 30 units long; a chord leaves its start point in cx and cy.
  void WriteArcRecord(std::int32_t& cx, std::int32_t& cy, std::int32_t radius,
                      std::int32_t startAngle, std::int32_t endAngle);

 private:
  void Number(std::int64_t n);
  void Emit();

  RecordSink& sink_;
  std::string line_;  // reused for every record
};

}  // namespace plenvo
