#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "text/failure.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plenvo {

#ifdef __SSE2__
// The CR and LF bytes among the sixteen at p, one bit each: DXF lines are short, so one
// comparison finds most line breaks.
inline unsigned LineBreakMask16(const char* p) noexcept {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))));
}
#endif

// Where a LineReader takes its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; returns 0 only at the end of the data. Throws Failure.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Opens a file for reading; throws Failure (about subject) when it does not exist, is a
// directory or cannot be opened, and later when a read fails. The file is never created.
std::unique_ptr<ByteSource> OpenFileBytes(const std::filesystem::path& path,
                                          FailureSubject subject);

// Bytes held in memory by the caller, who keeps them alive while they are read.
std::unique_ptr<ByteSource> MemoryBytes(std::string_view bytes);

// Splits bytes into lines by the one line rule every reader of the program follows:
// CR LF, a lone LF and a lone CR each end a line; a last line without a line break is
// still a line; the break is never part of the text. A UTF-8 byte-order mark before the first
// line is not part of it: editors on Windows put one there.
class LineReader {
 public:
  static constexpr std::size_t kDefaultChunkSize = 1 << 18;

  explicit LineReader(std::unique_ptr<ByteSource> source,
                      std::size_t chunkSize = kDefaultChunkSize);

  // True once every line has been read, also for empty input.
  bool AtEnd() { return !lfMayFollow_ && pos_ != end_ ? false : AtEndOfBuffer(); }

  // The next line without its break. The view stays valid until the next call on this
  // reader. Throws Failure when the source fails, std::out_of_range when called at the end.
  std::string_view ReadLine() {
#ifdef __SSE2__
    // Most DXF lines end within the next sixteen bytes: the common case stays inline.
    if (!lfMayFollow_ && end_ - pos_ >= 17) {
      if (const unsigned mask = LineBreakMask16(pos_); mask != 0) {
        const char* brk = pos_ + __builtin_ctz(mask);
        const std::string_view line(pos_, static_cast<std::size_t>(brk - pos_));
        pos_ = brk + 1;  // at most pos_ + 16, still inside the buffer
        if (*brk == '\r' && *pos_ == '\n') ++pos_;
        return line;
      }
    }
#endif
    return ReadLineAcrossBuffer();
  }

  // Reads the rest of the input and returns how many lines ReadLine would have given.
  std::int64_t CountRemainingLines();

  // Releases the source (closes the file). Reading afterwards behaves as at the end.
  void Close();

  // Called before the bytes behind earlier ReadLine views change (a refill of the buffer or
  // of the spill of a long line), so a caller that keeps such views can copy them first.
  void SetBeforeReuse(std::function<void()> beforeReuse) { beforeReuse_ = std::move(beforeReuse); }

 private:
  bool AtEndOfBuffer();
  std::string_view ReadLineAcrossBuffer();
  bool Fill();  // refills an exhausted buffer; false at the end of the data
  // Reads from the source, the first time leaving out a byte-order mark.
  std::size_t ReadSource(char* buffer, std::size_t size);
  void SkipLfAfterCr();

  std::unique_ptr<ByteSource> source_;
  std::size_t bufferSize_;
  std::unique_ptr<char[]> buffer_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool lfMayFollow_ = false;  // the last break was a CR: an LF right after it belongs to it
  std::string spill_;         // a line that crosses a buffer boundary
  bool startRead_ = false;    // the first bytes were checked for a byte-order mark
  std::string held_;          // first bytes that were not a byte-order mark, still to give
  std::function<void()> beforeReuse_;
};

}  // namespace plenvo
