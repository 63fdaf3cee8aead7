#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "run/window_feedback.h"
#include "text/code_page.h"
#include "text/file_paths.h"
#include "text/text_output.h"

namespace plenvo {

// A window service could not do what was asked (the clipboard is held by another program, no
// window has the title, a drive has no medium, ...). what() says why.
class WindowServiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ApplicationVersion {
  int major = 0;
  int minor = 0;
  int revision = 0;
};

// The option buttons Option1 to Option4 are numbered 0 to 3.
inline constexpr int kOptionCount = 4;

// Everything the window object needs from the window system. Texts are UTF-8 unless a
// function says otherwise. Any operation may throw (WindowServiceError, ClipboardBusyError, or
// Failure for a file); the caller decides what a failure means. The part the run uses too is
// WindowFeedback: the message box (OK only, the icon of its kind, title "Plenvo"), the mouse
// pointer, ProgressBar1 and clearing the clipboard.
class WindowServices : public WindowFeedback {
 public:
  virtual void SetCaption(const std::string& text) = 0;

  // Puts Unicode text on the clipboard: fill writes it straight into the memory the clipboard
  // then owns (before the clipboard is opened, so another program is not kept waiting), and
  // nothing of it stays with the caller. Throws when fill throws, or when the memory cannot
  // be had or the clipboard cannot be opened or filled; the clipboard is then left as it was.
  virtual void PutClipboardText(const std::function<void(Utf16Output&)>& fill) = 0;
  // Puts text in the system's own ANSI code page on the clipboard as its bytes are, half the
  // size of the Unicode text; the system decodes it for programs that read Unicode. Only when
  // codePage is the one the system reads such text in; fill writes the bytes as
  // PutClipboardText's fill writes its text, and answers whether they are the text wanted.
  // False, with the clipboard as it was, when either is not so: the caller then puts the text
  // as Unicode. Throws as PutClipboardText does.
  virtual bool PutClipboardAnsiText(const CodePage& codePage,
                                    const std::function<bool(ByteOutput&)>& fill) = 0;
  // Brings the top-level window whose title is exactly title, or else one whose title starts
  // with it, to the front with the focus, without restoring, minimising or maximising it.
  // Throws when there is none.
  virtual void ActivateWindow(const std::string& title) = 0;

  virtual void SetOptionTooltip(int option, const std::string& text) = 0;
  virtual void SetOptionEnabled(int option, bool enabled) = 0;
  virtual bool IsOptionSet(int option) = 0;

  // The directory of the executable, without a trailing separator except at a drive root.
  virtual PathString ProgramDirectory() = 0;
  // The folder for the program's files of this user (%LOCALAPPDATA%\Plenvo on Windows); it
  // need not exist yet. Empty when there is none.
  virtual PathString UserDataDirectory() = 0;
  virtual ApplicationVersion Version() = 0;
  // Whether another instance of the program is already running.
  virtual bool PreviousInstance() = 0;
  // Brings the window of the instance that is already running to the front, restored when it
  // is minimised. Throws when there is none.
  virtual void ShowPreviousInstance() = 0;
  // Releases the mouse capture that a window of the program holds.
  virtual void ReleaseCapture() = 0;
  // Opens the help file (path, then ">" and the help window's name) at its contents. The
  // result is not reported.
  virtual void ShowHelp(const PathString& helpPath) = 0;
  // Upper-cases a path as the platform's text (wide on Windows, never byte by byte).
  virtual PathString UpperCasePath(const PathString& path) = 0;

  // The three lists. Setting a list to a new value raises that list's change handler on the
  // window object at once, nested inside the call, and returns after it; setting it to the
  // value it already has raises nothing and keeps its contents and selection. A set that
  // throws leaves the list as it was.
  //
  // Drive1: the current drive ("C:"), accepted by SetDirectoryPath as a path. SetDrive takes
  // the drive of any path; raises Form1::OnDrive1Change.
  virtual PathString Drive() = 0;
  virtual void SetDrive(const PathString& path) = 0;
  // Dir1: the directory shown. Set from a drive ("C:"), it shows that drive's current
  // directory. Raises Form1::OnDir1Change.
  virtual PathString DirectoryPath() = 0;
  virtual void SetDirectoryPath(const PathString& path) = 0;
  // File1: the directory whose files matching "*.DXF" (without regard to case) it lists, and
  // the selected file name, none when nothing is selected. Setting the path raises nothing.
  virtual PathString FileListPath() = 0;
  virtual void SetFileListPath(const PathString& path) = 0;
  virtual std::optional<PathString> SelectedFileName() = 0;
};

}  // namespace plenvo
