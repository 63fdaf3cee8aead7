#include "rules/value_rules.h"

#include <charconv>
#include <cmath>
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

double ReadBackFloorByText(double product) {
  char buffer[kNumberTextCapacity];
  const std::size_t length = NumberTextInto(product, buffer);
  return std::floor(LeadingNumber(std::string_view(buffer, length)));
}

double ReadBackRoundByText(double product) {
  char buffer[kNumberTextCapacity];
  const std::size_t length = NumberTextInto(product, buffer);
  return std::nearbyint(LeadingNumber(std::string_view(buffer, length)));
}

namespace {

// How far the 15-digit text can lie from the product, with room to spare: half a unit in the
// 15th digit is at most |product| * 0.5e-14, and p - floor(p) may be off by an ulp below 1.
double TextTolerance(double product) { return std::fabs(product) * 1e-14 + 1e-15; }

constexpr double kFifteenDigits = 1e15;

}  // namespace

double ReadBackFloor(double product) {
  if (std::fabs(product) < kFifteenDigits) {
    const double whole = std::floor(product);
    const double fraction = product - whole;
    // A whole number below 1E15 has at most 15 digits: the text holds it exactly.
    if (fraction == 0.0) return whole;
    const double tolerance = TextTolerance(product);
    if (fraction > tolerance && 1.0 - fraction > tolerance) return whole;
  }
  return ReadBackFloorByText(product);
}

double ReadBackRound(double product) {
  if (std::fabs(product) < kFifteenDigits) {
    const double fraction = product - std::floor(product);
    // Only a product near a half can round differently once cut to 15 digits.
    if (std::fabs(fraction - 0.5) > TextTolerance(product)) return std::nearbyint(product);
  }
  return ReadBackRoundByText(product);
}

namespace {

double ScaledProduct(std::string_view text, float scale) {
  const double product = StrictNumber(text) * static_cast<double>(scale);
  if (!std::isfinite(product)) throw ValueRuleError(ValueFault::OutOfRange);
  return product;
}

}  // namespace

std::int32_t ScaledFloor(std::string_view text, float scale) {
  return RoundHalfEven(ReadBackFloor(ScaledProduct(text, scale)));
}

std::int32_t ScaledRound(std::string_view text, float scale) {
  return RoundHalfEven(ReadBackRound(ScaledProduct(text, scale)));
}

bool EqualsUpperCased(std::string_view text, std::string_view word) noexcept {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperAscii(text[i]) != word[i]) return false;
  }
  return true;
}

}  // namespace plenvo
