/*
 * Finds a visible top-level window by its title and brings it to the front with the focus.
 * EnumWindows feeds CollectWindow, which fills two parallel vectors in the same order, so the
 * index ChooseTargetTitle picks among the titles also names the window. Activation throws
 * WindowServiceError when no title qualifies or the foreground change is refused.
 */
#include "platform/win32/target_window.h"

#include "platform/win32_base/wide_text.h"
#include "shell/window_services.h"

namespace plenvo::win32 {
namespace {

struct Candidates {
  std::vector<HWND> windows;
  std::vector<std::wstring> titles;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
  auto& candidates = *reinterpret_cast<Candidates*>(parameter);
  if (!IsWindowVisible(window)) return TRUE;
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return TRUE;
  // The buffer has room for the NUL; it is then cut to the count GetWindowTextW copied, which may
  // be fewer than length.
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(window, title.data(), length + 1)));
  candidates.windows.push_back(window);
  candidates.titles.push_back(std::move(title));
  return TRUE;
}

}  // namespace

std::optional<std::size_t> ChooseTargetTitle(const std::vector<std::wstring>& titles,
                                             std::wstring_view wanted) {
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (EqualIgnoringCase(titles[i], wanted)) return i;
  }
  // This pass runs only when no title equals wanted, so an exact title anywhere beats an earlier
  // prefix: wanted "Notepad" over {"Notepad - a.txt", "notepad"} gives 1.
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (titles[i].size() > wanted.size() &&
        EqualIgnoringCase(std::wstring_view(titles[i]).substr(0, wanted.size()), wanted)) {
      return i;
    }
  }
  return std::nullopt;
}

void ActivateTopLevelWindow(std::wstring_view title) {
  Candidates candidates;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&candidates));
  const auto chosen = ChooseTargetTitle(candidates.titles, title);
  if (!chosen) throw WindowServiceError("no window is titled " + WideToUtf8(title));
  const HWND target = candidates.windows[*chosen];

  // Sharing the input state with the target's thread lets the focus move to it; neither
  // call changes whether the window is minimised or maximised.
  const DWORD ownThread = GetCurrentThreadId();
  const DWORD targetThread = GetWindowThreadProcessId(target, nullptr);
  // Input is shared only with another thread, and only a successful attach is undone afterwards.
  const bool attached =
      targetThread != ownThread && AttachThreadInput(ownThread, targetThread, TRUE) != FALSE;
  const bool foreground = SetForegroundWindow(target) != FALSE;
  BringWindowToTop(target);
  SetFocus(target);
  if (attached) AttachThreadInput(ownThread, targetThread, FALSE);
  if (!foreground) throw WindowServiceError("the system kept the window in the background");
}

}  // namespace plenvo::win32
