#pragma once

#include <cstdint>
#include <string>

#include "run/conversion_run.h"
#include "text/failure_kind.h"

namespace plenvo {

// What the window knows about a failed run beyond the outcome: the names the user reads.
struct FailureContext {
  std::string drawingName;      // the drawing's file name as the file list shows it (UTF-8)
  std::int64_t presetLine = 0;  // the line of plenvo.ini read as the selected preset; 0: none
};

// Why the run failed, in Japanese, without naming a file: one row per failure kind, beside
// EnglishReason. Never empty.
std::string JapaneseReason(const FailureFacts& facts);

// The line under "ConvertErr": the file and, for a fault in the drawing, the line it is on,
// then why and, where the user can do something about it, what. The run's own explanation (a
// held clipboard, a record file that cannot be written) is used as it is.
std::string FailureExplanation(const ConvertOutcome& outcome, const FailureContext& context);

}  // namespace plenvo
