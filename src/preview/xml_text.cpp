/*
 * Escapes UTF-8 for XML and counts its characters. Both functions decode one well-formed sequence
 * at a time through SequenceLength and step over a single byte wherever none starts.
 */
#include "preview/xml_text.h"

namespace plenvo {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none.
std::size_t SequenceLength(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // The caller guarantees text is not empty, so reading byte 0 is in range.
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  // Lead bytes C0 and C1 could only begin overlong forms, and F5 to FF only values past U+10FFFF,
  // so they return 0 here. E2 82 AC, for example, decodes as three bytes to U+20AC.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not well-formed.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not well-formed.
  if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view utf8) {
  while (!utf8.empty()) {
    char32_t code = 0;
    const std::size_t length = SequenceLength(utf8, code);
    // Only one byte is replaced at a time, so decoding picks up again at the next byte: E2 82 41
    // gives two U+FFFD and then "A".
    if (length == 0) {
      out.append(kReplacement);
      utf8.remove_prefix(1);
      continue;
    }
    switch (code) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      default:
        // Line feed and carriage return are replaced too, since tab is the only control character
        // kept.
        if ((code < 0x20 && code != '\t') || code == 0xFFFE || code == 0xFFFF) {
          out.append(kReplacement);
        } else {
          out.append(utf8.substr(0, length));
        }
    }
    utf8.remove_prefix(length);
  }
}

std::size_t CountCharacters(std::string_view utf8) {
  std::size_t count = 0;
  while (!utf8.empty()) {
    char32_t code = 0;
    const std::size_t length = SequenceLength(utf8, code);
    // A stray byte advances by one and counts as a character of its own.
    utf8.remove_prefix(length == 0 ? 1 : length);
    ++count;
  }
  return count;
}

}  // namespace plenvo
