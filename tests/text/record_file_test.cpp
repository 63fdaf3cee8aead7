/*
 * Tests RecordFileWriter, which writes each line with CR LF after it and keeps the line's bytes
 * unchanged. Files made by Create are checked byte for byte and read back through LineReader, and
 * the checks cover truncation, a repeated Close, a missing directory and a full device. A stream
 * given to OnStream is flushed by Close but left open for its owner.
 */
#include "text/record_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "text/failure.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

class RecordFileWriting : public ::testing::Test {
 protected:
  testing::TempDirectory temp_{"plenvo-record-file"};
  const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(RecordFileWriting, LinesEndInCrLfAndKeepTheirBytes) {
  const auto path = dir_ / "out.txt";
  // The file's content is checked only after Close, since lines may still sit in the writer's
  // buffer until then.
  auto writer = RecordFileWriter::Create(path);
  writer->WriteLine("L 10 20 30 40 8 1 0 0");
  writer->WriteLine("");
  // Double quotes, CP932 bytes and a double space all go through unchanged.
  writer->WriteLine("T \"\x8E\xC0\x90\xFC  x\"");
  writer->Close();
  EXPECT_EQ(testing::ReadFileBytes(path),
            "L 10 20 30 40 8 1 0 0\r\n\r\nT \"\x8E\xC0\x90\xFC  x\"\r\n");
}

TEST_F(RecordFileWriting, ManyLinesArriveCompleteAndReadBackUnchanged) {
  // Far more than one internal buffer, so the file is written in several pieces.
  const auto path = dir_ / "out.txt";
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    lines.push_back("A " + std::to_string(i) + " 0 360 " +
                    std::string(static_cast<std::size_t>(i % 13), ' '));
    expected += lines.back() + "\r\n";
  }
  auto writer = RecordFileWriter::Create(path);
  for (const auto& line : lines) writer->WriteLine(line);
  writer->Close();
  EXPECT_EQ(testing::ReadFileBytes(path), expected);

  // Reading back through LineReader shows that the CR LF endings split the file into exactly the
  // lines that were written.
  LineReader reader(OpenFileBytes(path, FailureSubject::RecordFile));
  std::vector<std::string> readBack;
  while (!reader.AtEnd()) readBack.emplace_back(reader.ReadLine());
  EXPECT_EQ(readBack, lines);
}

TEST_F(RecordFileWriting, CreateEmptiesAnExistingFile) {
  const auto path =
      temp_.Write("out.txt", "an older and much longer record file\r\nwith two lines\r\n");
  auto writer = RecordFileWriter::Create(path);
  writer->Close();
  // Create truncates, so a Close without any line leaves an empty file instead of the older
  // content.
  EXPECT_EQ(testing::ReadFileBytes(path), "");

  auto again = RecordFileWriter::Create(path);
  again->WriteLine("x");
  again->Close();
  EXPECT_EQ(testing::ReadFileBytes(path), "x\r\n");
}

TEST_F(RecordFileWriting, SecondCloseDoesNothing) {
  const auto path = dir_ / "out.txt";
  auto writer = RecordFileWriter::Create(path);
  writer->WriteLine("a");
  writer->Close();
  // A second Close does nothing, and destroying the writer afterwards writes nothing more.
  EXPECT_NO_THROW(writer->Close());
  writer.reset();
  EXPECT_EQ(testing::ReadFileBytes(path), "a\r\n");
}

TEST_F(RecordFileWriting, CreateUnderAMissingDirectoryFails) {
  const auto path = dir_ / "no-such-directory" / "out.txt";
  EXPECT_THROW(RecordFileWriter::Create(path), Failure);
  // Create makes no directory on the way to the file.
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

TEST(RecordFileOnAFullDevice, FullDeviceFailsAtAWriteOrAtClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // One short line stays buffered until Close; the long run fills the buffer on the way.
  for (const int lineCount : {1, 50000}) {
    SCOPED_TRACE(std::to_string(lineCount) + " lines");
    bool failed = false;
    try {
      auto writer = RecordFileWriter::Create("/dev/full");
      for (int i = 0; i < lineCount; ++i) writer->WriteLine("L 1 2 3 4 8 1 0 0");
      writer->Close();
    } catch (const Failure& failure) {
      // Only a Failure about the record file, caused by a file operation, counts as the expected
      // failure.
      failed = failure.subject() == FailureSubject::RecordFile &&
               failure.cause() == FailureCause::FileOperation;
    }
    EXPECT_TRUE(failed);
  }
}

TEST(RecordStreamClosing, CloseFlushesButLeavesTheCallersStreamOpen) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  auto writer = RecordFileWriter::OnStream(stream);
  writer->WriteLine("first");
  writer->WriteLine("second");
  writer->Close();
  // Destroying the writer does not close the stream either.
  writer.reset();

  // Still usable by its owner: rewinding and reading it works.
  ASSERT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
  char buffer[64] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream);
  EXPECT_EQ(std::string(buffer, got), "first\r\nsecond\r\n");
  // The stream belongs to this test, so the test closes it.
  std::fclose(stream);
}

}  // namespace
}  // namespace plenvo
