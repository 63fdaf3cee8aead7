#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/win32/lists.h"
#include "shell/window_services.h"

namespace plenvo::win32 {

// The window's controls, as the services reach them.
struct FormControls {
  HWND form = nullptr;
  HWND progressBar1 = nullptr;
  HWND tooltip = nullptr;
  std::array<HWND, kOptionCount> options{};
};

// WindowServices on the Win32 API, for the window whose controls it is given.
class Win32Services final : public WindowServices {
 public:
  Win32Services(const FormControls& controls, DriveList& drive1, DirectoryList& dir1,
                FileList& file1);
  ~Win32Services() override;
  Win32Services(const Win32Services&) = delete;
  Win32Services& operator=(const Win32Services&) = delete;

  void ShowMessage(const std::string& text, MessageKind kind) override;
  void SetMousePointer(MousePointer pointer) override;
  void SetCaption(const std::string& text) override;

  void SetProgressMin(float value) override;
  void SetProgressMax(float value) override;
  void SetProgressValue(float value) override;

  void ClearClipboard() override;
  void PutClipboardText(const std::function<void(Utf16Output&)>& fill) override;
  bool PutClipboardAnsiText(const CodePage& codePage,
                            const std::function<bool(ByteOutput&)>& fill) override;
  void ActivateWindow(const std::string& title) override;

  void SetOptionTooltip(int option, const std::string& text) override;
  void SetOptionEnabled(int option, bool enabled) override;
  bool IsOptionSet(int option) override;

  PathString ProgramDirectory() override;
  PathString UserDataDirectory() override;
  ApplicationVersion Version() override;
  bool PreviousInstance() override;
  void ShowPreviousInstance() override;
  void ReleaseCapture() override;
  void ShowHelp(const PathString& helpPath) override;
  PathString UpperCasePath(const PathString& path) override;

  PathString Drive() override;
  void SetDrive(const PathString& path) override;
  PathString DirectoryPath() override;
  void SetDirectoryPath(const PathString& path) override;
  PathString FileListPath() override;
  void SetFileListPath(const PathString& path) override;
  std::optional<PathString> SelectedFileName() override;

  // The cursor the window shows for its pointer; none for the default one.
  HCURSOR PointerCursor() const;
  // The bar's width in pixels is its number of steps; call again after it is resized.
  void SetProgressSteps(int steps);
  // Milliseconds since some start: the pace of the bar's redraws is measured by it
  // (GetTickCount64 unless a test gives its own).
  void SetProgressClock(std::function<std::uint64_t()> clock) { progressClock_ = std::move(clock); }

  // Between its ends the bar is redrawn at most this often.
  static constexpr std::uint64_t kProgressIntervalMs = 50;

 private:
  void ShowProgress();
  // Empties the clipboard and gives it memory as format, with the system's locale; memory is
  // freed when the clipboard does not take it.
  void PutOnClipboard(UINT format, HGLOBAL memory);

  FormControls controls_;
  DriveList& drive1_;
  DirectoryList& dir1_;
  FileList& file1_;

  MousePointer pointer_ = MousePointer::Default;
  float progressMin_ = 0.0f;
  float progressMax_ = 100.0f;
  float progressValue_ = 0.0f;
  int progressSteps_ = 100;
  int progressPosition_ = -1;  // what the control was last sent
  std::function<std::uint64_t()> progressClock_ = [] { return GetTickCount64(); };
  std::uint64_t progressShownAt_ = 0;  // progressClock_ when the control was last sent
  std::array<bool, kOptionCount> tooltipAdded_{};
  HANDLE instanceMutex_ = nullptr;
};

}  // namespace plenvo::win32
