#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace plenvo {

// The modern reader cannot go on: a value that must be a number is not, or a number does not
// fit. line is the 1-based drawing line of the offending value; what() says why, for the user.
class DrawingFailure : public std::runtime_error {
 public:
  DrawingFailure(std::int64_t line, const std::string& reason)
      : std::runtime_error(reason), line_(line) {}
  std::int64_t line() const { return line_; }

 private:
  std::int64_t line_;
};

}  // namespace plenvo
