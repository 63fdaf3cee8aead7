#pragma once

#include <windows.h>

#include <memory>

#include "platform/win32/lists.h"
#include "platform/win32/win32_services.h"
#include "shell/form.h"

namespace plenvo::win32 {

// The native window Form1: its controls laid out in twips scaled to the system DPI, its fonts
// and tooltips, and a window procedure that hands each event to the window object (Form1).
class FormWindow {
 public:
  explicit FormWindow(HINSTANCE instance);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // Creates the window, hidden, with its controls; the lists show the process's current drive
  // and directory. False when the system refuses.
  bool Create();
  // The start-up; false when the program must end at once (another instance runs).
  bool Load();
  // Shows the window in the centre of the screen.
  void Show(int showCommand);
  // The message loop; returns the program's exit code.
  int Run();

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  void CreateFonts();
  void AddFileListTooltip();
  void OnCommand(int id, int code);
  void FocusAControl();
  void UpdateOptionTabStops();
  int Pixels(int twips) const;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  FormControls controls_;
  HWND drive1_ = nullptr;
  HWND dir1_ = nullptr;
  HWND file1_ = nullptr;
  HWND command1_ = nullptr;
  HWND lastFocus_ = nullptr;
  bool dir1OpenPending_ = false;  // a double-click in Dir1 waits for the mouse to be let go
  HFONT defaultFont_ = nullptr;
  HFONT optionFont_ = nullptr;
  HFONT buttonFont_ = nullptr;

  DriveList driveList_;
  DirectoryList directoryList_;
  FileList fileList_;
  std::unique_ptr<Win32Services> services_;
  std::unique_ptr<Form1> form_;
};

}  // namespace plenvo::win32
