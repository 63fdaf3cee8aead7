#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/conversion_run.h"
#include "text/line_reader.h"

namespace plenvo {

struct MemoryConversion {
  ConvertOutcome outcome;
  std::string records;  // what the record file holds when the run ends
};

// The whole run over a drawing held in memory, with no window: for fuzzing, benchmarks and
// tests (which read it in small chunks to cross every buffer boundary).
MemoryConversion ConvertFromMemory(std::string_view drawing,
                                   const std::optional<SelectedPreset>& preset,
                                   std::size_t chunkSize = LineReader::kDefaultChunkSize,
                                   ReaderMode reader = ReaderMode::Auto);

}  // namespace plenvo
