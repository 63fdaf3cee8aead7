#pragma once

#include <memory>
#include <optional>

#include "run/conversion_run.h"

namespace plenvo {

// The conversion run as the command line provides for it: no window, the records streamed to
// standard output or to the output file instead of the record file.
class CliEnvironment final : public WindowlessEnvironment {
 public:
  explicit CliEnvironment(std::optional<PathString> output) : output_(std::move(output)) {}

#ifdef _WIN32
  // Upper-cased as wide text, never byte by byte: CP932 trail bytes include a to z.
  PathString CanonicalPath(const PathString& path) override;
#endif
  std::unique_ptr<LineReader> OpenDrawing(const PathString& path) override;
  PathString ProgramDirectory() override;
  // Opens the output; the record file's path is not used, so nothing is written beside
  // the program.
  std::unique_ptr<RecordSink> OpenRecordFile(const PathString& recordFilePath) override;
  void HandOffRecords(const PathString& recordFilePath, PathString& currentPath) override;

 private:
  std::optional<PathString> output_;
};

// The directory of the running program.
PathString ExecutableDirectory();

}  // namespace plenvo
