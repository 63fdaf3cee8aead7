#pragma once

#include <stdexcept>
#include <string>

namespace plenvo {

// Another program held the clipboard open for longer than the clipboard operations wait for it
// (a user copying there lets go well within that). A run that meets it says so under
// "ConvertErr"; what() is the system's reason.
class ClipboardBusyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The second line of the run's message.
  static constexpr const char* kExplanation = "クリップボードを他のプログラムが使用中です。";
};

// The icon a message box carries: information for a finished task, warning for something the
// user can put right, error for a failure.
enum class MessageKind { Information, Warning, Error };

// The window system's standard pointers the run shows.
enum class MousePointer { Default = 0, Hourglass = 11, ArrowQuestion = 14 };

// What the user sees of a run, and the clipboard it empties: the part of the window that the
// run and the window object share. Every operation may throw.
class WindowFeedback {
 public:
  virtual ~WindowFeedback() = default;

  // Afterwards the clipboard holds nothing. Throws ClipboardBusyError when another program
  // keeps it open.
  virtual void ClearClipboard() = 0;
  // The pointer shown over the window.
  virtual void SetMousePointer(MousePointer pointer) = 0;
  // The progress bar shows Value within Min to Max.
  virtual void SetProgressMin(float value) = 0;
  virtual void SetProgressMax(float value) = 0;
  virtual void SetProgressValue(float value) = 0;
  // Modal message box with the icon of its kind: the caller waits until it is closed.
  virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;
};

// No window behind the run (the command line, tests, fuzzing): nothing to show.
class NoWindowFeedback final : public WindowFeedback {
 public:
  void ClearClipboard() override {}
  void SetMousePointer(MousePointer) override {}
  void SetProgressMin(float) override {}
  void SetProgressMax(float) override {}
  void SetProgressValue(float) override {}
  void ShowMessage(const std::string&, MessageKind) override {}
};

}  // namespace plenvo
