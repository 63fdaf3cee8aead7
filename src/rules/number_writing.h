#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Numbers written as record text, without the locale.
namespace plenvo {

// Fits the longest NumberText with room to spare.
inline constexpr std::size_t kNumberTextCapacity = 32;

// x to 15 significant digits, plain decimal (exponent form below 1E-4 and from 1E15 on),
// no trailing zeros, zero as "0". Writes into out and returns the length.
std::size_t NumberTextInto(double x, char* out) noexcept;
std::string NumberText(double x);

// Decimal digits, minus sign for negatives.
void AppendIntText(std::string& out, std::int64_t n);
std::string IntText(std::int64_t n);

}  // namespace plenvo
