/*
 * Collects DIMSTYLE entries, block record handles and four header variables, and answers leader
 * settings by style name, with no regard to case. Each style value is optional: Get takes the
 * style's when the style exists and gave a finite number, else the header's, which holds defaults
 * until HeaderValue replaces them. ArrowBlock goes from a style to its DIMLDRBLK handle to a block
 * record's name, so it finds nothing unless AddBlockRecord has seen that record.
 */
#include "dxf/dimension_styles.h"

#include <cmath>

#include "rules/number_reading.h"

namespace plenvo {
namespace {

// A value StrictNumber refuses, or one that is infinite or NaN, gives nullopt, so the style's
// entry falls through to the header.
std::optional<double> Number(std::string_view value) {
  try {
    const double number = StrictNumber(value);
    if (std::isfinite(number)) return number;
  } catch (const ValueRuleError&) {
  }
  return std::nullopt;
}

}  // namespace

void DimensionStyles::Add(const Entity& entry) {
  const StoredGroup* name = entry.Find(2);
  if (!name) return;
  Style style;
  for (const auto& group : entry.groups) {
    switch (group.code) {
      case 40: style.values[kScale] = Number(group.value); break;
      case 41: style.values[kArrowSize] = Number(group.value); break;
      case 147: style.values[kGap] = Number(group.value); break;
      case 77: style.values[kTextPlace] = Number(group.value); break;
      // DIMLDRBLK: the handle of the arrow's block record; 0 or none is the closed filled arrow.
      case 341:
        // The handle is upper-cased to match the keys of blockRecords_.
        if (group.value != "0") style.arrowHandle = UpperCased(group.value);
        break;
      default: break;
    }
  }
  // emplace keeps the first entry of a name; a later one with the same name is dropped.
  styles_.emplace(UpperCased(name->value), std::move(style));
}

void DimensionStyles::AddBlockRecord(const Entity& entry) {
  const StoredGroup* handle = entry.Find(5);
  const StoredGroup* name = entry.Find(2);
  if (handle && name) blockRecords_.emplace(UpperCased(handle->value), name->value);
}

void DimensionStyles::HeaderValue(std::string_view variable, std::string_view value) {
  Value which;
  if (variable == "$DIMSCALE") {
    which = kScale;
  } else if (variable == "$DIMASZ") {
    which = kArrowSize;
  } else if (variable == "$DIMGAP") {
    which = kGap;
  } else if (variable == "$DIMTAD") {
    which = kTextPlace;
  } else {
    return;
  }
  // An unreadable value leaves the previous one in place.
  if (const auto number = Number(value)) header_[which] = *number;
}

double DimensionStyles::Get(std::string_view name, Value value) const {
  const auto found = styles_.find(UpperCased(name));
  if (found != styles_.end() && found->second.values[value]) return *found->second.values[value];
  return header_[value];
}

double DimensionStyles::Scale(std::string_view style) const {
  const double scale = Get(style, kScale);
  // A scale of 0 or less becomes 1: with DIMASZ 0.18 and DIMSCALE 0, ArrowSize gives 0.18.
  return scale > 0 ? scale : 1;
}

double DimensionStyles::ArrowSize(std::string_view style) const {
  return Get(style, kArrowSize) * Scale(style);
}

double DimensionStyles::Gap(std::string_view style) const { return Get(style, kGap); }

bool DimensionStyles::TextAbove(std::string_view style) const {
  return Get(style, kTextPlace) != 0;
}

std::string DimensionStyles::ArrowBlock(std::string_view name) const {
  const auto found = styles_.find(UpperCased(name));
  if (found == styles_.end() || found->second.arrowHandle.empty()) return {};
  // A handle with no block record seen gives an empty name, the same as no arrow block.
  return BlockRecordName(found->second.arrowHandle);
}

std::string DimensionStyles::BlockRecordName(std::string_view handle) const {
  const auto block = blockRecords_.find(UpperCased(handle));
  return block == blockRecords_.end() ? std::string() : block->second;
}

}  // namespace plenvo
