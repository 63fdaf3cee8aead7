/*
 * Starts a program as a child process and collects what it leaves behind. Standard output and
 * standard error go to temporary files, which are read back and deleted once the child has exited.
 * Spawn holds the shared steps: it builds the argument vector, redirects standard error, resets
 * SIGPIPE, and waits with wait4 for the exit status and peak memory. It also destroys the file
 * actions it is given. RunProcess and RunProcessIntoClosedPipe differ only in where standard
 * output goes. RunProcessOnTerminal instead puts standard error on a pseudo-terminal and reads it
 * while the child runs.
 */
#include "cli/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace plenvo::testing {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pid keeps names apart across concurrent test processes and the atomic counter keeps them
// apart within one, e.g. plenvo-test-4242-0.out and then plenvo-test-4242-1.err.
std::filesystem::path TempName(const char* what) {
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() /
         ("plenvo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + what);
}

// Starts the program with standard error into errPath and standard output as the actions say.
int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          posix_spawn_file_actions_t& actions, const std::filesystem::path& errPath,
          long* peakMemoryKb = nullptr) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Appended after the caller's actions, which the child applies in order, so descriptor 2 always
  // ends up on errPath.
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The child starts with SIGPIPE at its default, whatever the test runner does with it, so the
  // program's own handling is what is tested.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  // The caller's actions are destroyed here, so each set serves one spawn only.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Actions and attributes are already destroyed when this throws, so neither is leaked.
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  struct rusage usage {};
  // Blocks until the child exits and fills rusage; ru_maxrss is the child's peak resident size,
  // which Linux reports in kilobytes.
  wait4(pid, &status, 0, &usage);
  if (peakMemoryKb != nullptr) *peakMemoryKb = usage.ru_maxrss;
  // A child ended by a signal, SIGPIPE for one, gives -1 instead of an exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the file and then deletes it, so temporary files do not pile up across tests.
std::string TakeFile(const std::filesystem::path& path) {
  std::string bytes = ReadAll(path);
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& stdoutPath) {
  // When stdoutPath is given, the output stays in that file and result.out is left empty;
  // otherwise a temporary file is read back and removed.
  const auto outPath = stdoutPath.empty() ? TempName(".out") : std::filesystem::path(stdoutPath);
  const auto errPath = TempName(".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  ProcessResult result;
  result.exitStatus = Spawn(program, arguments, actions, errPath, &result.peakMemoryKb);
  if (stdoutPath.empty()) result.out = TakeFile(outPath);
  result.err = TakeFile(errPath);
  return result;
}

// The read end is closed before the child starts, so standard output is a pipe with no reader;
// Spawn resets SIGPIPE to its default, so the program's own handling decides the outcome.
ProcessResult RunProcessIntoClosedPipe(const std::string& program,
                                       const std::vector<std::string>& arguments) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
  close(ends[0]);
  const auto errPath = TempName(".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  ProcessResult result;
  result.exitStatus = Spawn(program, arguments, actions, errPath);
  // The parent's write end is closed only after the child has exited.
  close(ends[1]);
  result.err = TakeFile(errPath);
  return result;
}

ProcessResult RunProcessOnTerminal(const std::string& program,
                                   const std::vector<std::string>& arguments) {
  // Standard error goes to a pseudo-terminal, so the program sees a terminal on that descriptor,
  // while standard output goes to /dev/null and out stays empty.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  // Copied at once into a string, because ptsname returns a buffer that later calls may overwrite.
  const std::string terminal = ptsname(master);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    close(master);
    throw std::runtime_error("cannot start " + program);
  }
  // Read until the child has exited and the terminal holds nothing more.
  ProcessResult result;
  int status = 0;
  bool exited = false;
  // Polls every 50 ms, and a read that gets data loops again without checking the child; once
  // waitpid reports the exit, one more pass runs, so output written just before the exit is still
  // taken.
  for (;;) {
    char buffer[4096];
    struct pollfd ready {
      master, POLLIN, 0
    };
    if (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) != 0) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) {
        result.err.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
    }
    if (exited) break;
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  close(master);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Gives the whole text when there is no newline, because find then returns npos and substr stops
// at the end.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace plenvo::testing
