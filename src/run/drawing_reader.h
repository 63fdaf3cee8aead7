#pragma once

#include <cstdint>

#include "records/passed_over.h"

namespace plenvo {

class LineReader;

// A reader of a whole drawing as the run drives it: the classic rules or the modern reader,
// each writing its records as it reads.
class DrawingReader {
 public:
  virtual ~DrawingReader() = default;

  // Reads the drawing through. Throws Failure (a DrawingFailure names its line) and whatever
  // writing the records throws.
  virtual void Read(LineReader& input) = 0;
  // Lets go of the drawing, which is closed next; what the reader tells stays.
  virtual void LetGo() {}
  // What was not drawn, by reason and kind.
  virtual const PassedOver& passedOver() const = 0;
  // The 1-based line a failure that names no line of its own is reported on.
  virtual std::int64_t FailureLine() const = 0;
  // Characters of texts the records' code page lacks, written as '?'.
  virtual std::int64_t replacedCharacters() const { return 0; }
};

}  // namespace plenvo
