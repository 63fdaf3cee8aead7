// The scaled rules write the product as 15-digit text and read it back only where that can
// change the integer. These tests hold the shortcut to the text route over millions of
// products, most of them chosen where the two could part: a hair below and above integers,
// at and around halves, across magnitudes up to where 32 bits end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "rules/value_rules.h"

namespace plenvo {
namespace {

void ExpectSameAsText(double product) {
  const double floorFast = ReadBackFloor(product);
  const double floorText = ReadBackFloorByText(product);
  const double roundFast = ReadBackRound(product);
  const double roundText = ReadBackRoundByText(product);
  // Compared as values: -0 and 0 are the same integer.
  if (floorFast != floorText || roundFast != roundText) {
    ADD_FAILURE() << std::hexfloat << "product " << product << std::defaultfloat << " ("
                  << NumberText(product) << "): floor " << floorFast << " vs " << floorText
                  << ", round " << roundFast << " vs " << roundText;
  }
}

TEST(ScaledReadBack, ShortcutMatchesTheTextNearIntegersAndHalves) {
  std::mt19937_64 random(12345);
  std::uniform_int_distribution<std::int64_t> whole(-2200000000LL, 2200000000LL);
  std::uniform_int_distribution<int> steps(1, 4000);
  int failures = 0;
  for (int i = 0; i < 300000 && failures == 0; ++i) {
    const double base = static_cast<double>(whole(random)) + (i % 2 == 0 ? 0.0 : 0.5);
    // Walk a few ulps either side, then a few thousand more in growing strides.
    double below = base;
    double above = base;
    for (int k = 0; k < 8; ++k) {
      below = std::nextafter(below, -INFINITY);
      above = std::nextafter(above, INFINITY);
      ExpectSameAsText(below);
      ExpectSameAsText(above);
    }
    const double stride = std::fabs(base) * 1e-16 * steps(random);
    ExpectSameAsText(base - stride);
    ExpectSameAsText(base + stride);
    ExpectSameAsText(base);
    failures = ::testing::Test::HasFailure() ? 1 : 0;
  }
}

TEST(ScaledReadBack, ShortcutMatchesTheTextForProductsOfDecimalsAndFloatScales) {
  // Products as the run forms them: a decimal coordinate times a single-precision scale.
  std::mt19937_64 random(2026);
  std::uniform_int_distribution<std::int64_t> mantissa(-999999999, 999999999);
  std::uniform_int_distribution<int> decimals(0, 9);
  const float scales[] = {1000.0f, 100.0f, 25.4f, 0.1f, 2.54f, 1.0f, 3.0f, 1e6f, 0.001f, 7.77f};
  for (int i = 0; i < 2000000; ++i) {
    const double value = static_cast<double>(mantissa(random)) / std::pow(10.0, decimals(random));
    ExpectSameAsText(value * static_cast<double>(scales[i % 10]));
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(ScaledReadBack, ShortcutMatchesTheTextAcrossMagnitudes) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int exponent = -30; exponent <= 20; ++exponent) {
    for (int i = 0; i < 20000; ++i) {
      ExpectSameAsText(unit(random) * std::pow(10.0, exponent));
    }
    if (::testing::Test::HasFailure()) break;
  }
  for (const double special :
       {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, 1e15, -1e15, 999999999999999.5, 1000.9999999999999,
        56.99999999999999, 2147483647.5, -2147483648.5}) {
    ExpectSameAsText(special);
  }
}

}  // namespace
}  // namespace plenvo
