// Whatever comes in — junk, truncated downloads, hand-edited settings, unwritable outputs — the
// command line ends with its contract's exit status, says why, and neither crashes nor hangs
// nor grows without bound. Run under the sanitizers in CI, so a memory fault fails these too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cli/run_process.h"
#include "support/dxf_builder.h"
#include "support/memory_conversion.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::DxfBuilder;
using testing::FirstLine;
using testing::ProcessResult;

const fs::path kGoldens = fs::path(PLENVO_TEST_DATA_DIR) / "goldens";

// A drawing with every entity kind, CP932 text, a layer table and a block.
const fs::path kSmallDrawing = kGoldens / "0001.dxf";
const fs::path kSmallSettings = kGoldens / "0001.ini";
// An AC1015 drawing: handles, subclass markers, a layer table, nested blocks with attributes,
// every drawable entity kind and a few that are passed over.
const fs::path kSmallModernDrawing = fs::path(PLENVO_TEST_DATA_DIR) / "modern" / "small.dxf";
const char* const kReaderModes[] = {"classic", "modern", "auto"};

class HostileInput : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    return temp_.Write(name, bytes).string();
  }
  ProcessResult Convert(const std::vector<std::string>& arguments,
                        const std::string& stdoutPath = "") {
    return testing::RunProcess(PLENVO_CONVERT_EXE, arguments, stdoutPath);
  }
  testing::TempDirectory temp_{"plenvo-hostile"};
};

// The contract for a run that ended: converted (0) with nothing on the first line of standard
// error but warnings, or failed (1) with "ConvertErr" and one line of reason.
void ExpectCleanEnd(const ProcessResult& result) {
  ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1)
      << "status " << result.exitStatus << "\n"
      << result.err;
  EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
  if (result.exitStatus == 1) {
    EXPECT_EQ(FirstLine(result.err), "ConvertErr");
    const auto reason = result.err.substr(result.err.find('\n') + 1);
    EXPECT_NE(reason.find(": "), std::string::npos) << "a reason after the file name";
  }
}

TEST_F(HostileInput, DrawingsThatAreNotDrawings) {
  std::string junk;
  std::mt19937 random(99);
  for (int i = 0; i < 200000; ++i) junk.push_back(static_cast<char>(random() % 256));
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"empty file", "", 0},
      {"blank lines only", "\n\r\n   \n\t\n\r\r\n", 0},
      {"binary junk with NUL bytes", junk, -1},
      {"NUL bytes only", std::string(5000, '\0'), 0},
      {"one long line without a break", std::string(300000, 'x'), 0},
      {"coordinates -0 and 1e-400",
       DxfBuilder().Entity("LINE", {"8", "0", "10", "-0", "20", "1e-400"}).Eof().Text(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert({"--settings", kSmallSettings.string(), Write("d.dxf", c.bytes)});
    ExpectCleanEnd(result);
    if (c.status >= 0) {
      EXPECT_EQ(result.exitStatus, c.status) << result.err;
    }
  }
}

TEST_F(HostileInput, NumbersAtTheEdgesGiveExactRecords) {
  const auto result = Convert(
      {"--settings", "/nonexistent.ini",
       Write("d.dxf",
             DxfBuilder()
                 .Entity("LINE", {"8", "0", "10", "-0", "20", "1e-400", "11", ".5", "21", "5."})
                 .Eof()
                 .Text())});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Line 0 0 500 5000\r\n");
}

TEST_F(HostileInput, InvalidShiftJisInTextPassesThroughByteForByte) {
  const std::string text = "\x81\x20\xFF\x82";  // a lead byte without its trail, and worse
  const auto result =
      Convert({"--settings", kSmallSettings.string(),
               Write("d.dxf", DxfBuilder().Entity("TEXT", {"8", "0", "1", text}).Eof().Text())});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Text \"" + text + "\" 0 0 0 8\r\n");
}

TEST_F(HostileInput, AFiftyMegabyteLineStaysWithinBounds) {
  const std::string path = (temp_.path() / "long.dxf").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "0\nTEXT\n8\n0\n1\n";
    const std::string block(1 << 20, 'A');
    for (int i = 0; i < 50; ++i) out << block;
    out << "\n0\nEOF\n";
  }
  const auto result = Convert({"--settings", kSmallSettings.string(), path});
  EXPECT_EQ(result.exitStatus, 0);
  // Text "AAA…" 0 0 0 8, CR LF.
  ASSERT_EQ(result.out.size(), std::size_t{50 << 20} + 17);
  EXPECT_EQ(result.out.substr(0, 8), "Text \"AA");
  EXPECT_EQ(result.out.substr(result.out.size() - 11), "\" 0 0 0 8\r\n");
  // The line is held a few times at most (read, text head, record), never per byte read.
  EXPECT_LT(result.peakMemoryKb, 600 * 1024) << "peak " << result.peakMemoryKb << " KB";
}

TEST_F(HostileInput, TruncatedAtEveryByteTheRecordsAreAPrefix) {
  const std::string whole = testing::ReadFileBytes(kSmallDrawing);
  const std::string settings = testing::ReadFileBytes(kSmallSettings);
  // One reader throughout: under auto a cut can change which reader reads.
  const auto full = Convert({"--settings", kSmallSettings.string(), "--preset", "User2", "--reader",
                             "classic", kSmallDrawing.string()});
  ASSERT_EQ(full.exitStatus, 0);
  // Every length through the run's entry, in memory; a sample of them through the program.
  const Preset fields(kPresetFieldCount, "");
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const auto run = ConvertFromMemory(std::string_view(whole).substr(0, length),
                                       SelectedPreset{PresetKey::OrCAD, &fields});
    ASSERT_TRUE(run.outcome.succeeded || !run.outcome.reason.empty()) << length;
  }
  for (std::size_t length = 0; length <= whole.size(); length += 37) {
    SCOPED_TRACE("cut at byte " + std::to_string(length));
    const auto result = Convert({"--settings", kSmallSettings.string(), "--preset", "User2",
                                 "--reader", "classic", Write("cut.dxf", whole.substr(0, length))});
    ExpectCleanEnd(result);
    EXPECT_EQ(full.out.compare(0, result.out.size(), result.out), 0) << "records are a prefix";
  }
}

// Settings files that cannot be read at all are the command line's own tests.
TEST_F(HostileInput, HugeOrBrokenSettingsFilesAreReadWithoutAWarning) {
  const std::string dxf = Write("d.dxf", testing::ReadFileBytes(kSmallDrawing));
  std::string manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += "note " + std::to_string(i) + "\r\n";
  manyLines += testing::ReadFileBytes(kSmallSettings);
  std::string manyColons = "OrCAD";
  for (int i = 0; i < 10000; ++i) manyColons += ":";
  struct Case {
    const char* name;
    std::string settings;
  };
  const std::vector<Case> cases = {
      {"100 000 lines before the presets", Write("many.ini", manyLines)},
      {"10 000 colons", Write("colons.ini", manyColons)},
      {"invalid CP932", Write("bad.ini",
                              "OrCAD:\x81\x20:\xFF:::::::"
                              "\x83:1000\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert({"--settings", c.settings, dxf});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.find("warning: cannot read the settings file"), std::string::npos)
        << result.err;
    EXPECT_FALSE(result.out.empty());
  }
}

// A modern drawing (AC1015) with a layer table and a block, up to its entities.
DxfBuilder ModernDrawingHead() {
  DxfBuilder dxf;
  dxf.Header("AC1015")
      .LayerTable("0|LAYER|5|10|2|WIRE|62|3|6|DASHED")
      .Section("BLOCKS",
               "0|BLOCK|8|0|2|PART|10|0|20|0|0|LINE|8|0|10|0|20|0|11|1|21|1"
               "|0|ARC|8|0|10|0|20|0|40|1|50|0|51|90|0|ENDBLK")
      .BeginSection("ENTITIES");
  return dxf;
}

std::string ModernDrawing(const DxfBuilder& entities) {
  return (ModernDrawingHead() + entities).EndSection().Eof().Text();
}

// An insert of that block, polylines, text.
const DxfBuilder kModernEntities = DxfBuilder().Groups(
    "0|INSERT|5|20|100|AcDbEntity|8|WIRE|2|PART|10|5|20|5|50|30"
    "|0|LWPOLYLINE|5|21|8|WIRE|90|3|70|1|10|0|20|0|42|0.5|10|2|20|0|10|2|20|2"
    "|0|POLYLINE|8|WIRE|66|1|0|VERTEX|8|WIRE|10|1|20|1|0|VERTEX|8|WIRE|10|3|20|1|0|SEQEND"
    "|0|TEXT|5|22|8|WIRE|10|1|20|1|40|0.5|1|R1"
    "|0|MTEXT|8|WIRE|10|1|20|9|40|0.5|1|A\\PB");

TEST_F(HostileInput, ModernDrawingsTruncatedAtEveryByteGiveAPrefix) {
  const std::string whole = ModernDrawing(kModernEntities);
  const auto full = Convert({"--settings", kSmallSettings.string(), Write("whole.dxf", whole)});
  ASSERT_EQ(full.exitStatus, 0) << full.err;
  ASSERT_NE(full.out.find("Text \"B\""), std::string::npos) << full.out;
  const Preset fields(kPresetFieldCount, "");
  const auto fullInMemory = ConvertFromMemory(whole, SelectedPreset{PresetKey::OrCAD, &fields});
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE("cut at byte " + std::to_string(length));
    const auto run = ConvertFromMemory(std::string_view(whole).substr(0, length),
                                       SelectedPreset{PresetKey::OrCAD, &fields}, 16);
    if (!run.outcome.succeeded) {
      // Only a number cut short can fail, and only where it ends the file's last line.
      EXPECT_FALSE(run.outcome.reason.empty());
      continue;
    }
    EXPECT_EQ(fullInMemory.records.compare(0, run.records.size(), run.records), 0);
  }
  for (std::size_t length = 0; length <= whole.size(); length += 41) {
    SCOPED_TRACE("through the program, cut at byte " + std::to_string(length));
    ExpectCleanEnd(Convert({"--settings", kSmallSettings.string(), "--reader", "modern",
                            Write("cut.dxf", whole.substr(0, length))}));
  }
}

TEST_F(HostileInput, HostileModernDrawingsEndQuicklyWithinBounds) {
  DxfBuilder deep;  // B0 draws a line; each B(k) inserts B(k-1)
  deep.Groups("0|BLOCK|2|B0|0|LINE|8|0|11|1|0|ENDBLK");
  for (int k = 1; k <= 1000; ++k) {
    deep.Lines({"0", "BLOCK", "2", "B" + std::to_string(k), "0", "INSERT", "8", "0", "2",
                "B" + std::to_string(k - 1), "0", "ENDBLK"});
  }
  DxfBuilder bomb;  // each level repeats the one below 1000 times
  bomb.Groups("0|BLOCK|2|A0|0|LINE|8|0|11|1|0|ENDBLK");
  for (int k = 1; k <= 9; ++k) {
    bomb.Lines({"0", "BLOCK", "2", "A" + std::to_string(k), "0", "INSERT", "8", "0", "2",
                "A" + std::to_string(k - 1), "70", "1000", "71", "1000", "0", "ENDBLK"});
  }
  std::string junk;
  std::mt19937 random(5);
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>(random() % 256));
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* says;  // on standard error
  };
  const std::vector<Case> cases = {
      {"a block nested a thousand deep",
       DxfBuilder()
           .Header("AC1018")
           .Section("BLOCKS", deep)
           .Section("ENTITIES", "0|INSERT|8|0|2|B1000")
           .Eof()
           .Text(),
       0, "INSERT 1 (nested more than 16 deep)"},
      {"an expansion bomb",
       DxfBuilder()
           .Header("AC1018")
           .Section("BLOCKS", bomb)
           .Section("ENTITIES", "0|INSERT|8|0|2|A9")
           .Eof()
           .Text(),
       0, "INSERT 1 (would draw more than 10000000 primitives)"},
      {"a POLYLINE without SEQEND",
       ModernDrawing(DxfBuilder().Groups("0|POLYLINE|8|0|66|1|0|VERTEX|8|0|10|1|20|1")), 0,
       "POLYLINE 1 (without SEQEND)"},
      // The junk runs into the section's end.
      {"junk inside the ENTITIES section",
       ModernDrawingHead().Groups("0|LINE|8|0").Text() + junk +
           DxfBuilder().EndSection().Eof().Text(),
       -1, ""},
      {"a section that never ends",
       DxfBuilder().Header("AC1018").Groups("0|SECTION|2|ENTITIES|0|LINE|8|0|11|1").Text(), 0,
       "LINE 1 (the file ends inside it)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert({"--settings", kSmallSettings.string(), Write("h.dxf", c.bytes)});
    ExpectCleanEnd(result);
    if (c.status >= 0) {
      EXPECT_EQ(result.exitStatus, c.status) << result.err;
    }
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // Nothing of the bomb or the chain is held at once.
    EXPECT_LT(result.peakMemoryKb, 64 * 1024) << "peak " << result.peakMemoryKb << " KB";
  }

  // A million vertices in one LWPOLYLINE, written straight to the file: the child's peak
  // counts whatever this process held when it started the child.
  const std::string path = (temp_.path() / "vertices.dxf").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << ModernDrawingHead().Groups("0|LWPOLYLINE|8|0|70|1").Text();
    for (int i = 0; i < 1000000; ++i) out << "10\n" << i % 977 << "\n20\n1\n";
    out << DxfBuilder().EndSection().Eof().Text();
  }
  const auto result = Convert({"--settings", kSmallSettings.string(), path},
                              (temp_.path() / "vertices.out").string());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(result.err.find("records: Line 1000000, Arc 0"), std::string::npos) << result.err;
  // Holding the vertices (32 bytes each) would pass 24 MB; the sanitizers' quarantine keeps
  // what is freed for a while.
#if defined(__SANITIZE_ADDRESS__)
  constexpr long kMostKb = 96 * 1024;
#else
  constexpr long kMostKb = 24 * 1024;
#endif
  EXPECT_LT(result.peakMemoryKb, kMostKb) << "peak " << result.peakMemoryKb << " KB";
}

TEST_F(HostileInput, BinaryDrawingsAreRefusedInEveryMode) {
  std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
  binary += std::string("\0\x08\0SECTION\0\x02HEADER\0", 19);
  const std::string path = Write("binary.dxf", binary);
  for (const char* mode : {"classic", "modern", "auto"}) {
    SCOPED_TRACE(mode);
    const auto result = Convert({"--settings", kSmallSettings.string(), "--reader", mode, path});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(FirstLine(result.err), "ConvertErr");
    EXPECT_NE(result.err.find("binary DXF is not supported: save the drawing as ASCII DXF"),
              std::string::npos)
        << result.err;
  }
}

// A modern drawing's sections around the given ENTITIES (and BLOCKS, when not empty).
std::string ModernSections(const DxfBuilder& blocks, const DxfBuilder& entities) {
  DxfBuilder dxf;
  dxf.Header("AC1015");
  if (!blocks.empty()) dxf.Section("BLOCKS", blocks);
  return dxf.Section("ENTITIES", entities).Eof().Text();
}

DxfBuilder Block(const std::string& name, const DxfBuilder& entities) {
  return DxfBuilder()
      .Entity("BLOCK", {"5", "1F", "100", "AcDbEntity", "8", "0", "2", name, "10", "0", "20", "0"})
      .Append(entities)
      .Groups("0|ENDBLK");
}

DxfBuilder Insert(const std::string& name, int columns = 1, int rows = 1) {
  return DxfBuilder().Entity("INSERT", {"5",   "2A",
                                        "100", "AcDbBlockReference",
                                        "8",   "0",
                                        "2",   name,
                                        "10",  "0",
                                        "20",  "0",
                                        "70",  std::to_string(columns),
                                        "71",  std::to_string(rows),
                                        "44",  "1",
                                        "45",  "1"});
}

const DxfBuilder kLine = DxfBuilder().Groups("0|LINE|5|3B|100|AcDbLine|8|0|10|0|20|0|11|1|21|1");

TEST_F(HostileInput, ModernDrawingsThatAreBrokenOrExplodeEndCleanlyInEveryReaderMode) {
  const std::string small = testing::ReadFileBytes(kSmallModernDrawing);
  ASSERT_FALSE(small.empty());
  std::string junk;
  std::mt19937 random(7);
  for (int i = 0; i < 4000; ++i) junk.push_back(static_cast<char>(random() % 256));
  // Eight levels of 100 x 100 arrays: a few hundred bytes that would draw 10^16 lines.
  DxfBuilder bomb;
  for (int i = 0; i < 8; ++i)
    bomb += Block("B" + std::to_string(i), Insert("B" + std::to_string(i + 1), 100, 100));
  bomb += Block("B8", kLine);
  DxfBuilder deep;
  for (int i = 0; i < 1000; ++i)
    deep += Block("D" + std::to_string(i), Insert("D" + std::to_string(i + 1)) + kLine);
  const DxfBuilder selfInsert = Block("S", Insert("T") + kLine) + Block("T", Insert("S"));
  const DxfBuilder polyline =
      DxfBuilder().Groups("0|POLYLINE|8|0|66|1|70|1|0|VERTEX|8|0|10|1|20|1|0|VERTEX|8|0|10|2|20|2");
  const auto at = [&](const char* marker) { return small.find(marker); };
  struct Case {
    const char* name;
    std::string bytes;
    // The most lines stdout may hold: an expansion must be refused, not written.
    std::size_t mostRecords;
  };
  const std::vector<Case> cases = {
      {"junk inside the ENTITIES section",
       small.substr(0, at("0\nCIRCLE")) + junk + "\n" + small.substr(at("0\nCIRCLE")), 10000},
      {"junk inside the TABLES section",
       small.substr(0, at("0\nLAYER")) + junk + "\n" + small.substr(at("0\nLAYER")), 10000},
      {"junk inside a block",
       small.substr(0, at("0\nARC")) + junk + "\n" + small.substr(at("0\nARC")), 10000},
      {"an expansion bomb of nested MINSERT arrays", ModernSections(bomb, Insert("B0") + kLine),
       10},
      {"a block nested a thousand deep", ModernSections(deep, Insert("D0")), 100},
      {"a block that inserts itself through another", ModernSections(selfInsert, Insert("S")), 10},
      {"a POLYLINE without SEQEND, then a LINE", ModernSections({}, polyline + kLine), 10},
      {"a POLYLINE without SEQEND at the end", ModernSections({}, polyline), 10},
      {"a section that never ends", small.substr(0, at("0\nENDSEC\n0\nEOF")), 10000},
  };
  for (const auto& c : cases) {
    const std::string path = Write("m.dxf", c.bytes);
    for (const char* mode : kReaderModes) {
      SCOPED_TRACE(std::string(c.name) + ", --reader " + mode);
      const auto result = Convert({"--settings", kSmallSettings.string(), "--reader", mode, path});
      ExpectCleanEnd(result);
      EXPECT_LE(std::count(result.out.begin(), result.out.end(), '\n'), c.mostRecords);
      EXPECT_LT(result.peakMemoryKb, 200 * 1024) << "peak " << result.peakMemoryKb << " KB";
    }
  }
}

TEST_F(HostileInput, ModernRefusalsSayWhy) {
  DxfBuilder bomb;
  for (int i = 0; i < 8; ++i)
    bomb += Block("B" + std::to_string(i), Insert("B" + std::to_string(i + 1), 100, 100));
  bomb += Block("B8", kLine);
  DxfBuilder deep;
  for (int i = 0; i < 1000; ++i)
    deep += Block("D" + std::to_string(i), Insert("D" + std::to_string(i + 1)) + kLine);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // in the passed-over summary on stderr
    std::size_t records;
  };
  const std::vector<Case> cases = {
      {"expansion bomb", ModernSections(bomb, Insert("B0") + kLine), "10000000 primitives", 1},
      {"a thousand deep", ModernSections(deep, Insert("D0")), "nested more than 16 deep", 16},
      {"self-inserting", ModernSections(Block("S", Insert("S") + kLine), Insert("S")),
       "inserts itself", 1},
      {"no SEQEND",
       ModernSections({}, DxfBuilder().Groups("0|POLYLINE|8|0|66|1|0|VERTEX|10|1|20|1"
                                              "|0|VERTEX|10|2|20|2") +
                              kLine),
       "without SEQEND", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert(
        {"--settings", kSmallSettings.string(), "--reader", "modern", Write("m.dxf", c.bytes)});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n')),
              c.records)
        << result.out;
  }
}

TEST_F(HostileInput, AMillionVerticesInOneLwPolylineStreamWithinBoundedMemory) {
  const std::string path = (temp_.path() / "vertices.dxf").string();
  constexpr int kVertices = 1'000'000;
  {
    std::ofstream out(path, std::ios::binary);
    out << DxfBuilder()
               .Header("AC1015")
               .BeginSection("ENTITIES")
               .Entity("LWPOLYLINE", {"5", "2F", "100", "AcDbPolyline", "8", "0", "90",
                                      std::to_string(kVertices), "70", "0"})
               .Text();
    for (int i = 0; i < kVertices; ++i) out << "10\n" << i << "\n20\n" << (i % 7) << "\n";
    out << DxfBuilder().EndSection().Eof().Text();
  }
  // Without settings: scale 1000.
  const auto result = Convert({"--settings", "/nonexistent.ini", "--reader", "auto", path});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), kVertices - 1);
  // Layer 0 is not in a LAYER table: CONTINUOUS, a solid line.
  EXPECT_EQ(result.out.substr(0, result.out.find('\r')), "Line 0 0 1000 1000 8 1 0 0");
  // The vertices are drawn as they are read: far less than the file's 14 MB is held. The peak
  // a child reports includes this process's own (it starts as a copy of it), so it is measured
  // against a run that reads nothing.
  const auto baseline = Convert({"--settings", "/nonexistent.ini", Write("e.dxf", "")});
  EXPECT_LT(result.peakMemoryKb, baseline.peakMemoryKb + 8 * 1024)
      << "peak " << result.peakMemoryKb << " KB, without a drawing " << baseline.peakMemoryKb;
}

TEST_F(HostileInput, AModernDrawingTruncatedAtEveryByteEndsCleanly) {
  const std::string whole = testing::ReadFileBytes(kSmallModernDrawing);
  const Preset fields(kPresetFieldCount, "");
  const SelectedPreset preset{PresetKey::OrCAD, &fields};
  // Every length through the run, in both modes that read it as modern; a sample through the
  // program.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    for (const ReaderMode mode : {ReaderMode::Modern, ReaderMode::Auto}) {
      const auto run =
          ConvertFromMemory(std::string_view(whole).substr(0, length), preset, 64, mode);
      ASSERT_TRUE(run.outcome.succeeded || !run.outcome.reason.empty()) << length;
    }
  }
  for (std::size_t length = 0; length <= whole.size(); length += 53) {
    const std::string path = Write("cut.dxf", whole.substr(0, length));
    for (const char* mode : {"modern", "auto"}) {
      SCOPED_TRACE("cut at byte " + std::to_string(length) + ", --reader " + mode);
      ExpectCleanEnd(Convert({"--settings", kSmallSettings.string(), "--reader", mode, path}));
    }
  }
}

}  // namespace
}  // namespace plenvo
