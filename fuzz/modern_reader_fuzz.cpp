// The modern reader from memory, through the records: any bytes give records or a failure with
// its line, never a crash, a hang or unbounded memory; a value read from the drawing is finite,
// and neither the records, the failure nor the passed-over counts depend on how the input is cut
// into chunks.
//
// Input: byte 0 picks the pen mapping (bit 0: Layer, bit 1: Color) and the chunk size of the
// second read (the rest of the byte), then the drawing.

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_failure.h"
#include "dxf/modern_reader.h"
#include "dxf/record_primitive_sink.h"
#include "fuzz_input.h"
#include "records/record_writer.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"
#include "text/code_page.h"
#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"

using namespace plenvo;

namespace {

// Collects the records the primitives become, through the same sink a conversion uses.
class StringRecords final : public RecordSink {
 public:
  void WriteLine(std::string_view line) override {
    PLENVO_FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    text.append(line);
    text += '\n';
  }
  void Close() override {}
  std::string text;
};

// Checks each primitive on its way to the records: a value read from the drawing is a finite
// number, and every value names a line of the drawing.
class CheckingSink final : public PrimitiveSink {
 public:
  CheckingSink(PrimitiveSink& inner, std::int64_t& lines) : inner_(inner), lines_(lines) {}
  void Draw(const Primitive& p) override {
    if (!p.computed) {
      for (const double value :
           {p.x1, p.y1, p.x2, p.y2, p.radius, p.startAngle, p.endAngle, p.height, p.rotation})
        PLENVO_FUZZ_CHECK(std::isfinite(value));
    }
    for (const auto line : p.lines) PLENVO_FUZZ_CHECK(line >= 0 && line <= lines_);
    inner_.Draw(p);
  }

 private:
  PrimitiveSink& inner_;
  std::int64_t& lines_;
};

struct Outcome {
  std::string records;
  std::string failure;
  std::vector<std::string> passedOver;
};

Outcome ReadOnce(std::string_view drawing, const PenSetup& pens, std::size_t chunk,
                 std::int64_t lines) {
  StringRecords records;
  RecordWriter writer(records);
  RecordPrimitiveSink recordSink(writer, pens);
  CheckingSink checking(recordSink, lines);
  static const CodePage codePage = CodePage::Default();
  ModernReader reader(pens, codePage, checking);
  Outcome outcome;
  try {
    LineReader input(MemoryBytes(drawing), chunk);
    reader.Read(input);
  } catch (const DrawingFailure& failure) {
    outcome.failure = std::to_string(failure.line()) + ": " + failure.what();
    PLENVO_FUZZ_CHECK(failure.line() >= 1 && failure.line() <= lines);
  } catch (const Failure& failure) {
    outcome.failure = failure.what();
  }
  PLENVO_FUZZ_CHECK(outcome.failure.find('\n') == std::string::npos);
  outcome.records = std::move(records.text);
  outcome.passedOver = reader.passedOver().Lines();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  PenSetup pens;
  pens.scaleX = pens.scaleY = pens.scaleText = 1000.0f;
  if (data[0] & 1) pens.table[kMappingModeSlot] = std::string(kMappingLayer);
  if (data[0] & 2) pens.table[kMappingModeSlot] = std::string(kMappingColor);
  pens.table[1] = std::string(PenCode(PenStyle::Solid));
  pens.table[3] = std::string(PenCode(PenStyle::Dashed));
  const std::size_t chunk = 1 + (data[0] >> 2);
  // An exact-size copy, so a read past the end is a fault the sanitizers see.
  const std::vector<char> bytes(data + 1, data + size);
  const std::string_view drawing(bytes.data(), bytes.size());

  std::int64_t lines = 0;
  {
    LineReader counter(MemoryBytes(drawing), drawing.size() + 1);
    lines = counter.CountRemainingLines();
  }
  const Outcome whole = ReadOnce(drawing, pens, drawing.size() + 1, lines);
  const Outcome pieces = ReadOnce(drawing, pens, chunk, lines);
  PLENVO_FUZZ_CHECK(whole.records == pieces.records);
  PLENVO_FUZZ_CHECK(whole.failure == pieces.failure);
  PLENVO_FUZZ_CHECK(whole.passedOver == pieces.passedOver);
  return 0;
}
