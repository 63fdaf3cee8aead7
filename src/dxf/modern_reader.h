#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "dxf/primitive.h"
#include "records/passed_over.h"

namespace plenvo {

class CodePage;
class LineReader;
struct PenSetup;

// The structure-aware reader: HEADER, TABLES (LAYER), BLOCKS and ENTITIES, each entity's
// groups in any order, drawn into primitives in model space. Holds the layer table and the
// block definitions; streams the ENTITIES section.
class ModernReader {
 public:
  using ProgressHook = std::function<void(std::int64_t line)>;

  // records: the code page the records' texts are written in.
  ModernReader(const PenSetup& pens, const CodePage& records, PrimitiveSink& sink,
               ProgressHook progress = {});
  ~ModernReader();
  ModernReader(const ModernReader&) = delete;
  ModernReader& operator=(const ModernReader&) = delete;

  // Reads the whole drawing. Throws DrawingFailure (a value that must be a number is not, a
  // number does not fit, a binary file) and whatever the sink throws.
  void Read(LineReader& input);

  // Entities not drawn, by reason and kind.
  const PassedOver& passedOver() const;
  // Lines read so far (the last line read when Read failed).
  std::int64_t lines() const;
  // Characters of texts and layer names the records' code page lacks, written as '?'.
  std::int64_t replacedCharacters() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plenvo
