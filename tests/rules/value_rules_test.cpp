/*
 * Tests the value rules and the three-slot group pair window. LeadingNumber reads a number at the
 * start of a text and gives 0 when there is none. StrictNumber needs the whole text, with blanks
 * around it, to be one number, or it throws NotANumber. RoundHalfEven gives a 32-bit integer or
 * throws OutOfRange. NumberText writes 15 significant digits. ScaledFloor and ScaledRound parse
 * strictly, multiply by a float scale, pass the product through that 15-digit text, then floor or
 * round. A random test checks LeadingNumber against std::from_chars, and a comma-decimal locale
 * must change none of the results.
 */
#include "rules/value_rules.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rules/group_pair_window.h"

namespace plenvo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The fault a call throws, or nothing when it returns.
template <typename Call>
std::optional<ValueFault> FaultOf(Call call) {
  // Only ValueRuleError is caught. Any other exception leaves FaultOf and fails the test.
  try {
    call();
  } catch (const ValueRuleError& error) {
    return error.fault();
  }
  return std::nullopt;
}

struct NumberCase {
  std::string_view text;
  double expected;
};

// A number here is optional spaces and tabs, a sign, digits with an optional point, and an
// exponent only when digits follow it. Reading stops at the first other character, so "0x1A" reads
// the 0 and "12,5" reads 12. Underflow gives 0, and a subnormal is kept.
TEST(LeadingNumber, ReadsTheNumberAtTheStartAndIgnoresTheRest) {
  const NumberCase cases[] = {
      {"10", 10},
      {"-0.25abc", -0.25},
      {"1.5E3", 1500},
      {"1.5e3", 1500},
      {"2e-2", 0.02},
      {"12,5", 12},
      {"LAYER", 0},
      {"", 0},
      {"+7", 7},
      {"  \t10", 10},  // blanks before the number, a tab among them
      {"10 20", 10},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"1e", 1},  // an exponent letter without digits is not part of the number
      {"1e+", 1},
      {"1.5E3.2", 1500},
      {"-", 0},
      {".", 0},
      {"+", 0},
      {"e5", 0},
      {"- 5", 0},
      {"0x1A", 0},
      {"007", 7},
      {"1e-400", 0},       // too small for a double
      {"1e-310", 1e-310},  // subnormal, still a double
      {"-1e-400", 0},
      {"0.000001e-320", 0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(LeadingNumber(c.text), c.expected);
  }
}

// Overflow gives an infinity of the number's sign. Mantissa and exponent count together, so
// 0.0001e310 is the finite 1e306.
TEST(LeadingNumber, GivesAnInfinityForANumberTooLargeForADouble) {
  EXPECT_EQ(LeadingNumber("1e400"), kInfinity);
  EXPECT_EQ(LeadingNumber("-1e400"), -kInfinity);
  EXPECT_EQ(LeadingNumber(".5e400abc"), kInfinity);
  // Large only through its exponent, small only through its mantissa: the sum decides.
  EXPECT_EQ(LeadingNumber("0.0001e310"), 1e306);
  EXPECT_EQ(LeadingNumber("100000e-330"), 0.0);
}

// Numbers of every shape: digit runs of 0 to 25 digits (so runs shorter and longer than eight,
// and beyond 19 significant digits), leading zeros, a point, an exponent, something after. Each
// text sits in a buffer of exactly its size, so the sanitizer build sees any read past it.
TEST(LeadingNumber, AgreesWithTheLibraryConversionOnRandomTexts) {
  // A fixed seed makes every run test the same texts.
  std::mt19937 random(20261213);
  const auto digitsOf = [&](int most) {
    std::string digits(std::uniform_int_distribution<int>(0, most)(random), '0');
    // One run in four uses only 0 and 1, so leading zeros come up often.
    const bool zeros = random() % 4 == 0;
    for (char& c : digits) c = static_cast<char>('0' + (zeros ? random() % 2 : random() % 10));
    return digits;
  };
  const char* const signs[] = {"", "+", "-"};
  const char* const tails[] = {"", "x", "x7", ".", "e", ",5"};
  for (int i = 0; i < 200000; ++i) {
    const std::string sign = signs[random() % 3];
    // Runs of up to 9 or up to 25 digits, chosen at random, mix short numbers with long ones.
    const std::string whole = digitsOf(random() % 2 ? 25 : 9);
    const bool point = random() % 3 != 0;
    const std::string fraction = point ? digitsOf(random() % 2 ? 25 : 9) : "";
    std::string exponent;
    if (random() % 5 == 0) {
      exponent = "e" + std::string(signs[random() % 3]) + std::to_string(random() % 30);
    }
    const std::string tail = tails[random() % 6];
    const std::string text = sign + whole + (point ? "." : "") + fraction + exponent + tail;
    SCOPED_TRACE(text);

    // A sign or a point with no digit is not a number and must read as 0.
    const bool isNumber = !whole.empty() || !fraction.empty();
    double expected = 0.0;
    if (isNumber) {
      // from_chars does not accept a leading plus, so it reads the text without its sign. The sign
      // is applied afterwards, which makes "-0" expect negative zero for the signbit check.
      const std::string plain = whole + (point ? "." : "") + fraction + exponent;
      const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
      ASSERT_EQ(result.ec, std::errc());
      ASSERT_EQ(result.ptr, plain.data() + plain.size());
      if (sign == "-") expected = -expected;
    }
    const auto exact = std::make_unique<char[]>(text.size());
    std::memcpy(exact.get(), text.data(), text.size());
    const std::string_view view(exact.get(), text.size());
    const double leading = LeadingNumber(view);
    EXPECT_EQ(leading, expected);
    EXPECT_EQ(std::signbit(leading), std::signbit(expected));
    // StrictNumber is checked only where its answer is certain. With no tail it must give the same
    // value, and with the tail "x" or with no digits it must fail. The tails ".", "e", "x7" and
    // ",5" are not checked here.
    if (tail.empty() && isNumber) {
      EXPECT_EQ(StrictNumber(view), expected);
    } else if (tail == "x" || !isNumber) {
      EXPECT_EQ(FaultOf([&] { StrictNumber(view); }), ValueFault::NotANumber);
    }
    // The loop stops after the first failing text, so one fault does not repeat thousands of
    // times.
    if (HasFailure()) break;
  }
}

// "1e-400" underflows to 0 and is accepted. An overflowing "1e400" is refused below as NotANumber,
// not turned into an infinity.
TEST(StrictNumber, AcceptsAWholeNumberWithBlanksAround) {
  const NumberCase cases[] = {
      {"10", 10},   {"-0.25", -0.25}, {"1.5E3", 1500}, {"2e-2", 0.02},
      {" 12 ", 12}, {"\t12\t", 12},   {"+3", 3},       {".5", 0.5},
      {"5.", 5},    {"-0", 0},        {"1e-400", 0},   {"1.001", 1.001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(StrictNumber(c.text), c.expected);
  }
}

TEST(StrictNumber, RefusesEverythingElse) {
  const std::string_view cases[] = {
      "",  " ", "abc", "12abc", "12,5", "1 2",  "1e",    "1e+",    "-",
      ".", "+", "e5",  "--1",   "1..2", "0x10", "1e400", "-1e400",
  };
  for (const auto text : cases) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(FaultOf([&] { StrictNumber(text); }), ValueFault::NotANumber);
  }
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Anything else goes to the
// nearest integer.
TEST(RoundHalfEven, TiesGoToEven) {
  const struct {
    double x;
    std::int32_t expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-0.5, 0},
      {0.5, 0},
      {1.5, 2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {-1.5, -2},
      {7.0, 7},
      {0.0, 0},
      {2147483647.4, 2147483647},
      {2147483646.5, 2147483646},
      {-2147483648.5, -2147483648},  // the even neighbour is still in range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundHalfEven(c.x), c.expected);
  }
}

// 2147483647.5 would go to the even 2147483648, which is out of range. NaN and both infinities
// fail the same way.
TEST(RoundHalfEven, FailsOutsideThe32BitRange) {
  const double cases[] = {
      2147483647.5, 2147483648.0, -2147483648.6, -2147483649.0,
      1e300,        kInfinity,    -kInfinity,    std::numeric_limits<double>::quiet_NaN(),
  };
  for (const double x : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(FaultOf([&] { RoundHalfEven(x); }), ValueFault::OutOfRange);
  }
}

// The 15th digit is rounded and trailing zeros are dropped, so 1000.9999999999999 becomes 1001 and
// 2/3 ends in 7. Negative zero is written as "0". Whole numbers up to 15 digits stay in plain
// form.
TEST(NumberText, WritesFifteenSignificantDigitsInPlainDecimal) {
  const struct {
    double x;
    std::string_view expected;
  } cases[] = {
      {100, "100"},
      {-0.5, "-0.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {1000.9999999999999, "1001"},
      {56.99999999999999, "57"},
      {0.0001, "0.0001"},
      {0.0, "0"},
      {-0.0, "0"},
      {1234.5, "1234.5"},
      {-1234.5, "-1234.5"},
      {1.2500000186264515, "1.25000001862645"},
      {3000000000.0, "3000000000"},
      {123456789012345.0, "123456789012345"},
      {-4294967295.0, "-4294967295"},
      {10.0, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(NumberText(c.x), c.expected);
  }
}

// From 1e15 up and from 0.00001 down the text uses an exponent, with no space and no plus sign.
// LeadingNumber must read it back as exactly the same double.
TEST(NumberText, UsesAnExponentFormThatReadsBackOutsideThePlainRange) {
  const double cases[] = {1e15, -2.5e20, 0.00001, 1.5e-7, 9.87654321e-200, 1e300};
  for (const double x : cases) {
    SCOPED_TRACE(x);
    const std::string text = NumberText(x);
    EXPECT_NE(text.find_first_of("eE"), std::string::npos) << text;
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
    EXPECT_NE(text.front(), '+') << text;
    EXPECT_EQ(LeadingNumber(text), x) << text;
  }
}

// NumberTextInto writes into a caller buffer of kNumberTextCapacity and returns the length
// written. Rounding at the 15th digit turns ...789012345678 into ...789012346.
TEST(NumberText, IntoAndStringFormsAgree) {
  char buffer[kNumberTextCapacity];
  const double x = -123456.789012345678;
  const std::size_t length = NumberTextInto(x, buffer);
  EXPECT_EQ(std::string(buffer, length), NumberText(x));
  EXPECT_EQ(NumberText(x), "-123456.789012346");
}

// The input is 64-bit, so values past 32 bits such as 4294967296 are written too.
TEST(IntText, WritesPlainDecimalDigits) {
  const struct {
    std::int64_t n;
    std::string_view expected;
  } cases[] = {
      {0, "0"},
      {-1235, "-1235"},
      {7, "7"},
      {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"},
      {4294967296LL, "4294967296"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(IntText(c.n), c.expected);
  }
}

// AppendIntText adds digits with no separator: "Line", then -12, then 0 gives "Line-120".
TEST(IntText, AppendKeepsWhatIsThere) {
  std::string out = "Line";
  AppendIntText(out, -12);
  AppendIntText(out, 0);
  EXPECT_EQ(out, "Line-120");
}

struct ScaledCase {
  std::string_view text;
  float scale;
  std::int32_t floored;
  std::int32_t rounded;
};

// The product goes through the 15-digit text before floor or rounding. 25.4f is 25.3999996185...,
// so 10 times it becomes 253.999996185303: it floors to 253 and rounds to 254. A negative floors
// downward: -1234.5 floors to -1235 and rounds half-even to -1234. 2.5 rounds to 2 and 3.5 to 4.
TEST(ScaledFloorAndRound, GoThroughFifteenDigitsBeforeRounding) {
  const ScaledCase cases[] = {
      {"1.2345", 1000.0f, 1234, 1234},
      {"-1.2345", 1000.0f, -1235, -1234},
      {"1.001", 1000.0f, 1001, 1001},  // the bare product lies a hair below 1001
      {"0.57", 100.0f, 57, 57},        // and this one a hair below 57
      {"0.0025", 1000.0f, 2, 2},
      {"0.0035", 1000.0f, 3, 4},
      {"-0.0025", 1000.0f, -3, -2},
      {"-0.0005", 1000.0f, -1, 0},
      {"12.5", 0.1f, 1, 1},     // the float 0.1 is a little larger than a tenth
      {"10", 25.4f, 253, 254},  // 25.4 in single precision is a little below 25.4
      {" 1.5 ", 1000.0f, 1500, 1500},
      {"0", 1000.0f, 0, 0},
      {"2147483.647", 1000.0f, 2147483647, 2147483647},
      {"-2147483.648", 1000.0f, -2147483648, -2147483648},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ScaledFloor(c.text, c.scale), c.floored);
    EXPECT_EQ(ScaledRound(c.text, c.scale), c.rounded);
  }
}

// A bad text fails as StrictNumber does, so "1e400" is NotANumber. A bad range fails as
// RoundHalfEven does: 3000000 times 1000 is 3e9. 1e306 times 1000 overflows the double and is also
// OutOfRange.
TEST(ScaledFloorAndRound, FailLikeStrictNumberAndRoundHalfEven) {
  const struct {
    std::string_view text;
    ValueFault fault;
  } cases[] = {
      {"abc", ValueFault::NotANumber},         {"", ValueFault::NotANumber},
      {"1.5mm", ValueFault::NotANumber},       {"1e400", ValueFault::NotANumber},
      {"3000000", ValueFault::OutOfRange},     {"-3000000", ValueFault::OutOfRange},
      {"2147483.648", ValueFault::OutOfRange}, {"1e300", ValueFault::OutOfRange},
      {"1e306", ValueFault::OutOfRange},  // the product overflows the double
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(FaultOf([&] { ScaledFloor(c.text, 1000.0f); }), c.fault);
    EXPECT_EQ(FaultOf([&] { ScaledRound(c.text, 1000.0f); }), c.fault);
  }
}

// The texts must match in length, and only ASCII a to z in the text are upper-cased.
TEST(EqualsUpperCased, UpperCasesOnlyTheText) {
  const struct {
    std::string_view text;
    std::string_view word;
    bool expected;
  } cases[] = {
      {"LINE", "LINE", true},   {"line", "LINE", true},  {"LiNe", "LINE", true},
      {"LINES", "LINE", false}, {"LIN", "LINE", false},  {"", "", true},
      {"", "LINE", false},      {"L1NE", "LINE", false}, {"circle", "CIRCLE", true},
      {"\xe4", "\xc4", false},  // only a to z are upper-cased
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.word));
    EXPECT_EQ(EqualsUpperCased(c.text, c.word), c.expected);
  }
}

// Only the space character is trimmed. Tabs and the UTF-8 ideographic space stay, and a text of
// spaces only becomes empty.
TEST(TrimSpaces, RemovesOnlySpacesAtBothEnds) {
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"  10", "10"},
      {"10  ", "10"},
      {"  LINE  ", "LINE"},
      {"\t10", "\t10"},
      {" \t10\t ", "\t10\t"},
      {"   ", ""},
      {"", ""},
      {"a b", "a b"},
      {"\xe3\x80\x80"
       "10",
       "\xe3\x80\x80"
       "10"},  // an ideographic space stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(TrimSpaces(c.text), c.expected);
  }
}

// Shift drops slot 0, moves the other two down, and stores a space-trimmed copy of the new line in
// slot 2. Clear empties all three slots.
TEST(GroupPairWindow, ShiftsLinesThroughThreeTrimmedSlots) {
  GroupPairWindow window;
  window.Clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(window.Slot(i), "");

  std::string line = "  0";
  window.Shift(line);
  EXPECT_EQ(window.Slot(0), "");
  EXPECT_EQ(window.Slot(1), "");
  EXPECT_EQ(window.Slot(2), "0");

  line = "LINE  ";
  window.Shift(line);
  line = "\t8 ";
  window.Shift(line);
  line = "overwritten";  // the window keeps its own copy of every line
  EXPECT_EQ(window.Slot(0), "0");
  EXPECT_EQ(window.Slot(1), "LINE");
  EXPECT_EQ(window.Slot(2), "\t8");

  // A line of spaces only becomes an empty slot 2.
  window.Shift("    ");
  EXPECT_EQ(window.Slot(0), "LINE");
  EXPECT_EQ(window.Slot(1), "\t8");
  EXPECT_EQ(window.Slot(2), "");

  window.Clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(window.Slot(i), "");
}

// A numpunct that makes the comma the decimal point, for systems without such a locale.
class CommaDecimal : public std::numpunct<char> {
 protected:
  // Comma as the decimal point, point as the thousands separator, groups of three digits.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Installs a comma-decimal global locale for one scope and puts the old one back.
class CommaLocaleScope {
 public:
  // Tries a named comma locale. When the system lacks it, the constructor throws runtime_error,
  // and the classic locale with the CommaDecimal facet is installed instead.
  CommaLocaleScope() : previous_(std::locale()) {
    try {
      std::locale::global(std::locale("de_DE.UTF-8"));
      named_ = true;
    } catch (const std::runtime_error&) {
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    }
  }
  // Restores the earlier global locale, so later tests run as before.
  ~CommaLocaleScope() { std::locale::global(previous_); }
  CommaLocaleScope(const CommaLocaleScope&) = delete;
  CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;
  // True only for the named locale. Setting a named locale as global also sets the C library's
  // locale, which the fallback does not touch.
  bool named() const { return named_; }

 private:
  std::locale previous_;
  bool named_ = false;
};

// Under the comma locale, every rule still treats only '.' as the decimal point and writes no
// digit grouping. So "12,5" leading-reads as 12, StrictNumber refuses it, and 1234567 has no
// separator.
TEST(ValueRules, IgnoreACommaDecimalLocale) {
  const CommaLocaleScope scope;
  ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
  if (scope.named()) {
    // The named locale reaches the C library too, where strtod and printf would follow it.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }

  EXPECT_EQ(LeadingNumber("1.5E3"), 1500);
  EXPECT_EQ(LeadingNumber("12,5"), 12);
  EXPECT_EQ(LeadingNumber("-0.25abc"), -0.25);
  EXPECT_EQ(StrictNumber(" 0.25 "), 0.25);
  EXPECT_EQ(FaultOf([] { StrictNumber("12,5"); }), ValueFault::NotANumber);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(NumberText(-0.5), "-0.5");
  EXPECT_EQ(NumberText(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(NumberText(1234567.0), "1234567");
  EXPECT_EQ(IntText(-1234567), "-1234567");
  EXPECT_EQ(ScaledFloor("1.001", 1000.0f), 1001);
  EXPECT_EQ(ScaledFloor("12.5", 0.1f), 1);
  EXPECT_EQ(ScaledRound("-0.0005", 1000.0f), 0);
}

}  // namespace
}  // namespace plenvo
