#pragma once

#include <memory>
#include <optional>
#include <string>

#include "run/conversion_run.h"

namespace plenvo {

class SvgPreview;

// The conversion run as the command line provides for it: no window, the records streamed to
// standard output or to the output file instead of the record file, and drawn into the
// preview when there is one.
class CliEnvironment final : public WindowlessEnvironment {
 public:
  explicit CliEnvironment(std::optional<PathString> output, SvgPreview* preview = nullptr)
      : output_(std::move(output)), preview_(preview) {}

#ifdef _WIN32
  // Upper-cased as wide text, never byte by byte: CP932 trail bytes include a to z.
  PathString CanonicalPath(const PathString& path) override;
#endif
  PathString ProgramDirectory() override;
  // Opens the output; the record file's path is not used, so nothing is written beside
  // the program.
  std::unique_ptr<RecordSink> OpenRecordFile(const PathString& recordFilePath) override;
  // Standard output cannot be taken back, nor a preview's records.
  bool CanReopenRecordFile() const override { return output_.has_value() && preview_ == nullptr; }
  void HandOffRecords(const PathString& recordFilePath, PathString& currentPath) override;

  // Whether the run got as far as opening the output.
  bool recordsOpened() const { return recordsOpened_; }
  // Why the preview stopped taking records; empty while it takes them. A preview that fails
  // never fails the conversion.
  const std::string& previewFailure() const { return previewFailure_; }

 private:
  std::optional<PathString> output_;
  SvgPreview* preview_;
  bool recordsOpened_ = false;
  std::string previewFailure_;
};

// The directory of the running program.
PathString ExecutableDirectory();

}  // namespace plenvo
