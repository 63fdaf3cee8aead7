#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "text/failure_kind.h"

namespace plenvo {

// What a failure concerns: it tells the user which file to look at.
enum class FailureSubject { Drawing, Settings, RecordFile };

// Where the fault lies: in what the program found in a file, or in a file operation (open,
// read, write, close) that failed; the run words the two differently.
enum class FailureCause { Content, FileOperation };

// The one failure of a conversion: thrown where the fault is found, with what it concerns and
// why; the run turns it into its outcome in one place. what() is the English reason; facts()
// is what every message of it is written from.
class Failure : public std::runtime_error {
 public:
  // A failure of its own kind, worded in English by EnglishReason.
  Failure(FailureSubject subject, FailureFacts facts, FailureCause cause = FailureCause::Content)
      : std::runtime_error(EnglishReason(facts)),
        subject_(subject),
        cause_(cause),
        facts_(std::move(facts)) {}
  // A failure of no particular kind (FailureKind::Unspecified): the reason is all it says.
  Failure(FailureSubject subject, const std::string& reason,
          FailureCause cause = FailureCause::Content)
      : Failure(subject, OfReason(reason), cause) {}

  FailureSubject subject() const noexcept { return subject_; }
  FailureCause cause() const noexcept { return cause_; }
  const FailureFacts& facts() const noexcept { return facts_; }

 private:
  FailureSubject subject_;
  FailureCause cause_;
  FailureFacts facts_;
};

// The C library's text for an errno value (strerror without its thread-safety trap).
std::string ErrnoText(int errorNumber);

// A file operation on subject that failed, worded by the system from errno.
inline Failure FileOperationFailure(FailureSubject subject, int errorNumber) {
  return Failure(subject, OfKind(FailureKind::FileOperation, errorNumber),
                 FailureCause::FileOperation);
}

}  // namespace plenvo
