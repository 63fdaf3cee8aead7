#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace plenvo {

// One line of progress redrawn in place, on a terminal only: in a pipe or a file it never
// appears, so logs hold only the messages.
class ProgressLine {
 public:
  explicit ProgressLine(std::FILE* stream);

  bool shown() const { return terminal_; }
  // Replaces the line's text.
  void Show(const std::string& text);
  // Empties the line, so a message can be printed on it; the next Show draws it again.
  void Clear();

 private:
  std::FILE* stream_;
  bool terminal_;
  std::size_t width_ = 0;  // of the text on screen now
};

// "12/200 drawings, 34567 records, 0:05"
std::string ProgressText(std::size_t done, std::size_t total, std::int64_t records,
                         std::chrono::steady_clock::duration elapsed);

}  // namespace plenvo
