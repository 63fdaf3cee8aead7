#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "text/failure.h"

namespace plenvo {

// Where record lines go: each WriteLine adds the text followed by CR LF.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Throws Failure when the line cannot be written.
  virtual void WriteLine(std::string_view text) = 0;
  // Delivers everything written and releases the destination; throws Failure when
  // that fails. Closing again does nothing.
  virtual void Close() = 0;
};

// Sequential text output to a file, buffered.
class RecordFileWriter final : public RecordSink {
 public:
  // Creates the file, or empties it when it exists. Throws Failure.
  static std::unique_ptr<RecordFileWriter> Create(const std::filesystem::path& path);
  // Writes to a stream the caller owns and keeps open (standard output); Close flushes it.
  static std::unique_ptr<RecordFileWriter> OnStream(std::FILE* stream);

  ~RecordFileWriter() override;
  RecordFileWriter(const RecordFileWriter&) = delete;
  RecordFileWriter& operator=(const RecordFileWriter&) = delete;

  void WriteLine(std::string_view text) override;
  void Close() override;

 private:
  RecordFileWriter(std::FILE* file, bool owned);
  int FlushPending();  // 0, or the error number of a failed write

  std::FILE* file_;
  bool owned_;
  std::string pending_;
};

// Keeps the record text in memory (tests, fuzzing).
class MemoryRecordSink final : public RecordSink {
 public:
  void WriteLine(std::string_view text) override;
  void Close() override {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace plenvo
