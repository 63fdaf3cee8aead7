// The hand-off's text, decoded from the record file in chunks, is the text the whole file gave
// when it was read back at once: over the records that the drawings of other programs make,
// with their Japanese and broken texts. Where the file's bytes go to the clipboard as they are,
// what the code page decodes them into is that same text.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/cp932.h"
#include "support/memory_conversion.h"
#include "support/temp_directory.h"
#include "text/line_reader.h"
#include "text/record_text_decoder.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;

const fs::path kShared = fs::path(PLENVO_TEST_DATA_DIR) / ".." / ".." / ".." / "shared";

std::u16string WholeText(const std::string& records) {
  LineReader reader(MemoryBytes(records));
  std::string joined;
  while (!reader.AtEnd()) {
    joined += reader.ReadLine();
    joined += "\r\n";
  }
  return testing::Cp932().ToUtf16(joined);
}

TEST(RecordTextOfRealDrawings, DecodesInChunksOrGoesAsItIsAsTheWholeFileDid) {
  if (!fs::is_directory(kShared / "realdxf")) GTEST_SKIP() << "no " << kShared << " here";
  const CodePage page = testing::Cp932();
  testing::TempDirectory dir("plenvo-real-records");
  const fs::path recordFile = dir.path() / "TmpFile.qvd";
  int drawings = 0, asTheyAre = 0, japaneseAsTheyAre = 0;
  std::size_t nonAscii = 0;
  for (const char* folder : {"realdxf", "realdxf-modern"}) {
    for (const auto& entry : fs::directory_iterator(kShared / folder)) {
      if (entry.path().extension() != ".dxf") continue;
      SCOPED_TRACE(entry.path().filename().string());
      ++drawings;
      const std::string records =
          ConvertFromMemory(testing::ReadFileBytes(entry.path()), std::nullopt).records;
      for (const char c : records) nonAscii += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
      testing::WriteFileBytes(recordFile, records);
      const std::u16string expected = WholeText(records);
      for (const std::size_t chunk : {std::size_t{7}, std::size_t{4096}, kRecordChunkBytes}) {
        Utf16String text;
        DecodeRecordFile(recordFile, page, text, {}, chunk);
        EXPECT_EQ(text.Take(), expected) << "in chunks of " << chunk;
      }
      ByteString bytes;
      const bool plain = CopyRecordFile(recordFile, page, bytes);
      const std::string copied = bytes.Take();
      EXPECT_TRUE(records.starts_with(copied));
      if (plain) {
        EXPECT_EQ(copied, records);
        EXPECT_EQ(page.ToUtf16(records), expected);
        ++asTheyAre;
        if (std::any_of(records.begin(), records.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
          ++japaneseAsTheyAre;
        }
      }
    }
  }
  EXPECT_GT(drawings, 20);
  EXPECT_GT(nonAscii, 0u) << "no record text beyond ASCII: the decoding was not exercised";
  EXPECT_GT(asTheyAre, drawings / 2);
  EXPECT_GT(japaneseAsTheyAre, 0) << "no record text beyond ASCII went as it is";
}

}  // namespace
}  // namespace plenvo
