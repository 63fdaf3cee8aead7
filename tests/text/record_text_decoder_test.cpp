/*
 * Tests RecordTextDecoder, which turns CP932 record bytes fed in arbitrary chunks into UTF-16 text
 * with every line ended by CR LF. It also tests RecordTextCheck, which decides whether those bytes
 * may be passed on unchanged. Both are compared against WholeText, which splits the bytes with
 * LineReader, adds CR LF to each line and decodes the joined text at once. Each comparison is made
 * for the whole input, for every single cut and for one byte at a time. DecodeRecordFile and
 * CopyRecordFile are then run over golden files and small temporary files, including progress
 * reports and missing files.
 */
#include "text/record_text_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/cp932.h"
#include "support/temp_directory.h"
#include "text/failure.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::Cp932;

// The hand-off's text as it was made before it was decoded in chunks: the file read back line
// by line, each line followed by CR LF, and the whole text decoded at once.
std::u16string WholeText(std::string_view bytes) {
  LineReader reader(MemoryBytes(bytes), 3);
  std::string joined;
  while (!reader.AtEnd()) {
    joined += reader.ReadLine();
    joined += "\r\n";
  }
  return Cp932().ToUtf16(joined);
}

// Feeds the bytes between successive cuts and then the rest; the cuts must be ascending offsets,
// so {2, 5} feeds bytes 0 to 2, 2 to 5, then 5 to the end.
std::u16string Chunked(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  const CodePage page = Cp932();
  Utf16String out;
  RecordTextDecoder decoder(page, out);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    decoder.Feed(bytes.substr(from, cut - from));
    from = cut;
  }
  decoder.Feed(bytes.substr(from));
  // Finish emits a lead byte still held at the end and ends an unterminated last line, as A
  // followed by 0x82 turning into A, U+FFFD, CR LF below shows.
  decoder.Finish();
  return out.Take();
}

// Text that crosses every hard case: CP932 characters (one with the trail byte 0x5C), a
// half-width katakana, bytes that do not decode (a lead byte before a line break, before a
// byte that cannot trail, at the very end; 0xFF), and every kind of line break.
const std::pair<const char*, std::string> kTexts[] = {
    {"empty", ""},
    {"one line without a break", "Line 1 2 3 4"},
    {"CR LF lines", "Line 1 2 3 4\r\nText 1 2 \"\x8E\xC0\x90\xFC\"\r\n"},
    {"LF, lone CR, CR CR LF, empty lines", "a\nb\rc\r\r\nd\n\n\r\re"},
    {"CP932 with 0x5C trail bytes and katakana", "\x95\x5C\x83\x5C\xDC\xB2\r\n\x82\x50\r\n"},
    {"lead byte before a line break", "Text \x82\r\nLine\x81\nx\x83\r"},
    {"lead byte before a byte that cannot trail", "\x81\x20\x82\x50 \xFF\x80\r\n"},
    {"lead byte at the very end", "Line 1\r\nText \x8E\xC0\x82"},
};

TEST(RecordTextDecoder, GivesTheWholeTextWhereverTheChunksAreCut) {
  for (const auto& [name, bytes] : kTexts) {
    SCOPED_TRACE(name);
    const std::u16string expected = WholeText(bytes);
    EXPECT_EQ(Chunked(bytes, {}), expected);
    // A cut at 0 or at bytes.size() feeds an empty chunk first or last, which must change nothing.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      EXPECT_EQ(Chunked(bytes, {cut}), expected) << "cut at " << cut;
    }
    std::vector<std::size_t> everyByte;
    // Every inner offset is a cut, so each Feed gets one byte and every pending lead byte or CR
    // must be held across calls.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(Chunked(bytes, everyByte), expected) << "one byte at a time";
  }
}

TEST(RecordTextDecoder, EndsEveryLineWithCrLfAndReplacesEachBadByte) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"", u""},
      {"\r\n", u"\r\n"},
      {"a\nb", u"a\r\nb\r\n"},
      {"a\r\rb\r\n", u"a\r\n\r\nb\r\n"},
      {"\x8E\xC0\x90\xFC\r\n", u"実線\r\n"},
      {"\x82\r\n", u"\xFFFD\r\n"},
      {"A\x82", u"A\xFFFD\r\n"},
      {"\x81\x20\x82\x50", u"\xFFFD １\r\n"},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(Chunked(bytes, {}), text);
    // A cut after the first byte splits a two-byte character or a CR LF.
    if (bytes.size() > 1) {
      EXPECT_EQ(Chunked(bytes, {1}), text);
    }
  }
}

// The check decides whether the clipboard may take the file's bytes as they are: yes only where
// decoding them whole gives the text the decoder writes.
bool CheckedInChunks(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  const CodePage page = Cp932();
  RecordTextCheck check(page);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    check.Feed(bytes.substr(from, cut - from));
    from = cut;
  }
  check.Feed(bytes.substr(from));
  // Finish gives the verdict: true only when every line ended in CR LF and every byte decoded.
  return check.Finish();
}

TEST(RecordTextCheck, TakesOnlyCrLfLinesThatDecodeWhereverTheChunksAreCut) {
  struct Case {
    const char* name;
    std::string bytes;
    bool asTheyAre;
  };
  std::vector<Case> cases;
  for (const auto& [name, bytes] : kTexts) {
    // Of the shared texts, only these three have every line ended by CR LF and every byte
    // decodable.
    const bool plain = std::string_view(name) == "empty" ||
                       std::string_view(name) == "CR LF lines" ||
                       std::string_view(name) == "CP932 with 0x5C trail bytes and katakana";
    cases.push_back({name, bytes, plain});
  }
  cases.push_back({"empty lines", "\r\n\r\nLine 1 2 3 4\r\n", true});
  // A leading LF, a CR before CR LF, or a final CR would each change on decoding, because the
  // decoder writes CR LF for every break.
  cases.push_back({"LF first", "\nLine\r\n", false});
  cases.push_back({"lone CR before CR LF", "Line\r\r\n", false});
  cases.push_back({"CR at the end", "Line\r\nText\r", false});
  for (const auto& [name, bytes, asTheyAre] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CheckedInChunks(bytes, {}), asTheyAre);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      EXPECT_EQ(CheckedInChunks(bytes, {cut}), asTheyAre) << "cut at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(CheckedInChunks(bytes, everyByte), asTheyAre) << "one byte at a time";
    if (asTheyAre) {
      // For accepted bytes, decoding them unchanged gives the decoder's own text, which is why
      // they may be passed on as they are.
      EXPECT_EQ(Cp932().ToUtf16(bytes), WholeText(bytes));
    }
  }
}

TEST(RecordTextCheck, GivesUpOnALineTooLongToHold) {
  // A line longer than kLongestLine makes the check return false instead of holding the line,
  // while a 1000-byte line split in two still passes.
  const std::string line(RecordTextCheck::kLongestLine + 10, 'x');
  EXPECT_FALSE(CheckedInChunks(line + "\r\n", {2 << 20, RecordTextCheck::kLongestLine + 5}));
  EXPECT_TRUE(CheckedInChunks(std::string(1000, 'x') + "\r\n", {500}));
}

class RecordFileDecoding : public ::testing::Test {
 protected:
  testing::TempDirectory dir_{"plenvo-record-text"};
};

TEST_F(RecordFileDecoding, GoldenRecordsDecodeAsTheyDidWholeAtEveryChunkSize) {
  const fs::path goldens = fs::path(PLENVO_TEST_DATA_DIR) / "goldens";
  const CodePage page = Cp932();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(goldens)) {
    if (entry.path().extension() != ".expected") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const std::u16string expected = WholeText(testing::ReadFileBytes(entry.path()));
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{5}, std::size_t{4096}, kRecordChunkBytes}) {
      Utf16String out;
      // The empty braces pass no progress callback.
      DecodeRecordFile(entry.path(), page, out, {}, chunk);
      EXPECT_EQ(out.Take(), expected) << "chunks of " << chunk;
    }
  }
  // Guards against an empty or misplaced golden directory, where the loop would pass while
  // checking nothing.
  EXPECT_GT(files, 50);
}

TEST_F(RecordFileDecoding, GoldenRecordsCopyAsTheyAreAndDecodeToTheSameText) {
  const fs::path goldens = fs::path(PLENVO_TEST_DATA_DIR) / "goldens";
  const CodePage page = Cp932();
  int asTheyAre = 0, files = 0;
  for (const auto& entry : fs::directory_iterator(goldens)) {
    if (entry.path().extension() != ".expected") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const std::string bytes = testing::ReadFileBytes(entry.path());
    const bool whole = CheckedInChunks(bytes, {});
    asTheyAre += whole ? 1 : 0;
    if (whole) {
      EXPECT_EQ(page.ToUtf16(bytes), WholeText(bytes));
    }
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, kRecordChunkBytes}) {
      ByteString out;
      // CopyRecordFile's result must equal the check made on the whole input at every chunk size,
      // so the choice never depends on where the reads are cut.
      EXPECT_EQ(CopyRecordFile(entry.path(), page, out, {}, chunk), whole) << "chunks of " << chunk;
      const std::string copied = out.Take();
      // Text that is not as wanted is decoded instead: the copy stops where that shows.
      if (whole) {
        EXPECT_EQ(copied, bytes) << "chunks of " << chunk;
      } else {
        // When the bytes cannot go as they are, whatever was copied before that became clear is
        // still a prefix of the file.
        EXPECT_TRUE(bytes.starts_with(copied)) << "chunks of " << chunk;
      }
    }
  }
  EXPECT_GT(files, 50);
  EXPECT_GT(asTheyAre, files / 2) << "most records go to the clipboard as they are";
}

TEST_F(RecordFileDecoding, ReportsProgressUpToTheFileSize) {
  std::string bytes;
  // Each line is 26 bytes with its CR LF, so 1000 lines make 26000 bytes.
  for (int i = 0; i < 1000; ++i) bytes += "Line 1000 2000 3000 4000\r\n";
  const fs::path path = dir_.path() / "TmpFile.qvd";
  testing::WriteFileBytes(path, bytes);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  Utf16String out;
  DecodeRecordFile(
      path, Cp932(), out,
      [&](std::uint64_t read, std::uint64_t total) { seen.emplace_back(read, total); }, 10000);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
      {10000, 26000}, {20000, 26000}, {26000, 26000}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(out.Take(), WholeText(bytes));

  seen.clear();
  ByteString copied;
  EXPECT_TRUE(CopyRecordFile(
      path, Cp932(), copied,
      [&](std::uint64_t read, std::uint64_t total) { seen.emplace_back(read, total); }, 10000));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(copied.Take(), bytes);

  // A byte that does not decode in the first chunk: the copy stops there, before any progress.
  testing::WriteFileBytes(path, "Text \"\xFF\"\r\n" + bytes);
  seen.clear();
  EXPECT_FALSE(CopyRecordFile(
      path, Cp932(), copied,
      [&](std::uint64_t read, std::uint64_t total) { seen.emplace_back(read, total); }, 10000));
  // The bad byte shows inside the first 10000-byte read, so no progress is reported and at most
  // that read was copied.
  EXPECT_TRUE(seen.empty());
  EXPECT_LE(copied.Take().size(), 10000u);
}

TEST_F(RecordFileDecoding, EmptyFileGivesNoTextAndAMissingOneFails) {
  const fs::path path = dir_.path() / "TmpFile.qvd";
  testing::WriteFileBytes(path, "");
  Utf16String out;
  // With the default progress and chunk size, an empty file decodes to empty text and also counts
  // as copyable as it is.
  DecodeRecordFile(path, Cp932(), out);
  EXPECT_EQ(out.Take(), u"");
  ByteString copied;
  EXPECT_TRUE(CopyRecordFile(path, Cp932(), copied));
  EXPECT_EQ(copied.Take(), "");
  try {
    DecodeRecordFile(dir_.path() / "missing.qvd", Cp932(), out);
    ADD_FAILURE() << "a missing record file decoded";
  } catch (const Failure& failure) {
    // A failure to open names the record file as its subject.
    EXPECT_EQ(failure.subject(), FailureSubject::RecordFile);
  }
  try {
    CopyRecordFile(dir_.path() / "missing.qvd", Cp932(), copied);
    ADD_FAILURE() << "a missing record file was copied";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.subject(), FailureSubject::RecordFile);
  }
}

}  // namespace
}  // namespace plenvo
