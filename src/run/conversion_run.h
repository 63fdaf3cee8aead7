#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "records/passed_over.h"
#include "run/window_feedback.h"
#include "settings/pen_table.h"
#include "settings/reader_mode.h"
#include "text/code_page.h"
#include "text/failure.h"
#include "text/file_paths.h"

namespace plenvo {

class LineReader;
class RecordSink;
struct ConvertOutcome;

// What the caller provides: the window, the files, and the hand-off. Every operation may
// throw; a throw is a failure of the run at that point.
class RunEnvironment {
 public:
  virtual ~RunEnvironment() = default;

  // What the user sees while the run works.
  virtual WindowFeedback& Feedback() = 0;

  // The path as the platform opens it; Windows upper-cases it (as wide text).
  virtual PathString CanonicalPath(const PathString& path) { return path; }
  // Opens the drawing for reading (throws Failure): the file's bytes, unless the caller reads
  // them from elsewhere.
  virtual std::unique_ptr<LineReader> OpenDrawing(const PathString& path);
  // The directory of the program, where the record file lives.
  virtual PathString ProgramDirectory() = 0;
  // Where the record file goes when it cannot be created in the program's directory (a folder
  // of the user's own, made by the run when needed); empty: nowhere else.
  virtual PathString SpareRecordDirectory() { return {}; }
  // Creates or empties the record file (throws Failure).
  virtual std::unique_ptr<RecordSink> OpenRecordFile(const PathString& path) = 0;
  // Whether the record file, once written to and closed, may be opened again, empty.
  virtual bool CanReopenRecordFile() const { return true; }
  // What the reader passed over, told just before the hand-off, so the hand-off can say it.
  virtual void NotePassedOver(const PassedOver&) {}
  // The records written and the characters written as ?, told just before the hand-off.
  virtual void NoteRecords(std::int64_t /*records*/, std::int64_t /*replacedCharacters*/) {}
  // The finished, closed record file goes to its destination; empties currentPath.
  virtual void HandOffRecords(const PathString& recordFilePath, PathString& currentPath) = 0;
  // The text of a failed run's message: "ConvertErr", then a line that says why. By default
  // that line is the explanation, where there is one.
  virtual std::string FailureMessage(const ConvertOutcome& outcome);
};

// A run with no window behind it (the command line, tests, fuzzing).
class WindowlessEnvironment : public RunEnvironment {
 public:
  WindowFeedback& Feedback() override { return noWindow_; }

 private:
  NoWindowFeedback noWindow_;
};

// The file list's directory and selected file name.
struct DrawingLocation {
  PathString directory;
  PathString fileName;
};

struct ConvertRequest {
  std::optional<DrawingLocation> drawing;  // none: no file selected
  std::optional<SelectedPreset> preset;    // none: no option button set
  ReaderMode reader = ReaderMode::Auto;
  // The code page the modern reader writes texts in; none: CodePage::Default().
  const CodePage* recordCodePage = nullptr;
};

// What lasts between runs: the pen table and scales (kept when no preset is selected) and the
// path of the last drawing.
struct RunMembers {
  PenSetup pens;
  PathString currentPath;
};

enum class FailureStage { None, SetUp, Loop, HandOff };

struct ConvertOutcome {
  bool succeeded = false;
  FailureStage stage = FailureStage::None;
  FailureSubject subject = FailureSubject::Drawing;
  std::string reason;
  // What failed, with the facts its messages name (the reason's kind).
  FailureFacts facts;
  // What the user can do about it, shown under "ConvertErr"; empty for most failures.
  std::string explanation;
  std::int64_t line = 0;  // 1-based drawing line a loop failure happened on
  std::int64_t records = 0;
  // Records by kind; a chord counts as a Line record.
  std::int64_t lineRecords = 0, arcRecords = 0, textRecords = 0;
  std::int64_t passedOverNames = 0;  // see EntityRecognizer::passedOverNames
  bool modern = false;               // the modern reader converted the drawing
  // Not empty when auto began with the classic rules and gave the drawing to the modern reader
  // because they would lose an entity: the first kind they would lose.
  std::string switchedFor;
  // Not empty when auto would have switched but the records already written could not be
  // taken back (standard output, a preview): the kind the classic rules then lost.
  std::string keptClassicFor;
  std::int64_t replacedCharacters = 0;  // characters the records' code page lacks, written ?
  PassedOver passedOver;                // what the reader did not draw, whichever it was
};

// The record file's name in the program directory.
PathString RecordFileName();

// One complete conversion: set-up (pen table, paths, counting pass, reader choice, record
// file), the loop over the drawing, the hand-off. Every failure ends with the environment's
// FailureMessage shown with the error icon, the clipboard cleared (as far as it can be: a
// clipboard that stays held does not replace the message) and the files released; the outcome
// says where and why.
//
// The record file is created in the program's directory, or else in the spare record
// directory; where neither can be written, the explanation names the file.
ConvertOutcome ConvertFile(const ConvertRequest& request, RunMembers& members,
                           RunEnvironment& environment);

}  // namespace plenvo
