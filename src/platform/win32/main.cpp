// plenvo.exe: the desktop program.

#include <windows.h>
// The common controls need windows.h first.
#include <commctrl.h>

#include "platform/win32/form_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // A drive without a medium is reported to the program, not in a system dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  plenvo::win32::FormWindow window(instance);
  if (!window.Create()) return 1;
  if (!window.Load()) return 0;
  window.Show(showCommand);
  return window.Run();
}
