// CodePage on Windows: the system's MultiByteToWideChar and WideCharToMultiByte.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "text/character_table.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace plenvo {
namespace {
constexpr char32_t kDiameter = 0x2300;
}  // namespace

namespace {

constexpr UINT kJapaneseCodePage = 932;
// A run is decoded by one system call when it is valid; only a run that holds a bad byte is
// cut smaller, so a bad byte costs a few calls on this much text, not one call per character.
constexpr std::size_t kRunBytes = 64 * 1024;

// How one code page splits bytes into characters, so that a run is never cut inside one.
struct ByteClasses {
  explicit ByteClasses(UINT codePage) : utf8(codePage == CP_UTF8) {
    CPINFO info{};
    if (!GetCPInfo(codePage, &info) || info.MaxCharSize != 2) return;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
      for (unsigned byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte)
        lead[byte] = true;
    }
  }
  // The length of the character that starts at bytes[at]: a whole UTF-8 sequence, 2 for a
  // lead byte with a byte after it, else 1.
  std::size_t CharLength(std::string_view bytes, std::size_t at) const {
    if (utf8) return std::max<std::size_t>(Utf8SequenceLength(bytes, at), 1);
    return lead[static_cast<unsigned char>(bytes[at])] && at + 1 < bytes.size() ? 2 : 1;
  }
  bool utf8;
  bool lead[256] = {};
};

// Appends the decoded piece to out; false (nothing appended) when it holds a sequence that does
// not decode. Text needs no more units than it has bytes in the code pages met here: one call
// into room of that size, and a counting call only for text that needs more.
bool AppendDecoded(UINT codePage, DWORD flags, std::string_view piece, Utf16Output& out) {
  if (piece.empty()) return true;
  const int size = static_cast<int>(piece.size());
  auto* room = reinterpret_cast<wchar_t*>(out.Room(piece.size()));
  int wide = MultiByteToWideChar(codePage, flags, piece.data(), size, room, size);
  const DWORD error = wide > 0 ? ERROR_SUCCESS : GetLastError();
  out.Commit(wide > 0 ? static_cast<std::size_t>(wide) : 0);
  if (wide > 0) return true;
  if (error != ERROR_INSUFFICIENT_BUFFER) {
    SetLastError(error);
    return false;
  }
  wide = MultiByteToWideChar(codePage, flags, piece.data(), size, nullptr, 0);
  if (wide <= 0) return false;
  room = reinterpret_cast<wchar_t*>(out.Room(static_cast<std::size_t>(wide)));
  MultiByteToWideChar(codePage, flags, piece.data(), size, room, wide);
  out.Commit(static_cast<std::size_t>(wide));
  return true;
}

// Decodes bytes in one code page, appending to text. A byte that does not decode becomes one
// U+FFFD, and decoding goes on right after it: the system's own conversion would put its
// default character there, or let a bad lead byte swallow the byte after it (a colon, say).
void DecodeWithReplacement(UINT codePage, const ByteClasses& classes, std::string_view bytes,
                           Utf16Output& text) {
  if (AppendDecoded(codePage, MB_ERR_INVALID_CHARS, bytes, text)) return;
  if (GetLastError() == ERROR_INVALID_FLAGS) {
    // A code page that cannot report bad bytes decodes them its own way.
    AppendDecoded(codePage, 0, bytes, text);
    return;
  }
  // Character boundaries from `from`, up to about `wanted` bytes on.
  const auto boundaryAfter = [&](std::size_t from, std::size_t wanted) {
    std::size_t at = from;
    while (at < bytes.size() && at - from < wanted) at += classes.CharLength(bytes, at);
    return at;
  };
  std::size_t position = 0;
  while (position < bytes.size()) {
    std::size_t end = boundaryAfter(position, kRunBytes);
    if (AppendDecoded(codePage, MB_ERR_INVALID_CHARS, bytes.substr(position, end - position),
                      text)) {
      position = end;
      continue;
    }
    // The run [position, end) holds a bad sequence: halve it until one character is left,
    // keeping every good half in front of the bad one.
    while (end - position > classes.CharLength(bytes, position)) {
      const std::size_t middle = boundaryAfter(position, (end - position) / 2);
      if (middle >= end) break;
      if (AppendDecoded(codePage, MB_ERR_INVALID_CHARS, bytes.substr(position, middle - position),
                        text)) {
        position = middle;
      } else {
        end = middle;
      }
    }
    if (AppendDecoded(codePage, MB_ERR_INVALID_CHARS, bytes.substr(position, end - position),
                      text)) {
      position = end;  // the bad sequence lay in what the next run starts with
      continue;
    }
    *text.Room(1) = u'\xFFFD';
    text.Commit(1);
    ++position;  // only the first byte is bad: a trail byte may start the next character
  }
}

// Whether the code page decodes each byte below 0x80 as the character of that number, as every
// ANSI code page does. Lines of such bytes are then widened here, far faster than the system
// decodes them, and only the other lines go to the system.
bool AsciiIsItself(UINT codePage) {
  char bytes[128];
  wchar_t wide[128];
  for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(i);
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, 128, wide, 128) != 128) {
    return false;
  }
  for (int i = 0; i < 128; ++i) {
    if (wide[i] != static_cast<wchar_t>(i)) return false;
  }
  return true;
}

// The first byte at or after `from` that is 0x80 or above; bytes.size() when there is none.
std::size_t FirstHighByte(std::string_view bytes, std::size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t at = from;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

void Widen(std::string_view bytes, Utf16Output& out) {
  if (bytes.empty()) return;
  char16_t* room = out.Room(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    room[i] = static_cast<unsigned char>(bytes[i]);
  }
  out.Commit(bytes.size());
}

// Decodes as DecodeWithReplacement does, widening the lines that are ASCII alone itself. A line
// break never stands inside a character, so cutting the text there changes nothing.
void DecodeLinewise(UINT codePage, const ByteClasses& classes, std::string_view bytes,
                    Utf16Output& out) {
  const auto lineEndAfter = [&](std::size_t at) {
    const std::size_t lf = bytes.find('\n', at);
    return lf == std::string_view::npos ? bytes.size() : lf + 1;
  };
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t high = FirstHighByte(bytes, position);
    if (high == bytes.size()) break;
    const std::size_t lf = bytes.rfind('\n', high);
    const std::size_t lineStart = lf == std::string_view::npos || lf < position ? position : lf + 1;
    Widen(bytes.substr(position, lineStart - position), out);
    // The run of lines that are not ASCII alone goes to the system in one piece.
    std::size_t end = lineEndAfter(high);
    for (;;) {
      const std::size_t next = FirstHighByte(bytes, end);
      if (next == bytes.size() || bytes.find('\n', end) < next) break;
      end = lineEndAfter(next);
    }
    DecodeWithReplacement(codePage, classes, bytes.substr(lineStart, end - lineStart), out);
    position = end;
  }
  Widen(bytes.substr(position), out);
}

enum class LineKind { Ascii, Utf8, Other };

LineKind KindOf(std::string_view line) {
  LineKind kind = LineKind::Ascii;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = Utf8SequenceLength(line, at);
    if (length == 0) return LineKind::Other;
    if (length > 1) kind = LineKind::Utf8;
    at += length;
  }
  return kind;
}

}  // namespace

// codePage decodes the bytes. A Windows whose ANSI code page is UTF-8 (65001, the "Beta: Use
// Unicode UTF-8" option) still meets CP932 files made on other machines: there each line is
// read as UTF-8 where it is valid UTF-8 and as CP932 otherwise.
struct CodePage::Converter {
  Converter(UINT page, bool japaneseFallback)
      : codePage(page),
        mixed(japaneseFallback && page == CP_UTF8 && IsValidCodePage(kJapaneseCodePage)),
        asciiIsItself(AsciiIsItself(page)),
        classes(page),
        japaneseClasses(kJapaneseCodePage) {}
  UINT codePage;
  bool mixed;  // UTF-8 where a line is valid UTF-8, CP932 otherwise
  bool asciiIsItself;
  ByteClasses classes;
  ByteClasses japaneseClasses;
  std::once_flag tableLearnt;
  CharacterTable table;  // learnt at the first DecodesWhole
};

CodePage CodePage::Default() { return ForAnsiCodePage(GetACP()); }

CodePage CodePage::ForAnsiCodePage(unsigned int ansiCodePage) {
  return CodePage("CP" + std::to_string(ansiCodePage),
                  std::make_shared<Converter>(ansiCodePage, true));
}

std::optional<CodePage> CodePage::Named(const std::string& name) {
  if (name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8") {
    return CodePage(name, std::make_shared<Converter>(CP_UTF8, false));
  }
  std::string digits = name;
  if (digits.size() > 2 && (digits[0] == 'C' || digits[0] == 'c') &&
      (digits[1] == 'P' || digits[1] == 'p')) {
    digits = digits.substr(2);
  }
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const UINT number = static_cast<UINT>(std::stoul(digits));
  if (!IsValidCodePage(number)) return std::nullopt;
  return CodePage(name, std::make_shared<Converter>(number, false));
}

unsigned int CodePage::windowsCodePage() const {
  return converter_->mixed ? 0 : converter_->codePage;
}

bool CodePage::DecodesWhole(std::string_view bytes) const {
  Converter& converter = *converter_;
  if (converter.mixed) return false;
  std::call_once(converter.tableLearnt, [&converter] {
    converter.table = CharacterTable::Learn([page = converter.codePage](std::string_view piece) {
      return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, piece.data(),
                                 static_cast<int>(piece.size()), nullptr, 0) > 0;
    });
  });
  return converter.table.DecodesWhole(bytes);
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  // Through ToUtf16, which replaces each byte that does not decode by itself.
  const std::u16string text = ToUtf16(bytes);
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), narrow, nullptr, nullptr);
  return utf8;
}

void CodePage::AppendUtf16(std::string_view bytes, Utf16Output& text) const {
  const Converter& converter = *converter_;
  if (!converter.mixed) {
    if (converter.asciiIsItself) {
      DecodeLinewise(converter.codePage, converter.classes, bytes, text);
    } else {
      DecodeWithReplacement(converter.codePage, converter.classes, bytes, text);
    }
    return;
  }
  // Consecutive lines of the same kind are decoded together; lines of ASCII alone join
  // whichever run they stand in.
  std::size_t runStart = 0;
  LineKind runKind = LineKind::Ascii;
  const auto flush = [&](std::size_t end) {
    const std::string_view run = bytes.substr(runStart, end - runStart);
    if (runKind == LineKind::Other) {
      DecodeWithReplacement(kJapaneseCodePage, converter.japaneseClasses, run, text);
    } else {
      DecodeWithReplacement(CP_UTF8, converter.classes, run, text);
    }
    runStart = end;
  };
  for (std::size_t lineStart = 0; lineStart < bytes.size();) {
    std::size_t lineEnd = bytes.find('\n', lineStart);
    lineEnd = lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1;
    const LineKind kind = KindOf(bytes.substr(lineStart, lineEnd - lineStart));
    if (kind != LineKind::Ascii && runKind != LineKind::Ascii && kind != runKind) {
      flush(lineStart);
    }
    if (kind != LineKind::Ascii) runKind = kind;
    lineStart = lineEnd;
  }
  flush(bytes.size());
}

struct CodePage::Encoder {
  UINT codePage;
};

namespace {

// Converts UTF-16 into the code page; false when a character is missing (or the call fails).
// Code pages that cannot report a missing character (UTF-7, the ISO-2022 family) convert
// without the report.
bool WideToCodePage(UINT codePage, std::wstring_view wide, std::string& out) {
  const int length = static_cast<int>(wide.size());
  if (length == 0) return true;
  BOOL usedDefault = FALSE;
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = "?";
  BOOL* usedDefaultPtr = &usedDefault;
  int size = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, defaultChar,
                                 usedDefaultPtr);
  if (size <= 0) {
    flags = 0;
    defaultChar = nullptr;
    usedDefaultPtr = nullptr;
    size = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
  }
  if (usedDefault) return false;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(size));
  WideCharToMultiByte(codePage, flags, wide.data(), length, out.data() + at, size, defaultChar,
                      usedDefaultPtr);
  return true;
}

void AppendWide(std::wstring& wide, char32_t character) {
  if (character < 0x10000) {
    wide.push_back(static_cast<wchar_t>(character));
  } else {
    character -= 0x10000;
    wide.push_back(static_cast<wchar_t>(0xD800 + (character >> 10)));
    wide.push_back(static_cast<wchar_t>(0xDC00 + (character & 0x3FF)));
  }
}

}  // namespace

std::string CodePage::FromUtf8(std::string_view utf8, std::int64_t& replaced) const {
  const UINT codePage = encoder_->codePage;
  // Well-formed characters as UTF-16, each ill-formed byte as '?' (counted here).
  std::wstring wide;
  wide.reserve(utf8.size());
  std::string sanitized;  // only for a UTF-8 code page
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8SequenceLength(utf8, i);
    if (length == 0) {
      wide.push_back(L'?');
      if (codePage == CP_UTF8) sanitized.push_back('?');
      ++replaced;
      ++i;
      continue;
    }
    AppendWide(wide, DecodeUtf8(utf8, i, length));
    if (codePage == CP_UTF8) sanitized.append(utf8.substr(i, length));
    i += length;
  }
  if (codePage == CP_UTF8) return sanitized;
  std::string out;
  if (WideToCodePage(codePage, wide, out)) return out;
  // Some character is missing: one character at a time.
  out.clear();
  std::wstring one;
  for (std::size_t i = 0; i < wide.size();) {
    const bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
                      wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    const std::wstring_view character(wide.data() + i, pair ? 2 : 1);
    i += character.size();
    if (WideToCodePage(codePage, character, out)) continue;
    if (character.size() == 1 && static_cast<char32_t>(character[0]) == kDiameter &&
        WideToCodePage(codePage, L"\x03C6", out)) {
      continue;
    }
    out.push_back('?');
    ++replaced;
  }
  return out;
}

CodePage::CodePage(std::string name, std::shared_ptr<Converter> converter)
    : name_(std::move(name)), converter_(std::move(converter)) {
  encoder_ = std::make_shared<Encoder>(Encoder{converter_->codePage});
}

}  // namespace plenvo
