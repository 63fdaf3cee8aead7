#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plenvo {

class LineReader;

// One group of a drawing: its code, its value trimmed of spaces, and the 1-based line number of
// the value. The values refer to the reader's bytes and are valid until the next Next().
struct GroupPair {
  int code = 0;
  std::string_view value;
  std::string_view untrimmed;  // the value line as written: an MTEXT's pieces keep their spaces
  std::int64_t line = 0;
};

// Reads a drawing as group pairs: a code line, then a value line.
class GroupReader {
 public:
  explicit GroupReader(LineReader& input) : input_(input) {}

  // The next pair; false at the end of the input. A code line without a value line after it
  // (a truncated file) also ends the input, and truncated() says so. Throws DrawingFailure
  // when a code line does not hold a whole number.
  bool Next(GroupPair& pair);

  bool truncated() const { return truncated_; }
  // Lines read so far.
  std::int64_t lines() const { return lines_; }

 private:
  LineReader& input_;
  std::int64_t lines_ = 0;
  bool truncated_ = false;
};

}  // namespace plenvo
