#pragma once

#include <stdexcept>
#include <string>

namespace plenvo {

// A file that cannot be opened, read, written or closed. what() is the system's reason,
// without the path: callers know which file they were working on and say so themselves.
class TextFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system's text for the error number (strerror without its thread-safety trap).
std::string SystemErrorText(int errorNumber);

}  // namespace plenvo
