/*
 * Moves the classic recognizer over a drawing one cursor line per step, and stops early when
 * watching and a watched kind would be lost. ReadOn needs the cursor that Read made and resumes on
 * it; LetGo drops the cursor but keeps the failure line.
 */
#include "run/classic_drawing_reader.h"

#include <algorithm>

#include "rules/drawing_cursor.h"
#include "text/line_reader.h"

namespace plenvo {

ClassicDrawingReader::ClassicDrawingReader(const PenSetup& pens, RecordWriter& writer,
                                           EntityRecognizer::ProgressHook progress)
    : recognizer_(pens, writer, std::move(progress)) {}

ClassicDrawingReader::~ClassicDrawingReader() = default;

void ClassicDrawingReader::StopWhenLosing(std::vector<std::string> kinds) {
  recognizer_.WatchKinds(std::move(kinds));
  watching_ = true;
}

void ClassicDrawingReader::Read(LineReader& input) {
  cursor_ = std::make_unique<DrawingCursor>(input);
  if (!watching_) {
    ReadOn();
    return;
  }
  // The recognizer is checked after each step, so the stop comes on the first line where it would
  // lose an entity.
  while (!cursor_->AtEnd()) {
    cursor_->Advance();
    recognizer_.RecognizeStep(*cursor_);
    if (recognizer_.wouldLose()) {
      stopped_ = true;
      return;
    }
  }
}

void ClassicDrawingReader::ReadOn() {
  stopped_ = false;
  while (!cursor_->AtEnd()) {
    cursor_->Advance();
    recognizer_.RecognizeStep(*cursor_);
  }
}

void ClassicDrawingReader::LetGo() {
  failureLine_ = FailureLine();
  cursor_.reset();
}

std::int64_t ClassicDrawingReader::FailureLine() const {
  return cursor_ ? std::int64_t{std::max(cursor_->line(), 0)} + 1 : failureLine_;
}

}  // namespace plenvo
