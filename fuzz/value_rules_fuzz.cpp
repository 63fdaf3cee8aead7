// The value rules on any text: the readers never read past it, the writers' text reads back to
// the same value, and the rounding rules stay in range.

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "rules/value_rules.h"

using namespace plenvo;

namespace {

void CheckReaders(std::string_view text) {
  const double leading = LeadingNumber(text);
  PLENVO_FUZZ_CHECK(!std::isnan(leading));
  try {
    const double strict = StrictNumber(text);
    // A whole-text number is also the number at the start of the text.
    PLENVO_FUZZ_CHECK(strict == leading);
    PLENVO_FUZZ_CHECK(std::isfinite(strict));
  } catch (const ValueRuleError& error) {
    PLENVO_FUZZ_CHECK(error.fault() == ValueFault::NotANumber);
  }
}

void CheckNumberText(double x) {
  if (!std::isfinite(x)) return;
  const std::string text = NumberText(x);
  PLENVO_FUZZ_CHECK(!text.empty() && text.size() < kNumberTextCapacity);
  PLENVO_FUZZ_CHECK(text.find(',') == std::string::npos && text[0] != '+' && text[0] != ' ');
  const double back = LeadingNumber(text);
  if (!std::isfinite(back)) {
    // Cut to 15 digits, a value within a hair of the largest double lies beyond it.
    PLENVO_FUZZ_CHECK(std::fabs(x) > 1.79769313486231e308);
    return;
  }
  // Read back, the text is the same number to 15 digits: writing it again changes nothing.
  PLENVO_FUZZ_CHECK(NumberText(back) == text);
  PLENVO_FUZZ_CHECK(std::fabs(back - x) <= std::fabs(x) * 1e-14);
  if (x == 0) PLENVO_FUZZ_CHECK(text == "0");
}

void CheckRounding(double x) {
  try {
    const std::int32_t n = RoundHalfEven(x);
    PLENVO_FUZZ_CHECK(std::fabs(static_cast<double>(n) - x) <= 0.5);
    if (std::fabs(static_cast<double>(n) - x) == 0.5) PLENVO_FUZZ_CHECK(n % 2 == 0);
  } catch (const ValueRuleError& error) {
    PLENVO_FUZZ_CHECK(error.fault() == ValueFault::OutOfRange);
    PLENVO_FUZZ_CHECK(!(x > -2147483648.5 && x < 2147483647.5));
  }
}

void CheckScaled(std::string_view text, float scale) {
  std::int32_t floored = 0;
  std::int32_t rounded = 0;
  bool floorFailed = false;
  bool roundFailed = false;
  try {
    floored = ScaledFloor(text, scale);
  } catch (const ValueRuleError&) {
    floorFailed = true;
  }
  try {
    rounded = ScaledRound(text, scale);
  } catch (const ValueRuleError&) {
    roundFailed = true;
  }
  if (!floorFailed && !roundFailed) {
    // Both read the same 15-digit product: the floor is the rounding or one below it.
    const std::int64_t difference = std::int64_t{rounded} - floored;
    PLENVO_FUZZ_CHECK(difference == 0 || difference == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text on its own heap block of exactly its size.
  const std::vector<char> copy(data, data + size);
  const std::string_view text(copy.data(), copy.size());
  CheckReaders(text);
  CheckNumberText(LeadingNumber(text));
  CheckRounding(LeadingNumber(text));

  if (size >= 12) {
    double raw = 0;
    float scale = 0;
    std::memcpy(&raw, data, sizeof raw);
    std::memcpy(&scale, data + 8, sizeof scale);
    CheckNumberText(raw);
    CheckRounding(raw);
    CheckScaled(text.substr(12), scale);
  }
  CheckScaled(text, 1000.0f);
  return 0;
}
