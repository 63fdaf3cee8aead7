#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "text/failure.h"

namespace plenvo {

// A failure of the drawing found by the modern reader: a value that must be a number is not,
// or a number does not fit. line is the 1-based drawing line of the offending value, which the
// modern reader knows better than the run's cursor.
class DrawingFailure : public Failure {
 public:
  DrawingFailure(std::int64_t line, const std::string& reason)
      : Failure(FailureSubject::Drawing, reason), line_(line) {}
  DrawingFailure(std::int64_t line, FailureFacts facts)
      : Failure(FailureSubject::Drawing, std::move(facts)), line_(line) {}
  std::int64_t line() const { return line_; }

 private:
  std::int64_t line_;
};

}  // namespace plenvo
