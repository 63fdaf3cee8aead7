// CodePage elsewhere: iconv.

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "text/character_table.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace plenvo {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t kDiameter = 0x2300;
constexpr std::string_view kPhi = "\xCF\x86";  // U+03C6, what CP932 has for the diameter sign
}  // namespace

struct CodePage::Converter {
  explicit Converter(iconv_t handle) : cd(handle) {}
  ~Converter() { iconv_close(cd); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t cd;
  // Copies of a CodePage share the descriptor, and iconv keeps its shift state in it: one
  // conversion at a time, whichever thread asks.
  std::mutex busy;
  std::once_flag tableLearnt;
  CharacterTable table;  // learnt at the first DecodesWhole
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

namespace {

// Converts the whole text; false when some of it does not convert (nothing is appended then).
bool Iconv(iconv_t cd, std::string_view text, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const std::size_t at = out.size();
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char chunk[256];
  for (;;) {
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t result = inLeft > 0 ? iconv(cd, &in, &inLeft, &outPtr, &outLeft)
                                          : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
    if (result != static_cast<std::size_t>(-1) && inLeft == 0 && outPtr == chunk) return true;
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out.resize(at);
      return false;
    }
  }
}

}  // namespace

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

bool CodePage::DecodesWhole(std::string_view bytes) const {
  Converter& converter = *converter_;
  std::call_once(converter.tableLearnt, [&converter] {
    const std::lock_guard<std::mutex> lock(converter.busy);
    converter.table = CharacterTable::Learn([cd = converter.cd](std::string_view piece) {
      std::string decoded;
      return Iconv(cd, piece, decoded);
    });
  });
  return converter.table.DecodesWhole(bytes);
}

void CodePage::AppendUtf16(std::string_view bytes, Utf16Output& out) const {
  // ToUtf8 gives well-formed UTF-8, so the second step needs no error handling; it never needs
  // more units than the UTF-8 has bytes.
  const std::string utf8 = ToUtf8(bytes);
  if (utf8.empty()) return;
  char16_t* room = out.Room(utf8.size());
  std::size_t written = 0;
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
      room[written++] = static_cast<char16_t>(code);
    } else {
      code -= 0x10000;
      room[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
      room[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
  }
  out.Commit(written);
}

struct CodePage::Encoder {
  explicit Encoder(iconv_t handle) : cd(handle) {}
  ~Encoder() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  iconv_t cd;       // (iconv_t)-1 when the system cannot encode into the code page
  std::mutex busy;  // an iconv descriptor serves one conversion at a time
};

std::string CodePage::FromUtf8(std::string_view utf8, std::int64_t& replaced) const {
  iconv_t cd = encoder_->cd;
  std::string out;
  out.reserve(utf8.size() + 8);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Nothing but ASCII can be written.
    for (std::size_t i = 0; i < utf8.size();) {
      const std::size_t length = Utf8SequenceLength(utf8, i);
      if (length == 1) {
        out.push_back(utf8[i]);
      } else {
        out.push_back('?');
        ++replaced;
      }
      i += length == 0 ? 1 : length;
    }
    return out;
  }
  const std::lock_guard<std::mutex> lock(encoder_->busy);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char chunk[1024];
  for (;;) {
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    // With the input done, one more call writes a stateful code page's closing shift sequence.
    const std::size_t result = inLeft > 0 ? iconv(cd, &in, &inLeft, &outPtr, &outLeft)
                                          : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(chunk, static_cast<std::size_t>(outPtr - chunk));
    if (result != static_cast<std::size_t>(-1)) {
      if (inLeft == 0 && outPtr == chunk) break;
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: a character the code page lacks, or ill-formed or cut-off UTF-8.
    const std::size_t offset = utf8.size() - inLeft;
    const std::size_t length = Utf8SequenceLength(utf8, offset);
    const bool diameter = length == 3 && DecodeUtf8(utf8, offset, length) == kDiameter;
    if (!diameter || !Iconv(cd, kPhi, out)) {
      out.push_back('?');
      ++replaced;
    }
    const std::size_t skip = length == 0 ? 1 : length;
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

CodePage::CodePage(std::string name, std::shared_ptr<Converter> converter)
    : name_(std::move(name)), converter_(std::move(converter)) {
  encoder_ = std::make_shared<Encoder>(iconv_open(name_.c_str(), "UTF-8"));
}

}  // namespace plenvo
