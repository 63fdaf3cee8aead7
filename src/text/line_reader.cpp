#include "text/line_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/text_file_error.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace plenvo {
namespace {

class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(std::FILE* file) : file_(file) {}
  ~FileBytes() override { std::fclose(file_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = std::fread(buffer, 1, size, file_);
    if (got == 0 && std::ferror(file_)) {
      throw TextFileError(SystemErrorText(errno));
    }
    return got;
  }

 private:
  std::FILE* file_;
};

class HeldBytes final : public ByteSource {
 public:
  explicit HeldBytes(std::string_view bytes) : rest_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = rest_.size() < size ? rest_.size() : size;
    if (n == 0) return 0;  // an empty view may hold no pointer at all
    std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

// The first CR or LF in [p, end), or end.
const char* FindBreak(const char* p, const char* end) {
  for (; p != end; ++p) {
    if (*p == '\n' || *p == '\r') return p;
  }
  return end;
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileBytes(const std::filesystem::path& path) {
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) throw TextFileError(SystemErrorText(errno));
#ifndef _WIN32
  // fopen opens a directory for reading here; say what it is instead of failing on read.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    throw TextFileError(SystemErrorText(EISDIR));
  }
#endif
  return std::make_unique<FileBytes>(file);
}

std::unique_ptr<ByteSource> MemoryBytes(std::string_view bytes) {
  return std::make_unique<HeldBytes>(bytes);
}

LineReader::LineReader(std::unique_ptr<ByteSource> source, std::size_t chunkSize)
    : source_(std::move(source)),
      bufferSize_(chunkSize == 0 ? 1 : chunkSize),
      // Not zeroed: every byte is written by a read before it is looked at.
      buffer_(std::make_unique_for_overwrite<char[]>(bufferSize_)) {}

bool LineReader::Fill() {
  if (!source_) return false;
  const std::size_t got = source_->Read(buffer_.get(), bufferSize_);
  pos_ = buffer_.get();
  end_ = pos_ + got;
  return got != 0;
}

void LineReader::SkipLfAfterCr() {
  if (!lfMayFollow_) return;
  if (pos_ == end_ && !Fill()) return;
  lfMayFollow_ = false;
  if (*pos_ == '\n') ++pos_;
}

bool LineReader::AtEnd() {
  SkipLfAfterCr();
  return pos_ == end_ && !Fill();
}

std::string_view LineReader::ReadLine() {
  if (AtEnd()) throw TextFileError("read past the end of the file");
  bool spilled = false;
  for (;;) {
    const char* brk = FindBreak(pos_, end_);
    if (brk != end_) {
      const std::string_view piece(pos_, static_cast<std::size_t>(brk - pos_));
      lfMayFollow_ = *brk == '\r';
      pos_ = brk + 1;
      if (!spilled) return piece;
      spill_.append(piece);
      return spill_;
    }
    if (!spilled) spill_.clear();
    spill_.append(pos_, end_);
    spilled = true;
    pos_ = end_;
    if (!Fill()) return spill_;
  }
}

std::int64_t LineReader::CountRemainingLines() {
  std::int64_t lines = 0;
  bool inLine = false;  // bytes seen since the last break
  while (!AtEnd()) {
    for (const char* p = pos_; p != end_; ++p) {
      const char c = *p;
      if (c == '\n') {
        ++lines;
        inLine = false;
      } else if (c == '\r') {
        ++lines;
        inLine = false;
        if (p + 1 == end_) {
          lfMayFollow_ = true;  // decided by the next buffer
        } else if (p[1] == '\n') {
          ++p;
        }
      } else {
        inLine = true;
      }
    }
    pos_ = end_;
  }
  return inLine ? lines + 1 : lines;
}

void LineReader::Close() {
  source_.reset();
  pos_ = end_ = nullptr;
  lfMayFollow_ = false;
}

}  // namespace plenvo
