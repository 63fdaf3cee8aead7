/*
 * Draws one status line that is rewritten in place with carriage returns, only when the stream is
 * a terminal, and formats the progress text it shows. Show remembers the width it drew so the next
 * text can pad over it, and Clear blanks that width so ordinary messages can be printed on the
 * line before the next Show draws it again.
 */
#include "cli/progress_line.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace plenvo {
namespace {

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream) : stream_(stream), terminal_(IsTerminal(stream)) {}

void ProgressLine::Show(const std::string& text) {
  if (!terminal_) return;
  // Spaces over what is left of a longer text: no escape sequences, so every console shows it.
  std::string line(1, '\r');
  line += text;
  // Example: after a 30-character text, a 25-character one gets 5 spaces to cover the old tail,
  // then a second CR and the text again, so the cursor stops right after it.
  if (text.size() < width_) line.append(width_ - text.size(), ' ');
  line += '\r';
  line += text;
  width_ = text.size();
  std::fputs(line.c_str(), stream_);
  std::fflush(stream_);
}

void ProgressLine::Clear() {
  if (!terminal_ || width_ == 0) return;
  std::string blank(1, '\r');
  blank.append(width_, ' ');
  blank += '\r';
  std::fputs(blank.c_str(), stream_);
  std::fflush(stream_);
  width_ = 0;
}

std::string ProgressText(std::size_t done, std::size_t total, std::int64_t records,
                         std::chrono::steady_clock::duration elapsed) {
  // Minutes are not wrapped into hours: 3725 seconds show as 62:05.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  const std::string ss = std::to_string(seconds % 60);
  return "plenvo-convert: " + std::to_string(done) + "/" + std::to_string(total) + " drawings, " +
         std::to_string(records) + " records, " + std::to_string(seconds / 60) + ":" +
         (ss.size() < 2 ? "0" : "") + ss;
}

}  // namespace plenvo
