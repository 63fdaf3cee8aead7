/*
 * Collects record lines, each followed by CR LF, in pending_ and writes them to a C stream once
 * about 64 KiB have gathered; MemoryRecordSink keeps them in a string instead. Create opens and
 * owns its file, while OnStream borrows a stream that Close and the destructor flush but never
 * close. Close reports the first error of the final write, flush or close as a Failure; the
 * destructor ignores errors.
 */
#include "text/record_file.h"

#include <cerrno>

#include "text/failure.h"

namespace plenvo {
namespace {
constexpr std::size_t kFlushSize = 1 << 16;
}

std::unique_ptr<RecordFileWriter> RecordFileWriter::Create(const std::filesystem::path& path) {
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
  std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
  // The errno left by the failed open goes into the Failure.
  if (file == nullptr) throw FileOperationFailure(FailureSubject::RecordFile, errno);
  return std::unique_ptr<RecordFileWriter>(new RecordFileWriter(file, true));
}

std::unique_ptr<RecordFileWriter> RecordFileWriter::OnStream(std::FILE* stream) {
  return std::unique_ptr<RecordFileWriter>(new RecordFileWriter(stream, false));
}

RecordFileWriter::RecordFileWriter(std::FILE* file, bool owned) : file_(file), owned_(owned) {
  // The extra 256 bytes let a line of up to 255 bytes be appended just below the flush size
  // without reallocating: 65,535 + 255 + 2 = 65,792 = 65,536 + 256.
  pending_.reserve(kFlushSize + 256);
}

RecordFileWriter::~RecordFileWriter() {
  if (file_ == nullptr) return;
  // Errors here have no one left to report to; the run closes explicitly when it matters.
  FlushPending();
  if (owned_) {
    std::fclose(file_);
  } else {
    std::fflush(file_);
  }
}

void RecordFileWriter::WriteLine(std::string_view text) {
  if (file_ == nullptr)
    throw Failure(FailureSubject::RecordFile, "the record output is closed",
                  FailureCause::FileOperation);
  pending_.append(text);
  pending_.append("\r\n");
  // Example: with 65,530 bytes pending, a 10-byte line brings the total to 65,542, and all of it
  // is written at once.
  if (pending_.size() >= kFlushSize) {
    if (const int error = FlushPending(); error != 0)
      throw FileOperationFailure(FailureSubject::RecordFile, error);
  }
}

int RecordFileWriter::FlushPending() {
  if (pending_.empty()) return 0;
  errno = 0;
  const std::size_t written = std::fwrite(pending_.data(), 1, pending_.size(), file_);
  // A short fwrite need not set errno, which was cleared before the call, so EIO is reported when
  // errno is still 0.
  const int error = written == pending_.size() ? 0 : (errno != 0 ? errno : EIO);
  // The text is dropped even after a failed write, so Close or the destructor never tries to write
  // it a second time.
  pending_.clear();
  return error;
}

void RecordFileWriter::Close() {
  if (file_ == nullptr) return;
  int error = FlushPending();
  std::FILE* file = file_;
  // file_ is cleared before anything can throw, so after a failed Close the writer counts as
  // closed and a second Close or the destructor returns at once.
  file_ = nullptr;
  errno = 0;
  // Only the first error is kept: a failed write outranks a failed flush, and that outranks a
  // failed close.
  if (std::fflush(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (owned_ && std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) throw FileOperationFailure(FailureSubject::RecordFile, error);
}

void MemoryRecordSink::WriteLine(std::string_view text) {
  text_.append(text);
  text_.append("\r\n");
}

}  // namespace plenvo
