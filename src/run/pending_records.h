#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/record_file.h"

namespace plenvo {

// Holds the first records in memory, so a run that changes its reader early can take them back
// without touching the destination; past the limit they go on to it as they come.
class PendingRecords final : public RecordSink {
 public:
  static constexpr std::size_t kMostHeldBytes = 1u << 20;

  // The room is taken once, so holding never grows by copies.
  explicit PendingRecords(RecordSink& inner) : inner_(inner) {
    held_.reserve(kMostHeldBytes);
    ends_.reserve(kMostHeldBytes / 32);
  }

  void WriteLine(std::string_view text) override;
  void Close() override;

  // Forgets what is held; false when some records have already gone on.
  bool TakeBack();

 private:
  void Flush();

  RecordSink& inner_;
  std::string held_;
  std::vector<std::size_t> ends_;  // where each held line ends in held_
  bool passedOn_ = false;
};

}  // namespace plenvo
