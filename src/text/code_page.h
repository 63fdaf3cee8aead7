#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_output.h"

namespace plenvo {

// The ANSI code page the program's text files are written in. The core keeps their bytes as
// read; only the settings file is decoded, here, before its Japanese words are compared.
// A CodePage and its copies may decode on several threads at once.
class CodePage {
 public:
  // The system's ANSI code page on Windows (ForAnsiCodePage(GetACP())), CP932 elsewhere.
  static CodePage Default();
#ifdef _WIN32
  // The ANSI code page as the program reads its files. 65001 (Windows set to use UTF-8)
  // reads each line as UTF-8 where it is valid UTF-8 and as CP932 otherwise, so files made on
  // a CP932 system still read right.
  static CodePage ForAnsiCodePage(unsigned int ansiCodePage);
#endif
  // A code page by name ("CP932", "EUC-JP", ...), or none when the system cannot convert it.
  static std::optional<CodePage> Named(const std::string& name);

  const std::string& name() const { return name_; }
#ifdef _WIN32
  // The Windows code page the bytes are decoded in; 0 when that depends on the line (a system
  // whose ANSI code page is UTF-8 reads CP932 lines too).
  unsigned int windowsCodePage() const;
#endif

  // The bytes as UTF-8. A byte that does not decode becomes U+FFFD by itself and decoding goes
  // on right after it; it never fails. Valid text is decoded in large runs, and a bad byte
  // slows only the run it stands in.
  std::string ToUtf8(std::string_view bytes) const;
  // The bytes as UTF-16, the platform's plain text for the clipboard; line breaks and every
  // other control character are kept. Decodes as ToUtf8 does; never fails.
  std::u16string ToUtf16(std::string_view bytes) const;
  // Appends what ToUtf16 gives for the bytes to out, writing it in place. Text cut just after
  // a line break decodes in pieces exactly as it does whole.
  void AppendUtf16(std::string_view bytes, Utf16Output& out) const;

  // Whether every byte is part of a character the code page decodes, so that ToUtf16 writes
  // no U+FFFD for a bad byte and the system's own conversion gives the same text. Fast, from a
  // table learnt once; a character of three bytes or more (UTF-8, EUC-JP's third plane) or a
  // system that reads lines in different code pages answers false.
  bool DecodesWhole(std::string_view bytes) const;

  // UTF-8 as this code page's bytes. A character the code page lacks is written '?' and counted
  // in `replaced`, except that U+2300 (diameter sign) is written as U+03C6 (phi) where the code
  // page has phi but not the diameter sign (CP932). Each byte of ill-formed UTF-8 counts as one
  // character the code page lacks. Never fails; one call to the system per text in the common
  // case, per character only in a text that holds a character the code page lacks.
  std::string FromUtf8(std::string_view utf8, std::int64_t& replaced) const;

 private:
  struct Converter;
  struct Encoder;
  CodePage(std::string name, std::shared_ptr<Converter> converter);

  std::string name_;
  std::shared_ptr<Converter> converter_;
  std::shared_ptr<Encoder> encoder_;
};

}  // namespace plenvo
