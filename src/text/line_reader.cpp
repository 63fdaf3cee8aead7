#include "text/line_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "text/failure.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace plenvo {
namespace {

class FileBytes final : public ByteSource {
 public:
  FileBytes(std::FILE* file, FailureSubject subject) : file_(file), subject_(subject) {}
  ~FileBytes() override { std::fclose(file_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = std::fread(buffer, 1, size, file_);
    if (got == 0 && std::ferror(file_)) {
      throw FileOperationFailure(subject_, errno);
    }
    return got;
  }

 private:
  std::FILE* file_;
  FailureSubject subject_;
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
#ifdef __SSE2__
  for (; end - p >= 16; p += 16) {
    if (const unsigned mask = LineBreakMask16(p); mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  for (; p != end; ++p) {
    if (*p == '\n' || *p == '\r') return p;
  }
  return end;
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileBytes(const std::filesystem::path& path,
                                          FailureSubject subject) {
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (file == nullptr) throw FileOperationFailure(subject, errno);
#ifndef _WIN32
  // fopen opens a directory for reading here; say what it is instead of failing on read.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    throw FileOperationFailure(subject, EISDIR);
  }
#endif
  return std::make_unique<FileBytes>(file, subject);
}

std::unique_ptr<ByteSource> MemoryBytes(std::string_view bytes) {
  return std::make_unique<HeldBytes>(bytes);
}

LineReader::LineReader(std::unique_ptr<ByteSource> source, std::size_t chunkSize)
    : source_(std::move(source)),
      bufferSize_(chunkSize == 0 ? 1 : chunkSize),
      // Not zeroed: every byte is written by a read before it is looked at.
      buffer_(std::make_unique_for_overwrite<char[]>(bufferSize_)) {}

std::size_t LineReader::ReadSource(char* buffer, std::size_t size) {
  if (!startRead_) {
    startRead_ = true;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    char head[3];
    std::size_t got = 0;
    while (got < sizeof head) {
      const std::size_t n = source_->Read(head + got, sizeof head - got);
      if (n == 0) break;
      got += n;
    }
    if (std::string_view(head, got) != kByteOrderMark) held_.assign(head, got);
  }
  if (held_.empty()) return source_->Read(buffer, size);
  std::size_t given = held_.size() < size ? held_.size() : size;
  std::memcpy(buffer, held_.data(), given);
  held_.erase(0, given);
  if (held_.empty() && given < size) given += source_->Read(buffer + given, size - given);
  return given;
}

bool LineReader::Fill() {
  if (!source_) return false;
  if (beforeReuse_) beforeReuse_();
  const std::size_t got = ReadSource(buffer_.get(), bufferSize_);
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

bool LineReader::AtEndOfBuffer() {
  SkipLfAfterCr();
  return pos_ == end_ && !Fill();
}

std::string_view LineReader::ReadLineAcrossBuffer() {
  if (AtEnd()) throw std::out_of_range("read past the end of the file");
  bool spilled = false;
  for (;;) {
    const char* brk = FindBreak(pos_, end_);
    if (brk != end_) {
      const std::string_view piece(pos_, static_cast<std::size_t>(brk - pos_));
      pos_ = brk + 1;
      if (*brk == '\r') {
        // A CR LF inside the buffer is taken at once; only a CR at its end waits for the next.
        if (pos_ == end_) {
          lfMayFollow_ = true;
        } else if (*pos_ == '\n') {
          ++pos_;
        }
      }
      if (!spilled) return piece;
      spill_.append(piece);
      return spill_;
    }
    if (!spilled) {
      if (beforeReuse_) beforeReuse_();
      spill_.clear();
    }
    spill_.append(pos_, end_);
    spilled = true;
    pos_ = end_;
    if (!Fill()) return spill_;
  }
}

std::int64_t LineReader::CountRemainingLines() {
  // Lines = LF + CR - (CR directly followed by LF), plus one for a last line without a break.
  SkipLfAfterCr();
  std::int64_t breaks = 0;
  bool lastWasCr = false;
  bool lastWasText = false;
  while (pos_ != end_ || Fill()) {
    const char* p = pos_;
    if (lastWasCr && *p == '\n') --breaks;  // a CR LF split across two buffers
#ifdef __SSE2__
    // Byte counters per lane, emptied into 64-bit sums before they can wrap.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (end_ - p >= 17) {  // one byte beyond the block tells whether its last CR is a pair
      __m128i lanes = zero;   // + LF + CR
      __m128i pairs = zero;   // CR LF
      for (int round = 0; round < 127 && end_ - p >= 17; ++round, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i isCr = _mm_cmpeq_epi8(bytes, cr);
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lf));
        lanes = _mm_sub_epi8(lanes, isCr);
        pairs = _mm_sub_epi8(pairs, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf)));
      }
      const __m128i lineSums = _mm_sad_epu8(lanes, zero);
      const __m128i pairSums = _mm_sad_epu8(pairs, zero);
      breaks += _mm_cvtsi128_si32(lineSums) + _mm_extract_epi16(lineSums, 4) -
                _mm_cvtsi128_si32(pairSums) - _mm_extract_epi16(pairSums, 4);
    }
#endif
    for (; p != end_; ++p) {
      if (*p == '\n') {
        ++breaks;
      } else if (*p == '\r') {
        ++breaks;
        if (p + 1 != end_ && p[1] == '\n') ++p;
      }
    }
    lastWasCr = end_[-1] == '\r';
    lastWasText = end_[-1] != '\r' && end_[-1] != '\n';
    pos_ = end_;
  }
  return lastWasText ? breaks + 1 : breaks;
}

void LineReader::Close() {
  source_.reset();
  pos_ = end_ = nullptr;
  lfMayFollow_ = false;
}

}  // namespace plenvo
