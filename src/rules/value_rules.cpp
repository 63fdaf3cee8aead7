#include "rules/value_rules.h"

#include <cmath>

namespace plenvo {
namespace {

// How far the 15-digit text can lie from the product, with room to spare: half a unit in the
// 15th digit is at most |product| * 0.5e-14, and p - floor(p) may be off by an ulp below 1.
double TextTolerance(double product) { return std::fabs(product) * 1e-14 + 1e-15; }

constexpr double kFifteenDigits = 1e15;

double ScaledProduct(std::string_view text, float scale) {
  const double product = StrictNumber(text) * static_cast<double>(scale);
  if (!std::isfinite(product)) throw ValueRuleError(ValueFault::OutOfRange);
  return product;
}

}  // namespace

std::int32_t RoundHalfEven(double x) {
  // nearbyint follows the default rounding mode, round to nearest with ties to even.
  const double r = std::nearbyint(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ValueRuleError(ValueFault::OutOfRange);
  return static_cast<std::int32_t>(r);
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
