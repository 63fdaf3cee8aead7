/*
 * Tests how preset settings are loaded from bytes. ReadBytes passes an in-memory byte string
 * through a LineReader into ReadPresets, and each test then checks the PresetsLoad it returns. The
 * checks cover the fields of each key through preset(), the trimmed line kept as the tooltip, the
 * line numbers, the DXF reader mode, and the loaded flag with its failure text. ExpectOnlyKeyHolds
 * checks that at most one key received a line. A byte source that throws after its bytes, and a
 * temporary directory, drive the failure paths.
 */
#include "settings/presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "settings/pen_table.h"
#include "support/cp932.h"
#include "support/temp_directory.h"
#include "text/failure.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

// What every key holds after a file cannot be opened or reading fails: kPresetFieldCount empty
// fields. This differs from a readable file with no line for a key, which leaves that key's preset
// as an empty list.
const Preset kElevenEmpty(kPresetFieldCount, std::string());
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

using testing::Cp932;

// Loads presets from bytes alone, with no file, always passing the CP932 page. The UTF-8 test
// below shows the loader can still read the bytes as UTF-8.
PresetsLoad ReadBytes(std::string_view bytes) {
  LineReader reader(MemoryBytes(bytes));
  return ReadPresets(reader, Cp932());
}

// Tooltips are stored in an array indexed by the key's underlying value, so the enum value is cast
// to a position.
std::size_t Index(PresetKey key) { return static_cast<std::size_t>(key); }

// Exactly one key holds the line (or none, without a key); the others stay without fields
// and without a tooltip.
void ExpectOnlyKeyHolds(const PresetsLoad& load, std::optional<PresetKey> key,
                        const std::string& line, const Preset& fields) {
  // With key set to nullopt no key compares equal, so every key must have no tooltip and no
  // fields. The empty-file test relies on this.
  for (const PresetKey other : kPresetKeys) {
    SCOPED_TRACE(std::string(PresetKeyName(other)));
    if (key == other) {
      EXPECT_EQ(load.tooltips[Index(other)], line);
      EXPECT_EQ(load.preset(other), fields);
    } else {
      EXPECT_EQ(load.tooltips[Index(other)], std::nullopt);
      EXPECT_TRUE(load.preset(other).empty());
    }
  }
}

TEST(PresetsLoading, LoadsTheSettingsFile) {
  const std::filesystem::path path =
      std::filesystem::path(PLENVO_TEST_DATA_DIR) / "settings" / "plenvo.ini";
  const PresetsLoad load = LoadPresets(path.native(), Cp932());
  ASSERT_TRUE(load.loaded) << load.failure;

  // The shipped OrCAD line has eleven fields, and the tooltip keeps the whole line with its
  // colons.
  EXPECT_EQ(load.preset(PresetKey::OrCAD),
            (Preset{"OrCAD", "ワイヤ", "バス", "実線", "点線", "破線", "１点鎖線", "２点鎖線",
                    "実線", "カラー", "1000"}));
  EXPECT_EQ(load.tooltips[Index(PresetKey::OrCAD)],
            "OrCAD:ワイヤ:バス:実線:点線:破線:１点鎖線:２点鎖線:実線:カラー:1000");
  EXPECT_EQ(load.preset(PresetKey::User1), (Preset{"User1", "実線", "実線", "実線", "実線", "実線",
                                                   "実線", "実線", "実線", "レイヤ", "25.4"}));
  // Spaces beside the colons stay, and the colon at the end adds an empty field.
  EXPECT_EQ(load.preset(PresetKey::User2),
            (Preset{"User2 ", " 点線 ", "破線", "", "", "", "", "", "", " カラー ", "500", ""}));
  EXPECT_EQ(load.tooltips[Index(PresetKey::User2)], "User2 : 点線 :破線::::::: カラー :500:");
  // No line for this key in the file.
  EXPECT_TRUE(load.preset(PresetKey::User3).empty());
  EXPECT_EQ(load.tooltips[Index(PresetKey::User3)], std::nullopt);
}

TEST(PresetsLoading, LineIsTrimmedOfSpacesOnly) {
  struct Row {
    std::string bytes;
    std::string line;
    Preset fields;
  };
  const Row rows[] = {
      {"   OrCAD:a : b :c   ", "OrCAD:a : b :c", {"OrCAD", "a ", " b ", "c"}},
      // The ideographic space and the tab are no spaces here.
      {"OrCAD:x\x81\x40", "OrCAD:x　", {"OrCAD", "x　"}},
      {"\x81\x40OrCAD:x", "　OrCAD:x", {"　OrCAD", "x"}},
      {"\tOrCAD:x\t ", "\tOrCAD:x\t", {"\tOrCAD", "x\t"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // The CR LF ends the line and does not become part of the last field.
    const PresetsLoad load = ReadBytes(row.bytes + "\r\n");
    EXPECT_TRUE(load.loaded);
    ExpectOnlyKeyHolds(load, PresetKey::OrCAD, row.line, row.fields);
  }
}

// Keys are matched as case-sensitive substrings anywhere in the line, and the first key in the
// order OrCAD, User1, User2, User3 that occurs wins, whatever its position. For example,
// "User3:a:OrCAD" goes to OrCAD, "User3:User2" goes to User2, and "User12" contains "User1", so it
// goes to User1.
TEST(PresetsLoading, FirstKeyOfTheSearchOrderDecides) {
  struct Row {
    std::string bytes;
    std::optional<PresetKey> key;
    Preset fields;
  };
  const Row rows[] = {
      {"User3:a:OrCAD", PresetKey::OrCAD, {"User3", "a", "OrCAD"}},
      {"User2 User1", PresetKey::User1, {"User2 User1"}},
      {"User3:User2", PresetKey::User2, {"User3", "User2"}},
      {"User12:a", PresetKey::User1, {"User12", "a"}},
      {"note about User3", PresetKey::User3, {"note about User3"}},
      {"orcad:a:b", std::nullopt, {}},
      {"USER1:a", std::nullopt, {}},
      {"User 1:a", std::nullopt, {}},
      {"User4:a", std::nullopt, {}},
      // The raw bytes contain "User1" and "OrCAD", but the U and O are trail bytes of
      // katakana, so the decoded lines hold no key.
      {"\x83\x55ser1:a", std::nullopt, {}},
      {"\x83\x4FrCAD:a", std::nullopt, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    const PresetsLoad load = ReadBytes(row.bytes + "\r\n");
    EXPECT_TRUE(load.loaded);
    // These rows have no blanks to trim, so the expected tooltip is the raw line itself.
    ExpectOnlyKeyHolds(load, row.key, row.bytes, row.fields);
  }
}

// The second line starts with "User3" but belongs to OrCAD by the search order. The User3 preset
// from the first line must survive it.
TEST(PresetsLoading, MixedKeyLineLeavesTheOtherKeysPresetAlone) {
  const PresetsLoad load = ReadBytes("User3:kept\r\nUser3:a:OrCAD\r\n");
  EXPECT_EQ(load.preset(PresetKey::User3), (Preset{"User3", "kept"}));
  EXPECT_EQ(load.tooltips[Index(PresetKey::User3)], "User3:kept");
  EXPECT_EQ(load.preset(PresetKey::OrCAD), (Preset{"User3", "a", "OrCAD"}));
}

// Every colon splits, and empty fields are kept, so n colons give n + 1 fields. For example,
// "OrCAD:a::b:" has four colons and gives five fields.
TEST(PresetsLoading, FieldsAreSplitAtEveryColon) {
  struct Row {
    std::string line;
    Preset fields;
  };
  const Row rows[] = {
      {"OrCAD", {"OrCAD"}},
      {"OrCAD:", {"OrCAD", ""}},
      {"OrCAD::", {"OrCAD", "", ""}},
      {":OrCAD", {"", "OrCAD"}},
      {"OrCAD:a::b:", {"OrCAD", "a", "", "b", ""}},
      {"OrCAD::::::::::", Preset{"OrCAD", "", "", "", "", "", "", "", "", "", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const PresetsLoad load = ReadBytes(row.line + "\r\n");
    ExpectOnlyKeyHolds(load, PresetKey::OrCAD, row.line, row.fields);
  }
}

// A later line replaces the whole preset, not single fields: User1 drops from eleven fields to
// two. The line "a note" names no key and changes nothing.
TEST(PresetsLoading, LaterLineForTheSameKeyWins) {
  const PresetsLoad load = ReadBytes(
      "User1:a:b:c:d:e:f:g:h:i:j\r\n"
      "OrCAD:x\r\n"
      "User1:z\r\n"
      "a note\r\n");
  EXPECT_TRUE(load.loaded);
  EXPECT_EQ(load.preset(PresetKey::User1), (Preset{"User1", "z"}));
  EXPECT_EQ(load.tooltips[Index(PresetKey::User1)], "User1:z");
  EXPECT_EQ(load.preset(PresetKey::OrCAD), (Preset{"OrCAD", "x"}));
}

TEST(PresetsLoading, EveryLineBreakEndsALine) {
  // A lone CR or LF ends a line, and the last line needs no break.
  const PresetsLoad load = ReadBytes("OrCAD:a\rUser1:b\nUser2:c\r\nUser3:d");
  EXPECT_TRUE(load.loaded);
  EXPECT_EQ(load.preset(PresetKey::OrCAD), (Preset{"OrCAD", "a"}));
  EXPECT_EQ(load.preset(PresetKey::User1), (Preset{"User1", "b"}));
  EXPECT_EQ(load.preset(PresetKey::User2), (Preset{"User2", "c"}));
  EXPECT_EQ(load.preset(PresetKey::User3), (Preset{"User3", "d"}));
}

// As the cases show, the prefix "DXF:" must start the trimmed line and is case-sensitive. The word
// after it may have blanks or a tab around it and is matched in any case. An unrecognised word
// leaves no mode.
TEST(PresetsLoading, TheDxfLineSetsTheReaderModeAndIsNoPreset) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<ReaderMode> mode;
  };
  const Case cases[] = {
      {"no such line", "OrCAD::::::::::1000\r\n", std::nullopt},
      {"modern", "OrCAD::::::::::1000\r\nDXF: modern\r\n", ReaderMode::Modern},
      {"classic, before the presets", "DXF:classic\r\nOrCAD::::::::::1000\r\n",
       ReaderMode::Classic},
      {"any case, blanks around", "  DXF:\tAUTO  \r\n", ReaderMode::Auto},
      {"the last line wins", "DXF: modern\r\nDXF: classic\r\n", ReaderMode::Classic},
      {"an unknown word", "DXF: newest\r\n", std::nullopt},
      {"not at the start", "note DXF: modern\r\n", std::nullopt},
      {"the prefix in lower case", "dxf: modern\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PresetsLoad load = ReadBytes(c.text);
    EXPECT_TRUE(load.loaded);
    EXPECT_EQ(load.readerMode, c.mode);
    // The line names no preset key, so it gives no tooltip either.
    for (const auto& tooltip : load.tooltips) {
      if (tooltip) {
        // Checking every tooltip for "DXF" shows the mode line was not stored against any key.
        EXPECT_EQ(tooltip->find("DXF"), std::string::npos);
      }
    }
  }
}

TEST(PresetsLoading, EmptyFileLoadsWithoutFieldsOrTooltips) {
  // Blank lines and lines without a key still count as a loaded file. Every key then stays an
  // empty list, not kElevenEmpty.
  for (const std::string bytes : {"", "\r\n\r\n", "notes only\r\n"}) {
    SCOPED_TRACE(bytes);
    const PresetsLoad load = ReadBytes(bytes);
    EXPECT_TRUE(load.loaded);
    ExpectOnlyKeyHolds(load, std::nullopt, "", {});
  }
}

TEST(PresetsLoading, BytesThatDoNotDecodeStillLoad) {
  // The lead byte before the CR LF must not swallow the break or the next line.
  const PresetsLoad load = ReadBytes("OrCAD:\xFF:\x8E\xC0\x90\xFC\r\nUser1:x\x82\r\nUser2:y\r\n");
  ASSERT_TRUE(load.loaded) << load.failure;
  const std::string r = kReplacement;
  // The \xFF byte becomes a single U+FFFD field. The following bytes still decode into the
  // expected word, so one bad byte does not spoil its neighbours.
  EXPECT_EQ(load.preset(PresetKey::OrCAD), (Preset{"OrCAD", r, "実線"}));
  EXPECT_EQ(load.preset(PresetKey::User1), (Preset{"User1", "x" + r}));
  EXPECT_EQ(load.tooltips[Index(PresetKey::User1)], "User1:x" + r);
  EXPECT_EQ(load.preset(PresetKey::User2), (Preset{"User2", "y"}));
}

// Notepad saves UTF-8 (since Windows 10 1903), with or without a byte-order mark: such a file
// is read as UTF-8 whatever the code page; any other as before, in the code page.
TEST(PresetsTest, SettingsSavedAsUtf8AreReadAsUtf8) {
  using namespace testing::cp932;
  // The UTF-8 form of the preset line, while cp932Line builds the same words from the CP932 helper
  // constants.
  const std::string line = "OrCAD:ワイヤ:バス:実線:点線:破線:１点鎖線:２点鎖線:実線:カラー:1000";
  const std::string cp932Line = std::string("OrCAD:") + kWire + ":" + kBus + ":" + kSolid + ":" +
                                kDotted + ":" + kDashed + ":" + kDashDot + ":" + kDashDotDot + ":" +
                                kSolid + ":" + kColor + ":1000";
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string bytes;
    bool pens;  // the Japanese words were read as written
  } files[] = {
      {"CP932", "; note\r\n" + cp932Line + "\r\n", true},
      {"UTF-8 with a byte-order mark", bom + "; メモ\r\n" + line + "\r\n", true},
      {"UTF-8 with a byte-order mark on the preset line", bom + line + "\r\n", true},
      {"UTF-8 without a byte-order mark", "; メモ\r\n" + line + "\r\n", true},
      {"UTF-8, Japanese only after the preset", line + "\r\n; 説明\r\n", true},
      // One CP932 line makes the file CP932: its UTF-8 words are then not pen words.
      {"UTF-8 words with a CP932 comment", line + "\r\n; " + kWire + "\r\n", false},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const PresetsLoad load = ReadBytes(file.bytes);
    ASSERT_TRUE(load.loaded) << load.failure;
    if (file.pens) {
      EXPECT_EQ(load.tooltips[Index(PresetKey::OrCAD)], line);
    }
    // The pen table checks that decoding was right: correctly read words put a pen in every one of
    // the eight slots and select colour mapping. Misread words give no pens.
    const PenSetup pens = BuildPenTable(PresetKey::OrCAD, load.preset(PresetKey::OrCAD));
    for (int slot = 0; slot < 8; ++slot) {
      EXPECT_EQ(pens.PenAt(slot).has_value(), file.pens) << "slot " << slot;
    }
    EXPECT_EQ(pens.MappingMode() == kMappingColor, file.pens);
  }
  // A byte-order mark with bytes that are not UTF-8 after it: still UTF-8, those bytes U+FFFD.
  const PresetsLoad broken = ReadBytes(bom + "User1:\xFF:x\r\nDXF: modern\r\n");
  EXPECT_EQ(broken.preset(PresetKey::User1), (Preset{"User1", kReplacement, "x"}));
  EXPECT_EQ(broken.readerMode, ReaderMode::Modern);
}

TEST(PresetsTest, EachPresetKnowsTheLineItWasReadFrom) {
  const PresetsLoad load = ReadBytes(
      "; note\r\n"
      "OrCAD:a\r\n"
      "User1:b\r\n"
      "\r\n"
      "OrCAD:c\r\n");
  EXPECT_EQ(load.lines, (std::array<std::int64_t, 4>{5, 3, 0, 0}));
  EXPECT_EQ(load.preset(PresetKey::OrCAD), (Preset{"OrCAD", "c"}));
}

#ifdef _WIN32
// Windows set to use UTF-8 as its ANSI code page meets plenvo.ini saved either way: as UTF-8
// (by a current editor) and in CP932 (the shipped file). Both give the same presets and pens.
TEST(PresetsLoading, Utf8AnsiCodePageReadsUtf8AndCp932SettingsAlike) {
  using namespace testing::cp932;
  // The page comes from the ANSI code page number 65001, which is UTF-8, instead of Cp932(). Both
  // encodings of the file must still give the same tooltip and pens.
  const CodePage page = CodePage::ForAnsiCodePage(65001);
  const std::string line = "OrCAD:ワイヤ:バス:実線:点線:破線:１点鎖線:２点鎖線:実線:カラー:1000";
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"UTF-8", "; comment\r\n" + line + "\r\n"},
      {"CP932", std::string("; comment\r\nOrCAD:") + kWire + ":" + kBus + ":" + kSolid + ":" +
                    kDotted + ":" + kDashed + ":" + kDashDot + ":" + kDashDotDot + ":" + kSolid +
                    ":" + kColor + ":1000\r\n"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    LineReader reader(MemoryBytes(file.bytes));
    const PresetsLoad load = ReadPresets(reader, page);
    ASSERT_TRUE(load.loaded) << load.failure;
    EXPECT_EQ(load.tooltips[Index(PresetKey::OrCAD)], line);
    const PenSetup pens = BuildPenTable(PresetKey::OrCAD, load.preset(PresetKey::OrCAD));
    EXPECT_EQ(pens.MappingMode(), kMappingColor);
    for (int slot = 0; slot < 8; ++slot) {
      EXPECT_TRUE(pens.PenAt(slot).has_value()) << "no pen in slot " << slot;
    }
  }
}
#endif

class UnreadablePresetsFile : public ::testing::Test {
 protected:
  testing::TempDirectory temp_{"plenvo-presets"};
  // A reference into temp_, valid only because temp_ is declared first and so is built before it.
  const std::filesystem::path& dir_ = temp_.path();
};

TEST_F(UnreadablePresetsFile, UnreadableFileGivesElevenEmptyFieldsEverywhere) {
  // Two paths that cannot be read as a file: a missing name and the directory itself.
  for (const std::filesystem::path& path : {dir_ / "PLENVO.INI", dir_}) {
    SCOPED_TRACE(path.string());
    const PresetsLoad load = LoadPresets(path.native(), Cp932());
    EXPECT_FALSE(load.loaded);
    EXPECT_FALSE(load.failure.empty());
    for (const PresetKey key : kPresetKeys) {
      SCOPED_TRACE(std::string(PresetKeyName(key)));
      EXPECT_EQ(load.preset(key), kElevenEmpty);
      EXPECT_EQ(load.tooltips[Index(key)], std::nullopt);
    }
  }
  // A failed load must not create the file it was looking for.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PLENVO.INI"));
}

// Gives its bytes, in pieces of at most the asked size, then fails like a lost device.
class FailingAfterBytes final : public ByteSource {
 public:
  explicit FailingAfterBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  // Copies at most size bytes from the current offset per call, so small reader chunks get the
  // data piece by piece. Once every byte has been given, the next call throws an EIO failure
  // instead of returning zero, so the reader never sees a normal end.
  std::size_t Read(char* buffer, std::size_t size) override {
    if (offset_ == bytes_.size()) throw FileOperationFailure(FailureSubject::Settings, EIO);
    const std::size_t n = std::min(size, bytes_.size() - offset_);
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t offset_ = 0;
};

// A read failure empties every preset to kElevenEmpty, while tooltips from lines that were read
// completely before the failure are kept.
TEST(PresetsLoading, ReadFailureKeepsTooltipsButEmptiesEveryPreset) {
  struct Row {
    std::string bytes;
    std::optional<std::string> orcadTooltip;
    std::optional<std::string> user2Tooltip;
  };
  const Row rows[] = {
      {"OrCAD:a:b\r\nnote\r\nUser2:c\r\n", "OrCAD:a:b", "User2:c"},
      // The failure comes inside the second preset line: it never counts as read.
      {"OrCAD:a:b\r\nUser2:c", "OrCAD:a:b", std::nullopt},
  };
  for (const Row& row : rows) {
    // Chunk sizes of 1, 5 and the default place the failure at different points of the buffering,
    // and the result must be the same for each.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{5}, LineReader::kDefaultChunkSize}) {
      SCOPED_TRACE(row.bytes + " chunk " + std::to_string(chunk));
      LineReader reader(std::make_unique<FailingAfterBytes>(row.bytes), chunk);
      const PresetsLoad load = ReadPresets(reader, Cp932());
      EXPECT_FALSE(load.loaded);
      EXPECT_FALSE(load.failure.empty());
      EXPECT_EQ(load.tooltips[Index(PresetKey::OrCAD)], row.orcadTooltip);
      EXPECT_EQ(load.tooltips[Index(PresetKey::User2)], row.user2Tooltip);
      EXPECT_EQ(load.tooltips[Index(PresetKey::User1)], std::nullopt);
      EXPECT_EQ(load.tooltips[Index(PresetKey::User3)], std::nullopt);
      for (const PresetKey key : kPresetKeys) {
        SCOPED_TRACE(std::string(PresetKeyName(key)));
        EXPECT_EQ(load.preset(key), kElevenEmpty);
      }
    }
  }
}

}  // namespace
}  // namespace plenvo
