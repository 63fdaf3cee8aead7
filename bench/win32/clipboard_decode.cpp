// Times what the hand-off spends turning the record text into clipboard text: CodePage::ToUtf16
// over N record lines in the ANSI code page (Japanese text in every tenth), clean and with one
// byte that does not decode in the middle. A Windows program; run it under Wine or on Windows.
//
//   plenvo-bench-clipboard-decode [LINES]   (default 1000000)

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/code_page.h"

namespace {

double Seconds(const plenvo::CodePage& page, const std::string& text, std::size_t& length) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    length = page.ToUtf16(text).size();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const long lines = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 1000000;
  std::string text;
  for (long i = 0; i < lines; ++i) {
    text += i % 10 == 0 ? "Text 1000 2000 250 0 \"\x94\x7A\x90\xFC\x95\x5C\"\r\n"  // 配線表
                        : "Line 1000 2000 3000 4000 Solid 1 0 0 0\r\n";
  }
  std::string bad = text;
  bad[bad.size() / 2 - 3] = '\xFF';
  const plenvo::CodePage page = plenvo::CodePage::Default();
  std::size_t length = 0;
  std::printf("code page %s, %ld lines, %zu bytes\n", page.name().c_str(), lines, text.size());
  const double clean = Seconds(page, text, length);
  std::printf("clean text:    %.3f s (%zu UTF-16 units)\n", clean, length);
  const double oneBad = Seconds(page, bad, length);
  std::printf("one bad byte:  %.3f s (%zu UTF-16 units)\n", oneBad, length);
  return 0;
}
