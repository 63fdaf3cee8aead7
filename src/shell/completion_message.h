#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/passed_over.h"

namespace plenvo {

// What a finished run wrote, as the window's last message tells it.
struct RunResult {
  std::int64_t records = 0;
  std::int64_t replacedCharacters = 0;  // characters written as ?
  PassedOver passedOver;
};

// Why an entity was passed over, as one short Japanese clause, for a reason of
// records/pass_reasons.h; a reason without a clause of its own is shown as it is.
std::string PassReasonClause(std::string_view reason);

// The message after a hand-off: the completion text, exactly as always when nothing was lost,
// then a paragraph naming what was passed over (by reason: kinds, counts and why) and the
// characters written as ?.
std::string CompletionMessage(const RunResult& result);

// The message when no record was written: says so plainly instead of the completion text, with
// what was passed over and what to do. drawingName is the file as the user picked it.
std::string NoRecordsMessage(const RunResult& result, const std::string& drawingName);

}  // namespace plenvo
