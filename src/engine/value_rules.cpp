#include "engine/value_rules.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace plenvo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One number in the form both readers accept, starting at p.
struct NumberSpan {
  const char* end = nullptr;  // one past the number; nullptr when there is none
  bool negative = false;
  const char* mantissa = nullptr;  // first digit or point, after the sign
};

NumberSpan ScanNumber(const char* p, const char* end) {
  NumberSpan span;
  if (p != end && (*p == '+' || *p == '-')) {
    span.negative = *p == '-';
    ++p;
  }
  span.mantissa = p;
  bool digits = false;
  while (p != end && IsDigit(*p)) {
    ++p;
    digits = true;
  }
  if (p != end && *p == '.') {
    ++p;
    while (p != end && IsDigit(*p)) {
      ++p;
      digits = true;
    }
  }
  if (!digits) return span;
  if (p != end && (*p == 'E' || *p == 'e')) {
    const char* q = p + 1;
    if (q != end && (*q == '+' || *q == '-')) ++q;
    if (q != end && IsDigit(*q)) {
      while (q != end && IsDigit(*q)) ++q;
      p = q;
    }
  }
  span.end = p;
  return span;
}

// Whether a decimal text that the parser found out of range is too large (rather than too
// small): the power of ten of its first significant digit decides.
bool TooLarge(const char* mantissa, const char* end) {
  std::int64_t position = 0;  // power of ten of the digit being looked at
  const char* p = mantissa;
  std::int64_t integerDigits = 0;
  while (p != end && IsDigit(*p)) {
    ++integerDigits;
    ++p;
  }
  // Leading zeros of the integer part do not count.
  const char* q = mantissa;
  while (q != p && *q == '0') {
    ++q;
    --integerDigits;
  }
  if (integerDigits > 0) {
    position = integerDigits - 1;
  } else {
    position = -1;
    if (p != end && *p == '.') ++p;
    while (p != end && *p == '0') {
      --position;
      ++p;
    }
  }
  while (p != end && *p != 'e' && *p != 'E') ++p;
  std::int64_t exponent = 0;
  if (p != end) {
    ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    for (; p != end; ++p) {
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return position + exponent > 0;
}

enum class Parsed { Ok, TooLarge };

// Converts a scanned span (sign excluded) to a double.
Parsed ParseSpan(const NumberSpan& span, double& value) {
  double magnitude = 0.0;
  const auto result =
      std::from_chars(span.mantissa, span.end, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (TooLarge(span.mantissa, span.end)) {
      value = span.negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
      return Parsed::TooLarge;
    }
    magnitude = 0.0;
  }
  value = span.negative ? -magnitude : magnitude;
  return Parsed::Ok;
}

}  // namespace

double LeadingNumber(std::string_view text) noexcept {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && IsBlank(*p)) ++p;
  const NumberSpan span = ScanNumber(p, end);
  if (span.end == nullptr) return 0.0;
  double value = 0.0;
  ParseSpan(span, value);
  return value;
}

double StrictNumber(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end && IsBlank(*p)) ++p;
  while (end != p && IsBlank(end[-1])) --end;
  const NumberSpan span = ScanNumber(p, end);
  if (span.end != end || span.end == nullptr) throw ValueRuleError(ValueFault::NotANumber);
  double value = 0.0;
  if (ParseSpan(span, value) == Parsed::TooLarge) throw ValueRuleError(ValueFault::NotANumber);
  return value;
}

std::int32_t RoundHalfEven(double x) {
  // nearbyint follows the default rounding mode, round to nearest with ties to even.
  const double r = std::nearbyint(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ValueRuleError(ValueFault::OutOfRange);
  return static_cast<std::int32_t>(r);
}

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
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  out.append(buffer, result.ptr);
}

std::string IntText(std::int64_t n) {
  std::string text;
  AppendIntText(text, n);
  return text;
}

namespace {

// The product written with 15 significant digits and read back: this decides the integer
// whenever the product lies a hair below or above one.
double ScaledReadBack(std::string_view text, float scale) {
  const double product = StrictNumber(text) * static_cast<double>(scale);
  if (!std::isfinite(product)) throw ValueRuleError(ValueFault::OutOfRange);
  char buffer[kNumberTextCapacity];
  const std::size_t length = NumberTextInto(product, buffer);
  return LeadingNumber(std::string_view(buffer, length));
}

}  // namespace

std::int32_t ScaledFloor(std::string_view text, float scale) {
  return RoundHalfEven(std::floor(ScaledReadBack(text, scale)));
}

std::int32_t ScaledRound(std::string_view text, float scale) {
  return RoundHalfEven(ScaledReadBack(text, scale));
}

bool EqualsUpperCased(std::string_view text, std::string_view word) noexcept {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperAscii(text[i]) != word[i]) return false;
  }
  return true;
}

}  // namespace plenvo
