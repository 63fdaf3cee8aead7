#include "run/pending_records.h"

namespace plenvo {

void PendingRecords::WriteLine(std::string_view text) {
  if (passedOn_) {
    inner_.WriteLine(text);
    return;
  }
  if (held_.size() + text.size() > kMostHeldBytes) {
    // Past the limit the records go on as they come, a long one without a copy.
    Flush();
    inner_.WriteLine(text);
    return;
  }
  held_.append(text);
  ends_.push_back(held_.size());
}

void PendingRecords::Flush() {
  passedOn_ = true;
  const std::string_view held = held_;
  std::size_t start = 0;
  for (const std::size_t end : ends_) {
    inner_.WriteLine(held.substr(start, end - start));
    start = end;
  }
  std::string().swap(held_);
  std::vector<std::size_t>().swap(ends_);
}

void PendingRecords::Close() {
  if (!passedOn_) Flush();
  inner_.Close();
}

bool PendingRecords::TakeBack() {
  held_.clear();
  ends_.clear();
  return !passedOn_;
}

}  // namespace plenvo
