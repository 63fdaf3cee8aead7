/*
 * Wraps the value rules so that a ValueRuleError becomes a Failure of the drawing that names the
 * group and shows the value. The scaled readers tell a text that is no number from a result out of
 * range, while GroupRounded reports every fault as beyond range.
 */
#include "rules/group_values.h"

#include <string>

#include "rules/shown_value.h"
#include "rules/value_rules.h"
#include "text/failure.h"

namespace plenvo {
namespace {

[[noreturn]] void ThrowScaledFault(const ValueRuleError& error, std::string_view group,
                                   std::string_view value) {
  if (error.fault() == ValueFault::NotANumber) {
    throw Failure(FailureSubject::Drawing,
                  OfValue(FailureKind::NotANumber, ShownValue(value), std::string(group)));
  }
  throw Failure(FailureSubject::Drawing,
                OfValue(FailureKind::BeyondScaledRange, ShownValue(value), std::string(group)));
}

}  // namespace

std::int32_t GroupScaledFloor(std::string_view group, std::string_view value, float scale) {
  try {
    return ScaledFloor(value, scale);
  } catch (const ValueRuleError& error) {
    // ThrowScaledFault never returns, so control cannot leave the function without a value after
    // the catch.
    ThrowScaledFault(error, group, value);
  }
}

std::int32_t GroupScaledRound(std::string_view group, std::string_view value, float scale) {
  try {
    return ScaledRound(value, scale);
  } catch (const ValueRuleError& error) {
    ThrowScaledFault(error, group, value);
  }
}

std::int32_t GroupRounded(std::string_view group, std::string_view value) {
  try {
    // LeadingNumber never fails, so any ValueRuleError caught here comes from RoundHalfEven.
    return RoundHalfEven(LeadingNumber(value));
  } catch (const ValueRuleError&) {
    throw Failure(FailureSubject::Drawing,
                  OfValue(FailureKind::BeyondRange, ShownValue(value), std::string(group)));
  }
}

}  // namespace plenvo
