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
#include "support/memory_conversion.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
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
      {"coordinates -0 and 1e-400", "0\nLINE\n8\n0\n10\n-0\n20\n1e-400\n0\nEOF\n", 0},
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
  const auto result =
      Convert({"--settings", "/nonexistent.ini",
               Write("d.dxf", "0\nLINE\n8\n0\n10\n-0\n20\n1e-400\n11\n.5\n21\n5.\n0\nEOF\n")});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Line 0 0 500 5000\r\n");
}

TEST_F(HostileInput, InvalidShiftJisInTextPassesThroughByteForByte) {
  const std::string text = "\x81\x20\xFF\x82";  // a lead byte without its trail, and worse
  const auto result = Convert({"--settings", kSmallSettings.string(),
                               Write("d.dxf", "0\nTEXT\n8\n0\n1\n" + text + "\n0\nEOF\n")});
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

// A modern drawing (AC1015) with a layer table, a block with an insert, polylines, text.
std::string ModernDrawing(const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n5\n10\n2\nWIRE\n62\n3\n"
         "6\nDASHED\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nPART\n10\n0\n20\n0\n"
         "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
         "0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\n0\n51\n90\n0\nENDBLK\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n" +
         entities + "0\nENDSEC\n0\nEOF\n";
}

const std::string kModernEntities =
    "0\nINSERT\n5\n20\n100\nAcDbEntity\n8\nWIRE\n2\nPART\n10\n5\n20\n5\n50\n30\n"
    "0\nLWPOLYLINE\n5\n21\n8\nWIRE\n90\n3\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n2\n20\n0\n"
    "10\n2\n20\n2\n"
    "0\nPOLYLINE\n8\nWIRE\n66\n1\n0\nVERTEX\n8\nWIRE\n10\n1\n20\n1\n0\nVERTEX\n8\nWIRE\n"
    "10\n3\n20\n1\n0\nSEQEND\n"
    "0\nTEXT\n5\n22\n8\nWIRE\n10\n1\n20\n1\n40\n0.5\n1\nR1\n"
    "0\nMTEXT\n8\nWIRE\n10\n1\n20\n9\n40\n0.5\n1\nA\\PB\n";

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
  std::string deep;  // B0 draws a line; each B(k) inserts B(k-1)
  deep += "0\nBLOCK\n2\nB0\n0\nLINE\n8\n0\n11\n1\n0\nENDBLK\n";
  for (int k = 1; k <= 1000; ++k) {
    deep += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n0\nINSERT\n8\n0\n2\nB" +
            std::to_string(k - 1) + "\n0\nENDBLK\n";
  }
  std::string bomb;  // each level repeats the one below 1000 times
  bomb += "0\nBLOCK\n2\nA0\n0\nLINE\n8\n0\n11\n1\n0\nENDBLK\n";
  for (int k = 1; k <= 9; ++k) {
    bomb += "0\nBLOCK\n2\nA" + std::to_string(k) + "\n0\nINSERT\n8\n0\n2\nA" +
            std::to_string(k - 1) + "\n70\n1000\n71\n1000\n0\nENDBLK\n";
  }
  std::string junk;
  std::mt19937 random(5);
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>(random() % 256));
  const std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n";
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* says;  // on standard error
  };
  const std::vector<Case> cases = {
      {"a block nested a thousand deep",
       header + "0\nSECTION\n2\nBLOCKS\n" + deep + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
           "0\nINSERT\n8\n0\n2\nB1000\n0\nENDSEC\n0\nEOF\n",
       0, "INSERT 1 (nested more than 16 deep)"},
      {"an expansion bomb",
       header + "0\nSECTION\n2\nBLOCKS\n" + bomb + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
           "0\nINSERT\n8\n0\n2\nA9\n0\nENDSEC\n0\nEOF\n",
       0, "INSERT 1 (would draw more than 10000000 primitives)"},
      {"a POLYLINE without SEQEND",
       ModernDrawing("0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n"), 0,
       "POLYLINE 1 (without SEQEND)"},
      {"junk inside the ENTITIES section", ModernDrawing("0\nLINE\n8\n0\n" + junk), -1, ""},
      {"a section that never ends", header + "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n11\n1\n", 0,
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
    const std::string whole = ModernDrawing("@");
    std::ofstream out(path, std::ios::binary);
    out << whole.substr(0, whole.find('@')) << "0\nLWPOLYLINE\n8\n0\n70\n1\n";
    for (int i = 0; i < 1000000; ++i) out << "10\n" << i % 977 << "\n20\n1\n";
    out << whole.substr(whole.find('@') + 1);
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
std::string ModernSections(const std::string& blocks, const std::string& entities) {
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
  if (!blocks.empty()) text += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
  return text + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string Block(const std::string& name, const std::string& entities) {
  return "0\nBLOCK\n5\n1F\n100\nAcDbEntity\n8\n0\n2\n" + name + "\n10\n0\n20\n0\n" + entities +
         "0\nENDBLK\n";
}

std::string Insert(const std::string& name, int columns = 1, int rows = 1) {
  return "0\nINSERT\n5\n2A\n100\nAcDbBlockReference\n8\n0\n2\n" + name + "\n10\n0\n20\n0\n70\n" +
         std::to_string(columns) + "\n71\n" + std::to_string(rows) + "\n44\n1\n45\n1\n";
}

const std::string kLine = "0\nLINE\n5\n3B\n100\nAcDbLine\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";

TEST_F(HostileInput, ModernDrawingsThatAreBrokenOrExplodeEndCleanlyInEveryReaderMode) {
  const std::string small = testing::ReadFileBytes(kSmallModernDrawing);
  ASSERT_FALSE(small.empty());
  std::string junk;
  std::mt19937 random(7);
  for (int i = 0; i < 4000; ++i) junk.push_back(static_cast<char>(random() % 256));
  // Eight levels of 100 x 100 arrays: a few hundred bytes that would draw 10^16 lines.
  std::string bomb;
  for (int i = 0; i < 8; ++i)
    bomb += Block("B" + std::to_string(i), Insert("B" + std::to_string(i + 1), 100, 100));
  bomb += Block("B8", kLine);
  std::string deep;
  for (int i = 0; i < 1000; ++i)
    deep += Block("D" + std::to_string(i), Insert("D" + std::to_string(i + 1)) + kLine);
  const std::string selfInsert = Block("S", Insert("T") + kLine) + Block("T", Insert("S"));
  const std::string polyline =
      "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nVERTEX\n8\n0\n10\n2\n20\n"
      "2\n";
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
      {"a POLYLINE without SEQEND, then a LINE", ModernSections("", polyline + kLine), 10},
      {"a POLYLINE without SEQEND at the end", ModernSections("", polyline), 10},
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
  std::string bomb;
  for (int i = 0; i < 8; ++i)
    bomb += Block("B" + std::to_string(i), Insert("B" + std::to_string(i + 1), 100, 100));
  bomb += Block("B8", kLine);
  std::string deep;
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
       ModernSections(
           "",
           "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n2\n20\n2\n" + kLine),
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
    out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
        << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n5\n2F\n100\nAcDbPolyline\n8\n0\n90\n"
        << kVertices << "\n70\n0\n";
    for (int i = 0; i < kVertices; ++i) out << "10\n" << i << "\n20\n" << (i % 7) << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
  }
  // Without settings: scale 1000.
  const auto result = Convert({"--settings", "/nonexistent.ini", "--reader", "auto", path});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), kVertices - 1);
  EXPECT_EQ(result.out.substr(0, result.out.find('\r')), "Line 0 0 1000 1000");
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
