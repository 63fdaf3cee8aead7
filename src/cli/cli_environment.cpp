/*
 * Adapts a conversion run to the command line. OpenRecordFile opens standard output or the given
 * output file in place of the record file. When a preview is attached, it wraps that sink in
 * PreviewTee so each written record is also drawn. A preview failure is kept in previewFailure_
 * and never interrupts the records.
 */
#include "cli/cli_environment.h"

#include <cstdio>
#include <filesystem>

#include "cli/command_line.h"
#include "preview/svg_preview.h"
#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"

#ifdef _WIN32
#include "platform/win32_base/program_path.h"
#include "platform/win32_base/wide_text.h"
#endif

namespace plenvo {
namespace {

// The records go to their output first; the preview draws what was written.
class PreviewTee final : public RecordSink {
 public:
  PreviewTee(std::unique_ptr<RecordSink> records, SvgPreview& preview, std::string& failure)
      : records_(std::move(records)), preview_(preview), failure_(failure) {}

  // The record is written before the preview sees it. After the first preview failure the preview
  // is no longer fed, but the records keep flowing.
  void WriteLine(std::string_view text) override {
    records_->WriteLine(text);
    if (!failure_.empty()) return;
    try {
      preview_.AddRecord(text);
    } catch (const Failure& error) {
      failure_ = error.what();
    }
  }
  // Closes only the records; the caller finishes the preview separately.
  void Close() override { records_->Close(); }

 private:
  std::unique_ptr<RecordSink> records_;
  SvgPreview& preview_;
  std::string& failure_;
};

}  // namespace

#ifdef _WIN32
PathString CliEnvironment::CanonicalPath(const PathString& path) {
  return win32::UpperCaseWide(path);
}
#endif

PathString CliEnvironment::ProgramDirectory() { return ExecutableDirectory(); }

std::unique_ptr<RecordSink> CliEnvironment::OpenRecordFile(const PathString&) {
  std::unique_ptr<RecordSink> records;
  if (!output_) {
    records = RecordFileWriter::OnStream(stdout);
  } else {
    try {
      records = RecordFileWriter::Create(*output_);
    } catch (const Failure& error) {
      // The subject marks this as a failure of the output, and the message names the output path.
      throw Failure(FailureSubject::RecordFile,
                    "cannot create " + PathForMessage(*output_) + ": " + error.what());
    }
  }
  // Set only after a successful open, so callers can tell whether anything was written.
  recordsOpened_ = true;
  if (preview_ == nullptr) return records;
  return std::make_unique<PreviewTee>(std::move(records), *preview_, previewFailure_);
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
  // Off Windows, the program's own path is read from /proc; any error falls back to the current
  // directory.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return self.parent_path().native();
#endif
}

}  // namespace plenvo
