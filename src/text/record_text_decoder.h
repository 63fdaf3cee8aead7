#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "text/code_page.h"
#include "text/text_output.h"

namespace plenvo {

// The record text as the clipboard takes it: every line (by the one line rule: CR LF, a lone LF
// and a lone CR each end one, a last line without a break is still a line) followed by CR LF,
// decoded by the code page into UTF-16 straight into the output. The bytes come in chunks of
// any size, cut anywhere, even inside a character; the text is what CodePage::ToUtf16 gives for
// the whole joined text at once. Holds only the part of a line not yet decoded.
class RecordTextDecoder {
 public:
  RecordTextDecoder(const CodePage& codePage, Utf16Output& out);

  void Feed(std::string_view bytes);
  // Ends the last line and writes what is left. Feed no more afterwards.
  void Finish();

 private:
  // Decodes the pending lines up to the last line break among them.
  void DecodeWholeLines();

  const CodePage& codePage_;
  Utf16Output& out_;
  std::string pending_;   // line-broken text not yet decoded
  bool afterCr_ = false;  // the last byte fed was a CR: an LF right after it belongs to it
};

// Whether record-file bytes, fed in chunks cut anywhere, are the record text already: every
// line followed by CR LF (no lone CR or LF, the last line ended too) and every character one
// the code page decodes. Such bytes decoded by the code page are exactly what
// RecordTextDecoder writes for them. Holds only the part of a line not yet checked, and gives
// up (answers no) on a line longer than kLongestLine rather than hold it.
class RecordTextCheck {
 public:
  static constexpr std::size_t kLongestLine = std::size_t{4} << 20;

  explicit RecordTextCheck(const CodePage& codePage);

  void Feed(std::string_view bytes);
  // Whether all the whole lines fed so far are record text already.
  bool plain() const { return plain_; }
  // Whether everything fed is record text already. Feed no more afterwards.
  bool Finish();

 private:
  // Checks whole lines, the last one ending in LF.
  void CheckLines(std::string_view lines);

  const CodePage& codePage_;
  std::string pending_;  // the start of a line not yet checked
  bool plain_ = true;
};

// How much of the record file has been read, and how big it is, in bytes.
using RecordReadProgress = std::function<void(std::uint64_t read, std::uint64_t total)>;

inline constexpr std::size_t kRecordChunkBytes = std::size_t{1} << 20;

// The record file's text through a RecordTextDecoder into out, read chunkBytes at a time;
// progress after each chunk. Reserves room for the text from the file's size first. Throws
// Failure (about the record file) when it cannot be opened or read.
void DecodeRecordFile(const std::filesystem::path& path, const CodePage& codePage, Utf16Output& out,
                      const RecordReadProgress& progress = {},
                      std::size_t chunkBytes = kRecordChunkBytes);

// The record file's bytes copied into out as they are, chunkBytes at a time, with progress
// after each chunk; answers whether they are the record text already (RecordTextCheck), so
// that what the code page decodes them into is what DecodeRecordFile writes. Stops at the first
// chunk that shows they are not, and answers no. Throws Failure as DecodeRecordFile does.
bool CopyRecordFile(const std::filesystem::path& path, const CodePage& codePage, ByteOutput& out,
                    const RecordReadProgress& progress = {},
                    std::size_t chunkBytes = kRecordChunkBytes);

}  // namespace plenvo
