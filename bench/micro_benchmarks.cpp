// Micro-benchmarks of the hot value rules and the record writer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_writer.h"
#include "rules/value_rules.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

// Signed, unsigned, integer and six-decimal spellings, cycled so no single value is timed alone.
const std::vector<std::string> kCoordinates = {"-123.456789", "1.5",   "0.0", "417.250000",
                                               "-0.0025",     "1.001", "12",  "-499.999999"};

void BM_LeadingNumberGroupCode(benchmark::State& state) {
  // Group codes as a DXF file spells them, some with leading spaces.
  const std::vector<std::string> codes = {"  0", "10", " 20", "8", "62", "40"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LeadingNumber(codes[i++ % codes.size()]));
  }
}
BENCHMARK(BM_LeadingNumberGroupCode);

void BM_StrictNumber(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(StrictNumber(kCoordinates[i++ % kCoordinates.size()]));
  }
}
BENCHMARK(BM_StrictNumber);

void BM_ScaledFloor(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // Scales by 1000 straight from the text; the next benchmark times the same scale through a
    // double and a text read-back for comparison.
    benchmark::DoNotOptimize(ScaledFloor(kCoordinates[i++ % kCoordinates.size()], 1000.0f));
  }
}
BENCHMARK(BM_ScaledFloor);

void BM_ScaledFloorThroughText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const double product = StrictNumber(kCoordinates[i++ % kCoordinates.size()]) * 1000.0;
    benchmark::DoNotOptimize(RoundHalfEven(ReadBackFloorByText(product)));
  }
}
BENCHMARK(BM_ScaledFloorThroughText);

void BM_NumberText(benchmark::State& state) {
  double x = 1234.5678901;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NumberText(x));
    // x moves each time so every call formats a different value.
    x += 0.001;
  }
}
BENCHMARK(BM_NumberText);

// Discards the lines so only the spelling is measured.
class NullSink final : public RecordSink {
 public:
  // Marks the text's data as used so the writer's spelling is not optimized away.
  void WriteLine(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void Close() override {}
};

void BM_WriteLineRecord(benchmark::State& state) {
  NullSink sink;
  RecordWriter writer(sink);
  std::int32_t x = -123456;
  for (auto _ : state) {
    // x is raised each time so the numbers spelled change.
    writer.WriteLineRecord(x, 250000, x + 5000, -98765, " 8 513 0 0");
    ++x;
  }
}
BENCHMARK(BM_WriteLineRecord);

void BM_WriteArcRecord(benchmark::State& state) {
  NullSink sink;
  RecordWriter writer(sink);
  std::int32_t angle = 0;
  for (auto _ : state) {
    std::int32_t cx = 1000;
    std::int32_t cy = 2000;
    // Angles stay in 0 to 359, the end 90 degrees past the start.
    writer.WriteArcRecord(cx, cy, 500, angle % 360, (angle + 90) % 360);
    ++angle;
  }
}
BENCHMARK(BM_WriteArcRecord);

}  // namespace
}  // namespace plenvo
