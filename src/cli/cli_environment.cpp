#include "cli/cli_environment.h"

#include <cstdio>
#include <filesystem>

#include "cli/command_line.h"
#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"

#ifdef _WIN32
#include "platform/win32/program_path.h"
#include "platform/win32/wide_text.h"
#endif

namespace plenvo {

#ifdef _WIN32
PathString CliEnvironment::CanonicalPath(const PathString& path) {
  return win32::UpperCaseWide(path);
}
#endif

std::unique_ptr<LineReader> CliEnvironment::OpenDrawing(const PathString& path) {
  return std::make_unique<LineReader>(OpenFileBytes(path, FailureSubject::Drawing));
}

PathString CliEnvironment::ProgramDirectory() { return ExecutableDirectory(); }

std::unique_ptr<RecordSink> CliEnvironment::OpenRecordFile(const PathString&) {
  if (!output_) return RecordFileWriter::OnStream(stdout);
  try {
    return RecordFileWriter::Create(*output_);
  } catch (const Failure& error) {
    throw Failure(FailureSubject::RecordFile,
                  "cannot create " + PathForMessage(*output_) + ": " + error.what());
  }
}

void CliEnvironment::HandOffRecords(const PathString&, PathString& currentPath) {
  // The records went out as they were written; the run closed the output already.
  currentPath.clear();
}

PathString ExecutableDirectory() {
#ifdef _WIN32
  PathString folder = win32::ProgramFolder();
  return folder.empty() ? PathString(L".") : folder;
#else
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return self.parent_path().native();
#endif
}

}  // namespace plenvo
