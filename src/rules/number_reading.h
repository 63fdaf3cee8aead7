#pragma once

#include <string_view>

// Value texts read as numbers, without the locale.
namespace plenvo {

enum class ValueFault {
  NotANumber,  // StrictNumber refused the text
  OutOfRange,  // the result does not fit in a signed 32-bit integer (or a double)
};

// A value rule's fault. The rules know no groups: a reader that meets one names the group and
// the value (rules/group_values.h).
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

}  // namespace plenvo
