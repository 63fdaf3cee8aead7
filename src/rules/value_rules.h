#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The fixed rules by which value texts become numbers and numbers become record text. Every
// number in a record passes through them, so they decide the output to the last digit. None
// of them depends on the locale.
namespace plenvo {

enum class ValueFault {
  NotANumber,  // StrictNumber refused the text
  OutOfRange,  // the result does not fit in a signed 32-bit integer (or a double)
};

class ValueRuleError {
 public:
  explicit ValueRuleError(ValueFault fault) : fault_(fault) {}
  ValueFault fault() const { return fault_; }

 private:
  ValueFault fault_;
};

// The number at the start of the text, after blanks (spaces, tabs): sign, digits, a point with
// digits, an exponent. "5." and ".5" count. Reading stops at the first character that cannot
// continue the number; a text without one gives 0, a number too small for a double gives 0,
// one too large gives an infinity. Never fails.
double LeadingNumber(std::string_view text) noexcept;

// The whole text, blanks around it aside, must be a number in the form LeadingNumber reads.
// Throws ValueRuleError(NotANumber) otherwise, also for a number too large for a double.
double StrictNumber(std::string_view text);

// The nearest integer, ties to even. Throws ValueRuleError(OutOfRange) outside int32.
std::int32_t RoundHalfEven(double x);

// Fits the longest NumberText with room to spare.
inline constexpr std::size_t kNumberTextCapacity = 32;

// x to 15 significant digits, plain decimal (exponent form below 1E-4 and from 1E15 on),
// no trailing zeros, zero as "0". Writes into out and returns the length.
std::size_t NumberTextInto(double x, char* out) noexcept;
std::string NumberText(double x);

// Decimal digits, minus sign for negatives.
void AppendIntText(std::string& out, std::int64_t n);
std::string IntText(std::int64_t n);

// floor(LeadingNumber(NumberText(product))): the product cut to 15 significant digits decides
// whenever it lies a hair below or above an integer. ReadBackFloor gives the same result for
// every product and writes the text only where the cut can matter.
double ReadBackFloorByText(double product);
double ReadBackFloor(double product);
// The same for the nearest integer (ties to even): only products near a half need the text.
double ReadBackRoundByText(double product);
double ReadBackRound(double product);

// RoundHalfEven(floor(LeadingNumber(NumberText(StrictNumber(text) * scale)))).
std::int32_t ScaledFloor(std::string_view text, float scale);
// RoundHalfEven(LeadingNumber(NumberText(StrictNumber(text) * scale))).
std::int32_t ScaledRound(std::string_view text, float scale);

// Upper-cases a to z only; every other byte (CP932 trail bytes included) is left alone.
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// text upper-cased (a to z) equals word, which is already upper case.
bool EqualsUpperCased(std::string_view text, std::string_view word) noexcept;

}  // namespace plenvo
