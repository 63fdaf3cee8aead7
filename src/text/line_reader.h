#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace plenvo {

// Where a LineReader takes its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; returns 0 only at the end of the data. Throws TextFileError.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Opens a file for reading; throws TextFileError when it does not exist, is a directory or
// cannot be opened. The file is never created.
std::unique_ptr<ByteSource> OpenFileBytes(const std::filesystem::path& path);

// Bytes held in memory by the caller, who keeps them alive while they are read.
std::unique_ptr<ByteSource> MemoryBytes(std::string_view bytes);

// Splits bytes into lines by the one line rule every reader of the program follows:
// CR LF, a lone LF and a lone CR each end a line; a last line without a line break is
// still a line; the break is never part of the text.
class LineReader {
 public:
  static constexpr std::size_t kDefaultChunkSize = 1 << 18;

  explicit LineReader(std::unique_ptr<ByteSource> source,
                      std::size_t chunkSize = kDefaultChunkSize);

  // True once every line has been read, also for empty input.
  bool AtEnd();

  // The next line without its break. The view stays valid until the next call on this
  // reader. Throws TextFileError when called at the end or when the source fails.
  std::string_view ReadLine();

  // Reads the rest of the input and returns how many lines ReadLine would have given.
  std::int64_t CountRemainingLines();

  // Releases the source (closes the file). Reading afterwards behaves as at the end.
  void Close();

 private:
  bool Fill();  // refills an exhausted buffer; false at the end of the data
  void SkipLfAfterCr();

  std::unique_ptr<ByteSource> source_;
  std::size_t bufferSize_;
  std::unique_ptr<char[]> buffer_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool lfMayFollow_ = false;  // the last break was a CR: an LF right after it belongs to it
  std::string spill_;         // a line that crosses a buffer boundary
};

}  // namespace plenvo
