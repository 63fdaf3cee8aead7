#include "rules/number_reading.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace plenvo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One number in the form both readers accept, with its digits gathered on the way.
struct NumberSpan {
  const char* end = nullptr;  // one past the number; nullptr when there is none
  bool negative = false;
  const char* mantissa = nullptr;  // first digit or point, after the sign
  std::uint64_t digits = 0;        // the first 19 significant digits as an integer
  int significant = 0;             // how many of them
  bool truncated = false;          // more significant digits than that
  std::int64_t exponent10 = 0;     // value = digits * 10^exponent10 while not truncated
};

constexpr std::int64_t kExponentLimit = 100000000;  // beyond every double, safe from overflow

NumberSpan ScanNumber(const char* p, const char* end) {
  NumberSpan span;
  if (p != end && (*p == '+' || *p == '-')) {
    span.negative = *p == '-';
    ++p;
  }
  span.mantissa = p;
  // Locals, not the span's fields: stores through the span could alias the text being read
  // (both are reached through char pointers) and would be reloaded at every digit.
  std::uint64_t digits = 0;
  int significant = 0;
  bool truncated = false;
  bool anyDigit = false;
  std::int64_t scale = 0;  // powers of ten the gathered digits stand below their place
  // Integer part: leading zeros add nothing; after 19 digits only the place value counts.
  while (p != end && *p == '0') {
    ++p;
    anyDigit = true;
  }
  for (; p != end && IsDigit(*p); ++p) {
    anyDigit = true;
    if (significant < 19) {
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
      ++significant;
    } else {
      truncated = true;
      --scale;
    }
  }
  if (p != end && *p == '.') {
    ++p;
    if (significant == 0) {
      for (; p != end && *p == '0'; ++p) {
        anyDigit = true;
        ++scale;
      }
    }
    for (; p != end && IsDigit(*p); ++p) {
      anyDigit = true;
      if (significant < 19) {
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        ++significant;
        ++scale;
      } else {
        truncated = true;
      }
    }
  }
  if (!anyDigit) return span;
  std::int64_t exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q != end && IsDigit(*q)) {
      for (; q != end && IsDigit(*q); ++q) {
        if (exponent < kExponentLimit) exponent = exponent * 10 + (*q - '0');
      }
      if (negative) exponent = -exponent;
      p = q;
    }
  }
  span.digits = digits;
  span.significant = significant;
  span.truncated = truncated;
  span.exponent10 = exponent - scale;
  span.end = p;
  return span;
}

// Whether a number the parser found out of range is too large rather than too small: the
// power of ten of its first significant digit decides.
bool TooLarge(const NumberSpan& span) { return span.significant - 1 + span.exponent10 > 0; }

enum class Parsed { Ok, TooLarge };

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Converts a scanned span to a double.
Parsed ParseSpan(const NumberSpan& span, double& value) {
  // Up to 15 digits and a power of ten up to 22 are both exact doubles, so one multiplication
  // or division rounds correctly: the same double the full conversion gives, much sooner.
  if (span.digits == 0 && !span.truncated) {
    value = span.negative ? -0.0 : 0.0;
    return Parsed::Ok;
  }
  if (!span.truncated && span.significant <= 15 && span.exponent10 >= -22 &&
      span.exponent10 <= 22) {
    const double digits = static_cast<double>(span.digits);
    const double magnitude = span.exponent10 >= 0 ? digits * kExactPowersOfTen[span.exponent10]
                                                  : digits / kExactPowersOfTen[-span.exponent10];
    value = span.negative ? -magnitude : magnitude;
    return Parsed::Ok;
  }
  double magnitude = 0.0;
  const auto result =
      std::from_chars(span.mantissa, span.end, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (TooLarge(span)) {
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

}  // namespace plenvo
