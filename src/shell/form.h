#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "run/conversion_run.h"
#include "settings/pen_table.h"
#include "settings/presets.h"
#include "shell/completion_message.h"
#include "shell/window_services.h"
#include "text/code_page.h"
#include "text/file_paths.h"

namespace plenvo {

// The caption the start-up sets: "Plenvo Ver" and the three version numbers as plain digits,
// nothing between them (0.1.5 gives "Plenvo Ver015").
std::string CaptionText(const ApplicationVersion& version);

// The help path: the program directory (a drive root cut to its drive) + "\plenvo.hlp>help";
// the part after ">" names the help viewer's window. Not upper-cased.
PathString HelpPath(const PathString& programDirectory);

// The window object: the program's lasting state and the handlers of its events. Everything it
// needs of the window system goes through WindowServices; the lists raise OnDrive1Change and
// OnDir1Change on it, nested, when they change.
//
// The handlers never throw: a failure is reported with the handler's own message (or ignored
// where the handler has no failure path), as the window procedure cannot pass it on.
class Form1 {
 public:
  Form1(WindowServices& services, CodePage codePage);
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Start-up, before the window is shown. False when another instance is running: its window
  // has been brought to the front, and the program must end at once, nothing else done.
  // Throws when a window service fails.
  bool Load();
  // The window is about to close: every member goes back to its initial state.
  void QueryUnload() noexcept;

  void OnFormGotFocus() noexcept;
  void OnFormMouseMove() noexcept;
  void OnDrive1Change() noexcept;
  void OnDrive1GotFocus() noexcept;
  void OnDir1Change() noexcept;
  void OnDir1GotFocus() noexcept;
  void OnDir1MouseMove() noexcept;
  void OnFile1Click() noexcept;
  void OnFile1DblClick() noexcept;
  void OnFile1GotFocus() noexcept;
  void OnFile1MouseMove() noexcept;
  void OnCommand1Click() noexcept;
  // Files dropped on the window. One DXF file (its name ends in .dxf, in any case) moves the
  // lists to its folder and converts it as a double-click on it in File1 would; anything else
  // gets a short message and changes nothing.
  void OnDropFiles(const std::vector<PathString>& paths) noexcept;

  // The members, for the window and for tests.
  const PenSetup& pens() const { return members_.pens; }
  const std::array<Preset, 4>& presets() const { return presets_; }
  ReaderMode readerMode() const { return readerMode_; }
  const PathString& currentPath() const { return members_.currentPath; }

 private:
  class RunServices;

  void LoadPresets();
  // ConvertFile for the drawing with the preset of the option button that is set.
  void ConvertDrawing(std::optional<DrawingLocation> drawing) noexcept;
  void HandOffRecords(const PathString& recordFilePath, PathString& currentPath);
  // The message after the records went to the clipboard: completion, and what was lost.
  std::string CompletionText() const;
  // Instead of the hand-off when no record was written: nothing goes to the clipboard or to the
  // target window; the record file goes and the message says why there is nothing.
  void ReportNoRecords(const PathString& recordFilePath, PathString& currentPath,
                       const std::string& drawingName);
  // Moves the lists back to the program's drive, in that drive's current directory.
  void Recover() noexcept;
  void Report(const char* label, MessageKind kind = MessageKind::Error) noexcept;
  void ReleaseCaptureQuietly() noexcept;
  void ReleaseCaptureOrReport(const char* label) noexcept;

  WindowServices& services_;
  CodePage codePage_;

  // The pen table, the three scales and CurrentPath. The three-line window and the read-back
  // lines belong to the run and the hand-off and end with them.
  RunMembers members_;
  // OrCAD, User1, User2, User3: the presets of Option1 to Option4.
  std::array<Preset, 4> presets_;
  // The settings file's DXF: line.
  ReaderMode readerMode_ = ReaderMode::Auto;
  // The line of the settings file each preset was read from (0: none), for failure messages.
  std::array<std::int64_t, 4> presetLines_{};
  // What the running conversion wrote and passed over, for its last message.
  RunResult result_;
};

}  // namespace plenvo
