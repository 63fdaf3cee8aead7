#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plenvo {

// Entities a reader did not draw, counted by reason and kind in the order first met.
class PassedOver {
 public:
  struct Count {
    std::string reason;
    std::string kind;
    std::int64_t count = 0;
  };

  void Add(std::string_view reason, std::string_view kind, std::int64_t count = 1);
  const std::vector<Count>& counts() const { return counts_; }
  std::int64_t total() const;
  bool empty() const { return counts_.empty(); }

  // One line per reason, kinds with their counts: "HATCH 509, SOLID 509 (no record form)".
  std::vector<std::string> Lines() const;

 private:
  std::vector<Count> counts_;
};

}  // namespace plenvo
