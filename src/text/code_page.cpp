#include "text/code_page.h"

// The conversions themselves are the platform's: code_page_windows.cpp, code_page_iconv.cpp.

namespace plenvo {

std::u16string CodePage::ToUtf16(std::string_view bytes) const {
  Utf16String text;
  text.Reserve(bytes.size());
  AppendUtf16(bytes, text);
  return text.Take();
}

}  // namespace plenvo
