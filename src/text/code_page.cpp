#include "text/code_page.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <mutex>
#endif

namespace plenvo {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
}

#ifdef _WIN32

struct CodePage::Converter {
  UINT codePage;
};

CodePage CodePage::Default() {
  const UINT acp = GetACP();
  return CodePage("CP" + std::to_string(acp), std::make_shared<Converter>(Converter{acp}));
}

std::optional<CodePage> CodePage::Named(const std::string& name) {
  if (name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8") {
    return CodePage(name, std::make_shared<Converter>(Converter{CP_UTF8}));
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
  return CodePage(name, std::make_shared<Converter>(Converter{number}));
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  // Through ToUtf16, which replaces each byte that does not decode by itself: the system's
  // own conversion would let a bad lead byte swallow the byte after it (a colon, say).
  const std::u16string text = ToUtf16(bytes);
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), narrow, nullptr, nullptr);
  return utf8;
}

std::u16string CodePage::ToUtf16(std::string_view bytes) const {
  const UINT codePage = converter_->codePage;
  std::u16string text;
  // Appends the decoded piece; false when it holds a sequence that does not decode.
  const auto decode = [&](std::string_view piece, DWORD flags) {
    const int size = static_cast<int>(piece.size());
    const int wide = MultiByteToWideChar(codePage, flags, piece.data(), size, nullptr, 0);
    if (wide <= 0) return false;
    const std::size_t at = text.size();
    text.resize(at + static_cast<std::size_t>(wide));
    MultiByteToWideChar(codePage, flags, piece.data(), size,
                        reinterpret_cast<wchar_t*>(text.data() + at), wide);
    return true;
  };
  if (bytes.empty() || decode(bytes, MB_ERR_INVALID_CHARS)) return text;
  if (GetLastError() == ERROR_INVALID_FLAGS) {
    // A code page that cannot report bad bytes decodes them its own way.
    decode(bytes, 0);
    return text;
  }
  // Somewhere a sequence does not decode. The system would put its default character there,
  // or swallow the byte after a lead byte; instead, like the POSIX side, one U+FFFD stands for
  // the one byte and decoding goes on right after it.
  CPINFO info{};
  const bool doubleByte = GetCPInfo(codePage, &info) && info.MaxCharSize == 2;
  text.clear();
  for (std::size_t i = 0; i < bytes.size();) {
    const bool lead = doubleByte && i + 1 < bytes.size() &&
                      IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i]));
    const std::size_t length = lead ? 2 : 1;
    if (decode(bytes.substr(i, length), MB_ERR_INVALID_CHARS)) {
      i += length;
      continue;
    }
    text.push_back(u'\xFFFD');
    ++i;
  }
  return text;
}

#else

struct CodePage::Converter {
  explicit Converter(iconv_t handle) : cd(handle) {}
  ~Converter() { iconv_close(cd); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t cd;
  // Copies of a CodePage share the descriptor, and iconv keeps its shift state in it: one
  // conversion at a time, whichever thread asks.
  std::mutex busy;
};

CodePage CodePage::Default() {
  // CP932 is part of every glibc; without it nothing Japanese could be read at all.
  auto page = Named("CP932");
  if (!page) page = Named("SHIFT_JIS");
  return *page;
}

std::optional<CodePage> CodePage::Named(const std::string& name) {
  const iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  return CodePage(name, std::make_shared<Converter>(cd));
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size() * 3 / 2 + 8);
  const std::lock_guard<std::mutex> lock(converter_->busy);
  iconv_t cd = converter_->cd;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per text
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char chunk[1024];
  while (inLeft > 0) {
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
    if (result != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: one byte that does not decode; replace it and go on after it.
    out.append(kReplacement);
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::u16string CodePage::ToUtf16(std::string_view bytes) const {
  // ToUtf8 gives well-formed UTF-8, so the second step needs no error handling.
  const std::string utf8 = ToUtf8(bytes);
  std::u16string text;
  text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1Fu
                    : length == 3 ? lead & 0x0Fu
                                  : lead & 0x07u;
    for (int k = 1; k < length; ++k) {
      code =
          (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    }
    i += static_cast<std::size_t>(length);
    if (code < 0x10000) {
      text.push_back(static_cast<char16_t>(code));
    } else {
      code -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
  }
  return text;
}

#endif

CodePage::CodePage(std::string name, std::shared_ptr<Converter> converter)
    : name_(std::move(name)), converter_(std::move(converter)) {}

}  // namespace plenvo
