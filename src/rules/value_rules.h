#pragma once

#include <cstdint>
#include <string_view>

#include "rules/number_reading.h"
#include "rules/number_writing.h"

// The fixed rules by which value texts become numbers and numbers become record text. Every
// number in a record passes through them, so they decide the output to the last digit. None
// of them depends on the locale.
namespace plenvo {

// The nearest integer, ties to even. Throws ValueRuleError(OutOfRange) outside int32.
std::int32_t RoundHalfEven(double x);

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
