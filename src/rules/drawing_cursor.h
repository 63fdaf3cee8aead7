#pragma once

#include <cstdint>

#include "rules/group_pair_window.h"
#include "text/line_reader.h"

namespace plenvo {

// The drawing as a reader walks it: the line reader and the window over its last three lines,
// moved on one line at a time. The window borrows the reader's bytes and keeps its own copy
// of them only when the reader is about to reuse its buffer, so millions of short lines are
// never copied.
class DrawingCursor {
 public:
  // A drawing has at most this many lines: a line number must fit the line counter.
  static constexpr std::int32_t kMostLines = INT32_MAX;

  explicit DrawingCursor(LineReader& reader);
  ~DrawingCursor();
  DrawingCursor(const DrawingCursor&) = delete;
  DrawingCursor& operator=(const DrawingCursor&) = delete;

  const GroupPairWindow& window() const { return window_; }
  // The 0-based number of the line in slot 2; -1 before the first line.
  std::int32_t line() const { return line_; }

  bool AtEnd() { return reader_.AtEnd(); }

  // Slot 0 takes slot 1, slot 1 slot 2, slot 2 the next line, and line() goes up by one.
  // Throws Failure at the end of the file, where a group's value stood in slot 2, and beyond
  // kMostLines lines.
  void Advance() {
    if (reader_.AtEnd()) [[unlikely]]
      ThrowAtEnd();
    if (line_ == kMostLines - 1) [[unlikely]]
      ThrowTooManyLines();
    window_.ShiftBorrowed(reader_.ReadLine());
    ++line_;
  }

 private:
  [[noreturn]] void ThrowAtEnd() const;
  [[noreturn]] static void ThrowTooManyLines();

  LineReader& reader_;
  GroupPairWindow window_;
  std::int32_t line_ = -1;
};

}  // namespace plenvo
