#pragma once

#include <stdexcept>
#include <string>

namespace plenvo {

// What a failure concerns: it tells the user which file to look at.
enum class FailureSubject { Drawing, Settings, RecordFile };

// Where the fault lies: in what the program found in a file, or in a file operation (open,
// read, write, close) that failed; the run words the two differently.
enum class FailureCause { Content, FileOperation };

// The one failure of a conversion: thrown where the fault is found, with what it concerns and
// why; the run turns it into its outcome in one place.
class Failure : public std::runtime_error {
 public:
  Failure(FailureSubject subject, const std::string& reason,
          FailureCause cause = FailureCause::Content)
      : std::runtime_error(reason), subject_(subject), cause_(cause) {}

  FailureSubject subject() const noexcept { return subject_; }
  FailureCause cause() const noexcept { return cause_; }

 private:
  FailureSubject subject_;
  FailureCause cause_;
};

// The C library's text for an errno value (strerror without its thread-safety trap).
std::string ErrnoText(int errorNumber);

// A file operation on subject that failed, worded by the system from errno.
inline Failure FileOperationFailure(FailureSubject subject, int errorNumber) {
  return Failure(subject, ErrnoText(errorNumber), FailureCause::FileOperation);
}

}  // namespace plenvo
