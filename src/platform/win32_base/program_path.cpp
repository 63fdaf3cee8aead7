#include "platform/win32_base/program_path.h"

#include <windows.h>

#include <filesystem>

namespace plenvo::win32 {

std::wstring ProgramFilePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A full buffer means the path was cut: try again with more room.
    if (length < buffer.size()) {
      buffer.resize(length);
      // A program started from a share is \\server\share\...; Wine reports it without the
      // leading backslashes as UNC\server\share\..., which would read as a relative path.
      if (buffer.rfind(L"UNC\\", 0) == 0) buffer.replace(0, 3, L"\\");
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring ProgramFolder() {
  const std::wstring file = ProgramFilePath();
  if (file.empty()) return {};
  return std::filesystem::path(file).parent_path().native();
}

}  // namespace plenvo::win32
