#pragma once

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/form.h"
#include "shell/window_services.h"
#include "text/text_output.h"
#include "text/utf8.h"

namespace plenvo::testing {

// A path from UTF-8 text, and back, so tests read the same on both platforms.
inline PathString P(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).native();
}
inline std::string Text(const PathString& path) {
  const std::u8string utf8 = std::filesystem::path(path).u8string();
  return std::string(utf8.begin(), utf8.end());
}

// The window system as the window object sees it, writing down every call that changes
// something, in order. The lists behave as the platform's: a change raises the list's change
// handler at once, nested; setting the value a list already has raises nothing and keeps the
// file list's selection; a set that fails leaves the list as it was.
class RecordingServices final : public WindowServices {
 public:
  Form1* form = nullptr;
  std::vector<std::string> calls;

  PathString programDirectory = P("C:\\PLENVO");
  PathString userDataDirectory;  // none unless a test gives one
  ApplicationVersion version{1, 0, 0};
  bool previousInstance = false;

  int setOption = 0;
  std::array<bool, kOptionCount> enabled{true, true, true, true};
  std::array<std::optional<std::string>, kOptionCount> tooltips;

  std::optional<std::string> clipboard;  // the Unicode text as UTF-8; none: empty
  bool clearFails = false;
  bool putFails = false;  // the clipboard cannot take the text
  // Another program takes the clipboard and keeps it open, after this many more clipboard
  // operations of the program (0: it holds it already); none: nobody does.
  std::optional<int> clipboardFreeFor;
  std::function<void()> afterPut;  // runs once the text is on the clipboard
  bool targetRunning = true;
  bool releaseFails = false;

  // Each drive ("C:") with its current directory; a directory in unreadable cannot be shown by
  // the directory list (a drive without a medium), one in unlistable not by the file list.
  std::map<PathString, PathString> drives;
  std::set<PathString> unreadable;
  std::set<PathString> unlistable;
  PathString drive;
  PathString directory;
  PathString fileListPath;
  std::optional<PathString> selection;
  bool selectionFails = false;

  // What the user does: pick a drive in Drive1, double-click a directory in Dir1.
  void PickDrive(const PathString& picked) {
    drive = picked;
    calls.push_back("Drive1 Change");
    form->OnDrive1Change();
  }
  void OpenDirectory(const PathString& path) {
    directory = path;
    calls.push_back("Dir1 Change");
    form->OnDir1Change();
  }

  // Each message's icon, in the order shown.
  std::vector<MessageKind> messageKinds;
  void ShowMessage(const std::string& text, MessageKind kind) override {
    calls.push_back("message " + text);
    messageKinds.push_back(kind);
  }
  void SetMousePointer(MousePointer pointer) override {
    calls.push_back("pointer " + std::to_string(static_cast<int>(pointer)));
  }
  void SetCaption(const std::string& text) override { calls.push_back("caption " + text); }

  void SetProgressMin(float value) override { calls.push_back("min " + Number(value)); }
  void SetProgressMax(float value) override { calls.push_back("max " + Number(value)); }
  void SetProgressValue(float value) override { calls.push_back("value " + Number(value)); }

  void ClearClipboard() override {
    calls.push_back("clear clipboard");
    if (clearFails) throw WindowServiceError("cannot open the clipboard");
    TakeClipboard();
    clipboard.reset();
  }
  // As the platform's: the text is written before the clipboard is opened, and a failure
  // leaves the clipboard as it was.
  void PutClipboardText(const std::function<void(Utf16Output&)>& fill) override {
    calls.push_back("put clipboard");
    Utf16String text;
    fill(text);
    if (putFails) throw WindowServiceError("cannot open the clipboard");
    TakeClipboard();
    clipboard = Utf8(text.Take());
    putAsBytes = false;
    if (afterPut) afterPut();
  }
  // As the platform's when the system's plain ANSI text is in ansiCodePage (a code page name;
  // none: the system takes only Unicode text here): the bytes as they are, which the clipboard
  // then shows to a Unicode reader decoded by that code page.
  std::optional<std::string> ansiCodePage;
  bool putAsBytes = false;  // the last text put went as the code page's bytes
  bool PutClipboardAnsiText(const CodePage& codePage,
                            const std::function<bool(ByteOutput&)>& fill) override {
    if (!ansiCodePage || *ansiCodePage != codePage.name()) return false;
    ByteString bytes;
    if (!fill(bytes)) return false;
    calls.push_back("put clipboard");
    if (putFails) throw WindowServiceError("cannot open the clipboard");
    TakeClipboard();
    clipboard = Utf8(codePage.ToUtf16(bytes.Take()));
    putAsBytes = true;
    if (afterPut) afterPut();
    return true;
  }
  void ActivateWindow(const std::string& title) override {
    calls.push_back("activate " + title);
    if (!targetRunning) throw WindowServiceError("no window is titled " + title);
  }

  void SetOptionTooltip(int option, const std::string& text) override {
    calls.push_back("tooltip " + std::to_string(option) + " " + text);
    tooltips.at(static_cast<std::size_t>(option)) = text;
  }
  void SetOptionEnabled(int option, bool on) override {
    calls.push_back((on ? "enable " : "disable ") + std::to_string(option));
    enabled.at(static_cast<std::size_t>(option)) = on;
  }
  bool IsOptionSet(int option) override { return option == setOption; }

  PathString ProgramDirectory() override { return programDirectory; }
  PathString UserDataDirectory() override { return userDataDirectory; }
  ApplicationVersion Version() override { return version; }
  bool PreviousInstance() override {
    calls.push_back("previous instance?");
    return previousInstance;
  }
  void ShowPreviousInstance() override { calls.push_back("show previous instance"); }
  void ReleaseCapture() override {
    calls.push_back("release capture");
    if (releaseFails) throw WindowServiceError("no capture to release");
  }
  void ShowHelp(const PathString& helpPath) override { calls.push_back("help " + Text(helpPath)); }
  PathString UpperCasePath(const PathString& path) override {
    PathString upper = path;
    for (auto& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<PathString::value_type>(c - 'a' + 'A');
    }
    return upper;
  }

  PathString Drive() override { return drive; }
  void SetDrive(const PathString& path) override {
    calls.push_back("set drive " + Text(path));
    const PathString letter = path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : PathString();
    if (drives.count(letter) == 0) throw WindowServiceError("no such drive");
    if (letter == drive) return;
    PickDrive(letter);
  }
  PathString DirectoryPath() override { return directory; }
  void SetDirectoryPath(const PathString& path) override {
    calls.push_back("set dir " + Text(path));
    const auto found = drives.find(path);
    const PathString target = found != drives.end() ? found->second : path;
    if (unreadable.count(target) != 0) throw WindowServiceError("the device is not ready");
    if (target == directory) return;
    OpenDirectory(target);
  }
  PathString FileListPath() override { return fileListPath; }
  void SetFileListPath(const PathString& path) override {
    calls.push_back("set files " + Text(path));
    if (unlistable.count(path) != 0) throw WindowServiceError("path not found");
    if (path == fileListPath) return;
    fileListPath = path;
    selection.reset();
  }
  std::optional<PathString> SelectedFileName() override {
    if (selectionFails) throw WindowServiceError("the list does not answer");
    return selection;
  }

 private:
  void TakeClipboard() {
    if (!clipboardFreeFor) return;
    if (*clipboardFreeFor == 0) throw ClipboardBusyError("the clipboard is held");
    --*clipboardFreeFor;
  }
  static std::string Utf8(const std::u16string& text) {
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      }
      AppendUtf8(utf8, c);
    }
    return utf8;
  }
  static std::string Number(float value) {
    return std::to_string(static_cast<long long>(std::lround(value)));
  }
};

}  // namespace plenvo::testing
