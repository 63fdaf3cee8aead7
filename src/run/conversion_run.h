#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "settings/pen_table.h"
#include "text/file_paths.h"

namespace plenvo {

class LineReader;
class RecordSink;

// A failure the user can act on, thrown by an operation of the environment or by the run: its
// explanation becomes the second line of the run's message, under "ConvertErr". what() is the
// technical reason, as for any other failure.
class ExplainedFailure : public std::runtime_error {
 public:
  ExplainedFailure(const std::string& reason, std::string explanation)
      : std::runtime_error(reason), explanation_(std::move(explanation)) {}
  const std::string& explanation() const noexcept { return explanation_; }

 private:
  std::string explanation_;
};

// The window system's standard pointers the run shows.
enum class MousePointer { Default = 0, Hourglass = 11, ArrowQuestion = 14 };

// What the caller provides: the window's services, the files, and the hand-off. Every
// operation may throw; a throw is a failure of the run at that point.
class RunEnvironment {
 public:
  virtual ~RunEnvironment() = default;

  virtual void ClearClipboard() = 0;
  virtual void SetMousePointer(MousePointer pointer) = 0;
  virtual void SetProgressMin(float value) = 0;
  virtual void SetProgressMax(float value) = 0;
  virtual void SetProgressValue(float value) = 0;
  virtual void ShowMessage(const std::string& text) = 0;

  // The path as the platform opens it; Windows upper-cases it (as wide text).
  virtual PathString CanonicalPath(const PathString& path) { return path; }
  // Opens the drawing for reading (throws TextFileError).
  virtual std::unique_ptr<LineReader> OpenDrawing(const PathString& path) = 0;
  // The directory of the program, where the record file lives.
  virtual PathString ProgramDirectory() = 0;
  // Where the record file goes when it cannot be created in the program's directory (a folder
  // of the user's own, created by the run when needed); empty: nowhere else.
  virtual PathString SpareRecordDirectory() { return {}; }
  // Creates or empties the record file (throws TextFileError).
  virtual std::unique_ptr<RecordSink> OpenRecordFile(const PathString& path) = 0;
  // The finished, closed record file goes to its destination; empties currentPath.
  virtual void HandOffRecords(const PathString& recordFilePath, PathString& currentPath) = 0;
};

// A run with no window behind it (the command line, tests, fuzzing): the window's services
// do nothing.
class WindowlessEnvironment : public RunEnvironment {
 public:
  void ClearClipboard() override {}
  void SetMousePointer(MousePointer) override {}
  void SetProgressMin(float) override {}
  void SetProgressMax(float) override {}
  void SetProgressValue(float) override {}
  void ShowMessage(const std::string&) override {}
};

// The file list's directory and selected file name.
struct DrawingLocation {
  PathString directory;
  PathString fileName;
};

struct ConvertRequest {
  std::optional<DrawingLocation> drawing;  // none: no file selected
  std::optional<SelectedPreset> preset;    // none: no option button set
};

// What lasts between runs: the pen table and scales (kept when no preset is selected) and the
// path of the last drawing.
struct RunMembers {
  PenSetup pens;
  PathString currentPath;
};

enum class FailureStage { None, SetUp, Loop, HandOff };
enum class FailureSubject { Drawing, Settings, RecordFile };

struct ConvertOutcome {
  bool succeeded = false;
  FailureStage stage = FailureStage::None;
  FailureSubject subject = FailureSubject::Drawing;
  std::string reason;
  // What the user can do about it, shown under "ConvertErr"; empty for most failures.
  std::string explanation;
  std::int64_t line = 0;  // 1-based drawing line a loop failure happened on
  std::int64_t records = 0;
  std::int64_t passedOverNames = 0;  // see EntityRecognizer::passedOverNames
};

// The record file's name in the program directory.
PathString RecordFileName();

// One complete conversion: set-up (pen table, paths, counting pass, record file), the loop
// over the drawing, the hand-off. Every failure ends with the message "ConvertErr" shown (with
// the explanation as a second line where there is one), the clipboard cleared (as far as it can
// be: a clipboard that stays held does not replace the message) and the files released; the
// outcome says where and why.
//
// The record file is created in the program's directory, or else in the spare record
// directory; where neither can be written, the explanation names the file.
ConvertOutcome ConvertFile(const ConvertRequest& request, RunMembers& members,
                           RunEnvironment& environment);

}  // namespace plenvo
