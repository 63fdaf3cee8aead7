#pragma once

#include <string>
#include <string_view>

namespace plenvo {

// Appends UTF-8 text as XML character data that is also safe inside a double-quoted
// attribute: & < > " escaped, bytes that are not well-formed UTF-8 and characters XML 1.0
// does not allow (control characters other than tab, U+FFFE, U+FFFF) replaced by U+FFFD.
void AppendXmlText(std::string& out, std::string_view utf8);

// The number of characters (code points) of well-formed UTF-8; a stray byte counts as one.
std::size_t CountCharacters(std::string_view utf8);

}  // namespace plenvo
