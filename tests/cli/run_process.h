#pragma once

#include <string>
#include <vector>

namespace plenvo::testing {

struct ProcessResult {
  int exitStatus = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
  long peakMemoryKb = 0;  // the child's peak resident set
};

// Runs the program with the arguments and collects its standard output and error as bytes.
// stdoutPath, when given, is where standard output goes instead (e.g. /dev/full).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& stdoutPath = "");

// Runs the program with standard output on a pipe whose reading end is already closed.
ProcessResult RunProcessIntoClosedPipe(const std::string& program,
                                       const std::vector<std::string>& arguments);

// Runs the program with standard error on a pseudo-terminal, as in an interactive shell, and
// collects what the terminal received; standard output goes to /dev/null.
ProcessResult RunProcessOnTerminal(const std::string& program,
                                   const std::vector<std::string>& arguments);

// The first line of a text, without its line break.
std::string FirstLine(const std::string& text);

}  // namespace plenvo::testing
