// Reads the clipboard from inside Wine, where nothing is lost on the way: Wine turns CR LF into
// LF when it hands text out to X, so only a reader in the Windows world sees the exact text.
//
//   clip_tool unicode   CF_UNICODETEXT as UTF-8 bytes, exactly (CR LF kept); exit 3 if absent
//   clip_tool ansi      CF_TEXT as its raw bytes (the ANSI code page); exit 3 if absent
//   clip_tool formats   the formats on the clipboard, one "number name" a line
//   clip_tool put TEXT  puts TEXT (CR LF wherever the argument has "\n") as CF_UNICODETEXT
//   clip_tool hold FILE holds the clipboard open, as a program busy copying does, until FILE
//                       exists (at most 60 s); prints "held" once it holds it
//
// Exit 4 when the clipboard stays busy for 5 seconds.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/win32_base/wide_text.h"

namespace {

using plenvo::win32::WideToUtf8;

void WriteBytes(const void* data, std::size_t size) {
  std::fwrite(data, 1, size, stdout);
  std::fflush(stdout);
}

// The program under test may hold the clipboard for a moment; wait for it, boundedly.
bool OpenClipboardPatiently() {
  for (int attempt = 0; attempt < 250; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(20);
  }
  std::fputs("clip_tool: the clipboard stayed busy\n", stderr);
  return false;
}

std::wstring FormatName(UINT format) {
  switch (format) {
    case CF_TEXT: return L"CF_TEXT";
    case CF_OEMTEXT: return L"CF_OEMTEXT";
    case CF_UNICODETEXT: return L"CF_UNICODETEXT";
    case CF_LOCALE: return L"CF_LOCALE";
    case CF_BITMAP: return L"CF_BITMAP";
    case CF_DIB: return L"CF_DIB";
    case CF_HDROP: return L"CF_HDROP";
    default: break;
  }
  wchar_t name[256] = L"";
  if (GetClipboardFormatNameW(format, name, 256) > 0) return name;
  return L"?";
}

int PrintText(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (data == nullptr) {
    std::fputs("clip_tool: no such format on the clipboard\n", stderr);
    return 3;
  }
  const void* locked = GlobalLock(data);
  if (locked == nullptr) return 3;
  // Text ends at its terminating NUL; the block may be larger than the text.
  const std::size_t capacity = GlobalSize(data);
  if (format == CF_UNICODETEXT) {
    const auto* text = static_cast<const wchar_t*>(locked);
    const std::size_t limit = capacity / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < limit && text[length] != L'\0') ++length;
    const std::string bytes = WideToUtf8(std::wstring_view(text, length));
    WriteBytes(bytes.data(), bytes.size());
  } else {
    const auto* text = static_cast<const char*>(locked);
    std::size_t length = 0;
    while (length < capacity && text[length] != '\0') ++length;
    WriteBytes(text, length);
  }
  GlobalUnlock(data);
  return 0;
}

int PrintFormats() {
  UINT format = 0;
  while ((format = EnumClipboardFormats(format)) != 0) {
    const std::string line = std::to_string(format) + " " + [&] {
      const std::wstring name = FormatName(format);
      return WideToUtf8(name);
    }() + "\n";
    WriteBytes(line.data(), line.size());
  }
  return 0;
}

int Put(const wchar_t* argument) {
  std::wstring text;
  for (const wchar_t* c = argument; *c != L'\0'; ++c) {
    if (*c == L'\n') text += L'\r';
    text += *c;
  }
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (memory == nullptr) return 1;
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  EmptyClipboard();
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    GlobalFree(memory);
    return 1;
  }
  return 0;
}

// Keeps the clipboard open until the release file appears: nobody else can open it meanwhile.
int Hold(const wchar_t* releaseFile) {
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  for (int waited = 0; waited < 60000; waited += 20) {
    if (GetFileAttributesW(releaseFile) != INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(20);
  }
  std::fputs("clip_tool: the release file never appeared\n", stderr);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  const std::wstring mode = argc >= 2 ? argv[1] : L"";
  if (!((argc == 2 && (mode == L"unicode" || mode == L"ansi" || mode == L"formats")) ||
        (argc == 3 && (mode == L"put" || mode == L"hold")))) {
    std::fputs("usage: clip_tool unicode|ansi|formats|put TEXT|hold RELEASE_FILE\n", stderr);
    return 2;
  }
  if (!OpenClipboardPatiently()) return 4;
  int status = 0;
  if (mode == L"unicode") {
    status = PrintText(CF_UNICODETEXT);
  } else if (mode == L"ansi") {
    status = PrintText(CF_TEXT);
  } else if (mode == L"formats") {
    status = PrintFormats();
  } else if (mode == L"put") {
    status = Put(argv[2]);
  } else {
    status = Hold(argv[2]);
  }
  CloseClipboard();
  return status;
}
