/*
 * Looks up an entity's groups by code and converts their values. Value-rule errors become a
 * DrawingFailure carrying the group's line, its shown value and its code. The Or forms fall back
 * only when the code is absent; a present but malformed value still throws.
 */
#include "dxf/stored_entity.h"

#include "dxf/drawing_failure.h"
#include "rules/shown_value.h"
#include "rules/value_rules.h"

namespace plenvo {

// A linear scan where the first match wins, so a repeated code keeps its first value.
const StoredGroup* Entity::Find(int code) const {
  for (const auto& group : groups) {
    if (group.code == code) return &group;
  }
  return nullptr;
}

std::int64_t Entity::LineOf(int code) const {
  const StoredGroup* group = Find(code);
  return group ? group->line : line;
}

double NumberOf(const StoredGroup& group) {
  try {
    return StrictNumber(group.value);
  } catch (const ValueRuleError&) {
    throw DrawingFailure(group.line, OfValue(FailureKind::NotANumber, ShownValue(group.value),
                                             std::to_string(group.code)));
  }
}

double NumberOr(const Entity& entity, int code, double fallback) {
  const StoredGroup* group = entity.Find(code);
  return group ? NumberOf(*group) : fallback;
}

// Half-even rounding: "2.5" gives 2 and "3.5" gives 4. A value such as "3e9" parses but does not
// fit in 32 bits, so it fails as BeyondRange.
std::int32_t IntegerOf(const StoredGroup& group) {
  const double value = NumberOf(group);
  try {
    return RoundHalfEven(value);
  } catch (const ValueRuleError&) {
    throw DrawingFailure(group.line, OfValue(FailureKind::BeyondRange, ShownValue(group.value),
                                             std::to_string(group.code)));
  }
}

std::int32_t IntegerOr(const Entity& entity, int code, std::int32_t fallback) {
  const StoredGroup* group = entity.Find(code);
  return group ? IntegerOf(*group) : fallback;
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

}  // namespace plenvo
