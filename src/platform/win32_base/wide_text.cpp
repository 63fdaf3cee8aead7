/*
 * Converts text between UTF-8 and the wide text of the W functions, upper-cases wide text and
 * compares it without case, all through system calls. Each conversion works in two calls: first it
 * asks the system how many output units the text needs, then it sizes the string to that and
 * converts into it.
 */
#include "platform/win32_base/wide_text.h"

#include <windows.h>

namespace plenvo::win32 {

std::wstring Utf8ToWide(std::string_view text) {
  // Empty input returns early, since the system calls treat a length of zero as a failure.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Without MB_ERR_INVALID_CHARS the system puts U+FFFD where a sequence is malformed.
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  // When the length query fails, the whole result is a single U+FFFD and no part of the text is
  // kept.
  if (wide <= 0) return std::wstring(1, L'\xFFFD');
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int narrow =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return "\xEF\xBF\xBD";
  std::string out(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), narrow, nullptr, nullptr);
  return out;
}

std::wstring UpperCaseWide(std::wstring text) {
  // The buffer length is passed explicitly, so embedded null characters do not stop the
  // upper-casing; empty text skips the call.
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // Explicit lengths mean the views need not end in a null character; TRUE selects the
  // case-insensitive ordinal comparison.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace plenvo::win32
