#pragma once

#include <algorithm>

#include "dxf/modern_reader.h"
#include "run/drawing_reader.h"

namespace plenvo {

// The modern reader behind the reader interface.
class ModernDrawingReader final : public DrawingReader {
 public:
  ModernDrawingReader(const PenSetup& pens, const CodePage& records, PrimitiveSink& sink,
                      ModernReader::ProgressHook progress)
      : reader_(pens, records, sink, std::move(progress)) {}

  void Read(LineReader& input) override { reader_.Read(input); }
  const PassedOver& passedOver() const override { return reader_.passedOver(); }
  // A failed write names the line the reader had read up to.
  std::int64_t FailureLine() const override { return std::max<std::int64_t>(reader_.lines(), 1); }
  std::int64_t replacedCharacters() const override { return reader_.replacedCharacters(); }

 private:
  ModernReader reader_;
};

}  // namespace plenvo
