/*
 * Tests LineReader, which splits bytes from a ByteSource into lines at CR, LF or CR LF and reads
 * them through a buffer of a chosen chunk size. A table of inputs and randomly generated inputs
 * are each read at several chunk sizes. This lets breaks and lines fall across buffer boundaries,
 * and it checks that ReadLine, AtEnd and CountRemainingLines agree. Other tests cover Close, a
 * source whose reads throw, and files opened by OpenFileBytes in a temporary directory.
 */
#include "text/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "text/failure.h"

namespace plenvo {
namespace {

using Lines = std::vector<std::string>;

// One input and the lines ReadLine must return for it, in order.
struct LineCase {
  std::string bytes;
  Lines lines;
};

// Small chunks put the buffer boundary inside line breaks and lines; the default one holds
// every input whole.
constexpr std::size_t kChunkSizes[] = {1, 2, 3, 7, LineReader::kDefaultChunkSize};

// Writes CR, LF and NUL as escapes so that the trace of a failing case shows its line breaks;
// every other byte goes through unchanged.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

// Each CR, LF or CR LF ends one line, and a break at the very end adds no empty line after it, so
// a then LF gives one line while two LFs give two empty ones.
std::vector<LineCase> LineCases() {
  return {
      {"", {}},
      {"\n", {""}},
      {"\r", {""}},
      {"\r\n", {""}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\r\n", {"a", ""}},
      {"a\n\r", {"a", ""}},
      {"a\n\r\n", {"a", ""}},
      {"\r\r", {"", ""}},
      {"\n\n", {"", ""}},
      {"\r\n\r\n", {"", ""}},
      {"\r\n\n\r", {"", "", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"ab\r\ncd\r\n\r\nef", {"ab", "cd", "", "ef"}},
      // CR at offset 6: with chunks of 7 the LF arrives in the next buffer.
      {"abcdef\r\ng", {"abcdef", "g"}},
      // Lines longer than the small chunks, one after another.
      {"abcdefghijklmnop\r\nqrstuvwxyz0123\rBCDEFGHIJKL",
       {"abcdefghijklmnop", "qrstuvwxyz0123", "BCDEFGHIJKL"}},
      // Nothing is trimmed, and other control bytes and CP932 bytes stay as read.
      {" a \t\r\n\t\r\n", {" a \t", "\t"}},
      {std::string("a\0b\r\n\0", 6), {std::string("a\0b", 3), std::string("\0", 1)}},
      {"\x8E\xC0\x90\xFC\r\n\x82\x50\x0D\x0A", {"\x8E\xC0\x90\xFC", "\x82\x50"}},
      // A byte-order mark before the first line is not part of it, nor is it a line of its own;
      // anywhere else, and any part of one, stays as read.
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\r\n", {""}},
      {"\xEF\xBB\xBF"
       "0\r\nSECTION\r\n",
       {"0", "SECTION"}},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "0",
       {"\xEF\xBB\xBF"
        "0"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"\xEF\xBB\n0", {"\xEF\xBB", "0"}},
      {"a\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
  };
}

// Relies on AtEnd being false exactly while another ReadLine still has a line to give.
Lines ReadAll(LineReader& reader) {
  Lines lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  return lines;
}

TEST(LineSplitting, SplitsByTheLineRuleAtEveryChunkSize) {
  for (const LineCase& row : LineCases()) {
    for (const std::size_t chunk : kChunkSizes) {
      SCOPED_TRACE("input \"" + Printable(row.bytes) + "\", chunk " + std::to_string(chunk));
      LineReader reader(MemoryBytes(row.bytes), chunk);
      EXPECT_EQ(ReadAll(reader), row.lines);
      EXPECT_TRUE(reader.AtEnd());
      // Reading past the last line throws std::out_of_range instead of returning an empty string,
      // which could not be told apart from an empty line.
      EXPECT_THROW(reader.ReadLine(), std::out_of_range);
    }
  }
}

TEST(LineSplitting, CountRemainingLinesAgreesWithReadLine) {
  for (const LineCase& row : LineCases()) {
    const auto total = static_cast<std::int64_t>(row.lines.size());
    for (const std::size_t chunk : kChunkSizes) {
      // Counting after every possible number of lines already read, the last one included.
      for (std::int64_t read = 0; read <= total; ++read) {
        SCOPED_TRACE("input \"" + Printable(row.bytes) + "\", chunk " + std::to_string(chunk) +
                     ", lines read first " + std::to_string(read));
        LineReader reader(MemoryBytes(row.bytes), chunk);
        for (std::int64_t i = 0; i < read; ++i) reader.ReadLine();
        // CountRemainingLines counts the lines not yet read and consumes them, so the reader is at
        // its end afterwards.
        EXPECT_EQ(reader.CountRemainingLines(), total - read);
        EXPECT_TRUE(reader.AtEnd());
      }
    }
  }
}

TEST(LineSplitting, RandomBreaksSplitAndCountAlikeAtEveryChunkSize) {
  // Mixed runs of breaks and text find boundary cases the table above does not list.
  std::mt19937 random(20240611);
  const char alphabet[] = {'\r', '\n', 'x', 'y'};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    // Between 0 and 23 bytes long, so empty input is included.
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % 4];
    // Expected lines by the rule, written out plainly.
    Lines expected;
    std::string current;
    // Tracks whether text came after the last break; a final line is added only then, so x
    // followed by CR gives one line and no trailing empty one.
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' || bytes[i] == '\n') {
        expected.push_back(current);
        current.clear();
        open = false;
        // A CR directly followed by LF is a single break, so the LF is skipped here.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      } else {
        current += bytes[i];
        open = true;
      }
    }
    if (open) expected.push_back(current);

    for (const std::size_t chunk : kChunkSizes) {
      SCOPED_TRACE("input \"" + Printable(bytes) + "\", chunk " + std::to_string(chunk));
      LineReader reader(MemoryBytes(bytes), chunk);
      EXPECT_EQ(ReadAll(reader), expected);
      // A second reader is needed because counting consumes the lines the first one has already
      // read.
      LineReader counter(MemoryBytes(bytes), chunk);
      EXPECT_EQ(counter.CountRemainingLines(), static_cast<std::int64_t>(expected.size()));
    }
  }
}

TEST(LineSplitting, EmptyInputIsAtEndAndHasNoLine) {
  LineReader reader(MemoryBytes(""));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.CountRemainingLines(), 0);
  EXPECT_THROW(reader.ReadLine(), std::out_of_range);
}

TEST(LineSplitting, LineLongerThanManyChunksComesBackWhole) {
  const std::string longLine(100000, 'L');
  const std::string bytes = "a\r\n" + longLine + "\r\nb";
  LineReader reader(MemoryBytes(bytes), 64);
  EXPECT_EQ(ReadAll(reader), (Lines{"a", longLine, "b"}));
}

TEST(LineSplitting, CloseReleasesTheSourceAndReadsAsAtTheEnd) {
  LineReader reader(MemoryBytes("a\r\nb\r\nc\r\n"), 2);
  EXPECT_EQ(reader.ReadLine(), "a");
  // Close drops the unread b and c lines; after it the reader behaves as if every line had been
  // read.
  reader.Close();
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_THROW(reader.ReadLine(), std::out_of_range);
  EXPECT_EQ(reader.CountRemainingLines(), 0);
}

class FailingBytes final : public ByteSource {
 public:
  // Throws on every read, so any call that must fill the buffer fails.
  std::size_t Read(char*, std::size_t) override {
    throw Failure(FailureSubject::Drawing, "device gone", FailureCause::FileOperation);
  }
};

TEST(LineSplitting, SourceFailurePassesToTheCaller) {
  LineReader atEnd(std::make_unique<FailingBytes>());
  // AtEnd must read ahead to know whether a line follows, so the source's Failure comes out of
  // AtEnd itself and is not turned into an end.
  EXPECT_THROW(atEnd.AtEnd(), Failure);
  LineReader counting(std::make_unique<FailingBytes>());
  EXPECT_THROW(counting.CountRemainingLines(), Failure);
}

class LineReaderFiles : public ::testing::Test {
 protected:
  testing::TempDirectory temp_{"plenvo-line-reader"};
  // Bound to temp_'s path; it is declared after temp_, so temp_ is constructed first.
  const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(LineReaderFiles, ReadsTheLinesOfAFile) {
  const auto path = temp_.Write("in.dxf", "  0\r\nSECTION\r\n  2\r\nENTITIES");
  // Chunks of 3 split lines and their CR LF across reads of the real file.
  LineReader reader(OpenFileBytes(path, FailureSubject::Drawing), 3);
  EXPECT_EQ(ReadAll(reader), (Lines{"  0", "SECTION", "  2", "ENTITIES"}));
  LineReader counter(OpenFileBytes(path, FailureSubject::Drawing));
  EXPECT_EQ(counter.CountRemainingLines(), 4);
}

TEST_F(LineReaderFiles, MissingFileFailsAndIsNotCreated) {
  const auto path = dir_ / "missing.ini";
  try {
    OpenFileBytes(path, FailureSubject::Settings);
    ADD_FAILURE() << "a missing file opened";
  } catch (const Failure& failure) {
    // The opener names what the file is; the system words the reason.
    EXPECT_EQ(failure.subject(), FailureSubject::Settings);
    EXPECT_EQ(failure.cause(), FailureCause::FileOperation);
  }
  // The failed open leaves no empty file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LineReaderFiles, DirectoryFailsToOpen) {
  // A directory cannot be read as a file, so OpenFileBytes reports it as a Failure.
  EXPECT_THROW(OpenFileBytes(dir_, FailureSubject::Drawing), Failure);
}

}  // namespace
}  // namespace plenvo
