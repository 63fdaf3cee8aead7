/*
 * Counts passed-over entities by reason and kind in a vector kept in first-met order, and turns it
 * into one summary line per reason. Lookups are linear scans over the entries.
 */
#include "records/passed_over.h"

namespace plenvo {

// A repeated reason and kind pair adds to its existing entry, so the entry keeps its first
// position.
void PassedOver::Add(std::string_view reason, std::string_view kind, std::int64_t count) {
  for (auto& entry : counts_) {
    if (entry.reason == reason && entry.kind == kind) {
      entry.count += count;
      return;
    }
  }
  counts_.push_back(Count{std::string(reason), std::string(kind), count});
}

std::int64_t PassedOver::total() const {
  std::int64_t sum = 0;
  for (const auto& entry : counts_) sum += entry.count;
  return sum;
}

std::vector<std::string> PassedOver::Lines() const {
  std::vector<std::string> lines;
  // Reasons are collected in the order first met, each once, so every reason gets exactly one
  // line.
  std::vector<std::string> reasons;
  for (const auto& entry : counts_) {
    bool seen = false;
    for (const auto& reason : reasons) seen = seen || reason == entry.reason;
    if (!seen) reasons.push_back(entry.reason);
  }
  for (const auto& reason : reasons) {
    std::string line;
    for (const auto& entry : counts_) {
      if (entry.reason != reason) continue;
      if (!line.empty()) line += ", ";
      line += entry.kind + ' ' + std::to_string(entry.count);
    }
    line += " (" + reason + ')';
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace plenvo
