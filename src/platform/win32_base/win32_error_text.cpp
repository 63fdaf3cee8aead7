/*
 * Fetches the system's message for a Win32 error code, trims its line end and returns it as UTF-8,
 * or "error N" when the system has no text.
 */
#include "platform/win32_base/win32_error_text.h"

#include "platform/win32_base/wide_text.h"

namespace plenvo::win32 {

std::string Win32ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer itself, so it is released
  // with LocalFree once the text is copied.
  if (buffer != nullptr) LocalFree(buffer);
  // System messages end in "\r\n" and sometimes a space: "Access is denied.\r\n" becomes "Access
  // is denied.".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(code);
  return WideToUtf8(text);
}

}  // namespace plenvo::win32
