#include "text/record_text_decoder.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "text/failure.h"
#include "text/line_reader.h"

namespace plenvo {

RecordTextDecoder::RecordTextDecoder(const CodePage& codePage, Utf16Output& out)
    : codePage_(codePage), out_(out) {}

void RecordTextDecoder::Feed(std::string_view bytes) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t at = 0;
  if (afterCr_ && !bytes.empty()) {
    afterCr_ = false;
    if (bytes.front() == '\n') at = 1;
  }
  // The records are written with CR LF: stretches of such lines are copied whole, and only a
  // lone CR or LF is made into CR LF.
  std::size_t copied = at;  // the bytes before this are in pending_
  std::size_t cr = bytes.find('\r', at);
  while (at < bytes.size()) {
    if (cr != npos && cr < at) cr = bytes.find('\r', at);
    const std::size_t lf = bytes.find('\n', at);
    if (cr != npos && cr + 1 == lf) {
      at = lf + 1;
      continue;
    }
    if (cr != npos && (lf == npos || cr < lf)) {
      // A CR ends a line; the LF that may belong to it, in the next chunk, is passed over.
      pending_.append(bytes.substr(copied, cr + 1 - copied));
      pending_ += '\n';
      at = copied = cr + 1;
      afterCr_ = at == bytes.size();
      continue;
    }
    if (lf == npos) break;  // the rest is part of a line
    pending_.append(bytes.substr(copied, lf - copied));
    pending_ += "\r\n";
    at = copied = lf + 1;
  }
  pending_.append(bytes.substr(std::min(copied, bytes.size())));
  DecodeWholeLines();
}

void RecordTextDecoder::DecodeWholeLines() {
  const std::size_t lf = pending_.rfind('\n');
  if (lf == std::string::npos) return;
  codePage_.AppendUtf16(std::string_view(pending_).substr(0, lf + 1), out_);
  pending_.erase(0, lf + 1);
}

void RecordTextDecoder::Finish() {
  if (!pending_.empty()) pending_ += "\r\n";
  DecodeWholeLines();
  afterCr_ = false;
}

RecordTextCheck::RecordTextCheck(const CodePage& codePage) : codePage_(codePage) {}

void RecordTextCheck::Feed(std::string_view bytes) {
  if (!plain_) return;
  const std::size_t lf = bytes.rfind('\n');
  if (lf == std::string_view::npos) {
    pending_.append(bytes);
    if (pending_.size() > kLongestLine) plain_ = false;
    return;
  }
  if (pending_.empty()) {
    CheckLines(bytes.substr(0, lf + 1));
  } else {
    pending_.append(bytes.substr(0, lf + 1));
    CheckLines(pending_);
  }
  pending_.assign(bytes.substr(lf + 1));
}

void RecordTextCheck::CheckLines(std::string_view lines) {
  // Each LF right after a CR, and as many CRs as LFs: then no CR stands alone either.
  std::size_t breaks = 0;
  for (std::size_t lf = lines.find('\n'); lf != std::string_view::npos;
       lf = lines.find('\n', lf + 1)) {
    if (lf == 0 || lines[lf - 1] != '\r') {
      plain_ = false;
      return;
    }
    ++breaks;
  }
  if (static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\r')) != breaks ||
      !codePage_.DecodesWhole(lines)) {
    plain_ = false;
  }
}

bool RecordTextCheck::Finish() {
  if (!pending_.empty()) plain_ = false;  // a last line without its CR LF
  pending_.clear();
  return plain_;
}

namespace {

struct OpenedRecordFile {
  std::unique_ptr<ByteSource> source;
  std::uint64_t size;  // 0 when it cannot be told
};

OpenedRecordFile OpenRecordFile(const std::filesystem::path& path) {
  OpenedRecordFile opened{OpenFileBytes(path, FailureSubject::RecordFile), 0};
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error) opened.size = static_cast<std::uint64_t>(size);
  return opened;
}

}  // namespace

void DecodeRecordFile(const std::filesystem::path& path, const CodePage& codePage, Utf16Output& out,
                      const RecordReadProgress& progress, std::size_t chunkBytes) {
  const auto [source, total] = OpenRecordFile(path);
  // Written with CR LF throughout, the text has at most as many units as the file has bytes;
  // a last line without its break needs two more.
  out.Reserve(static_cast<std::size_t>(total) + 2);
  const auto buffer = std::make_unique<char[]>(chunkBytes);
  RecordTextDecoder decoder(codePage, out);
  std::uint64_t read = 0;
  for (;;) {
    const std::size_t got = source->Read(buffer.get(), chunkBytes);
    if (got == 0) break;
    decoder.Feed(std::string_view(buffer.get(), got));
    read += got;
    if (progress) progress(read, total);
  }
  decoder.Finish();
}

bool CopyRecordFile(const std::filesystem::path& path, const CodePage& codePage, ByteOutput& out,
                    const RecordReadProgress& progress, std::size_t chunkBytes) {
  const auto [source, total] = OpenRecordFile(path);
  // One more byte than the file holds, so that the read that finds its end needs no more room.
  out.Reserve(static_cast<std::size_t>(total) + 1);
  RecordTextCheck check(codePage);
  std::uint64_t read = 0;
  for (;;) {
    const std::uint64_t left = total > read ? total - read : 1;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes, left));
    char* room = out.Room(wanted);
    const std::size_t got = source->Read(room, wanted);
    out.Commit(got);
    if (got == 0) break;
    check.Feed(std::string_view(room, got));
    if (!check.plain()) return false;  // the text is decoded instead: no need to read on
    read += got;
    if (progress) progress(read, total);
  }
  return check.Finish();
}

}  // namespace plenvo
