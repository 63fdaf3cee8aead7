#include "rules/number_writing.h"

#include <charconv>
#include <cstdint>

namespace plenvo {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of magnitude backwards, two per step, ending just before end.
template <class Unsigned>
char* WriteDigitsBackwards(Unsigned magnitude, char* end) {
  char* p = end;
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
    magnitude /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(magnitude) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  return p;
}

}  // namespace

std::size_t NumberTextInto(double x, char* out) noexcept {
  if (x == 0.0) {  // also -0, which is written without its sign
    out[0] = '0';
    return 1;
  }
  // %g with 15 digits: exponent form below 1E-4 and from 1E15 on, trailing zeros dropped.
  const auto result =
      std::to_chars(out, out + kNumberTextCapacity, x, std::chars_format::general, 15);
  return static_cast<std::size_t>(result.ptr - out);
}

std::string NumberText(double x) {
  char buffer[kNumberTextCapacity];
  return std::string(buffer, NumberTextInto(x, buffer));
}

void AppendIntText(std::string& out, std::int64_t n) {
  // Records are mostly numbers, so this is hot; nearly all fit 32 bits, where the divisions
  // by 100 are cheaper.
  char buffer[24];
  char* end = buffer + sizeof buffer;
  const std::uint64_t magnitude =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  char* p = magnitude <= UINT32_MAX
                ? WriteDigitsBackwards(static_cast<std::uint32_t>(magnitude), end)
                : WriteDigitsBackwards(magnitude, end);
  if (n < 0) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

std::string IntText(std::int64_t n) {
  std::string text;
  AppendIntText(text, n);
  return text;
}

}  // namespace plenvo
