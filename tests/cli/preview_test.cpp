// --svg through the real program: the picture beside unchanged records, read with an XML
// parser, rendered by a real SVG renderer, and written with bounded memory.

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/run_process.h"
#include "support/dxf_builder.h"
#include "support/temp_directory.h"
#include "support/xml_document.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::ParseXml;
using testing::RunProcess;

// Every run below passes these same example settings and sample drawing, so the records written
// with and without --svg can be compared byte for byte.
const std::string kSettings = (fs::path(PLENVO_EXAMPLES_DIR) / "plenvo.ini").string();
const std::string kSample = (fs::path(PLENVO_EXAMPLES_DIR) / "sample.dxf").string();

// Counts newline characters, so a last record without a trailing newline would not be counted; the
// tests take this as the number of records written, one per line.
std::size_t CountLines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The elements drawn for records: the children of the picture's one group.
std::size_t DrawnCount(const testing::XmlElement& svg) {
  // Gives 0 when there is no group or more than one, so a picture with an unexpected layout fails
  // the count comparison instead of counting the wrong group.
  const auto groups = svg.Descendants("g");
  return groups.size() == 1 ? groups[0]->children.size() : 0;
}

// Gives a marker string instead of failing when there are zero or several desc elements, so the
// equality check below reports a readable value.
std::string Description(const testing::XmlElement& svg) {
  const auto desc = svg.Descendants("desc");
  return desc.size() == 1 ? desc[0]->text : "<no single desc>";
}

// Each test gets its own temporary directory; Write stores bytes there in binary mode and returns
// the path as a string, ready to pass as a program argument.
class Preview : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  testing::TempDirectory dir_{"plenvo-preview-cli"};
};

// Runs the converter twice on the sample, once plain and once with --svg, to show that the preview
// option changes neither standard output nor standard error.
TEST_F(Preview, PictureOfOneDrawingLeavesItsRecordsAsTheyWere) {
  const auto plain = RunProcess(PLENVO_CONVERT_EXE, {"--settings", kSettings, kSample});
  const fs::path svg = dir_.path() / "sample.svg";
  const auto pictured =
      RunProcess(PLENVO_CONVERT_EXE, {"--settings", kSettings, "--svg", svg.string(), kSample});
  ASSERT_EQ(pictured.exitStatus, 0) << pictured.err;
  EXPECT_EQ(pictured.out, plain.out);
  EXPECT_EQ(pictured.err, plain.err);

  const auto parse = ParseXml(testing::ReadFileBytes(svg));
  ASSERT_TRUE(parse.ok) << parse.error;
  // Each record line of the plain run must have exactly one drawn child in the picture's group.
  EXPECT_EQ(DrawnCount(parse.root), CountLines(plain.out));
  EXPECT_EQ(parse.root.Descendants("title").at(0)->text, "sample.dxf");
  EXPECT_EQ(Description(parse.root),
            "Records: 11 Line, 3 Arc (2 full circles), 3 Text. Entities passed over: 0.");
  // After a successful run, no sample.svg.part file may be left beside the picture.
  EXPECT_FALSE(fs::exists(dir_.path() / "sample.svg.part"));
}

// One batch with four inputs: the sample, a drawing whose first LINE carries a handle (group 5),
// one whose second LINE has a non-numeric group 10, and a path that does not exist.
TEST_F(Preview, BatchPicturesStandBesideTheirRecords) {
  using testing::DxfBuilder;
  const std::string handles = Write("handles.dxf", DxfBuilder()
                                                       .Groups("0|LINE|5|1A|8|0|10|1|20|1|11|2|21|2"
                                                               "|0|LINE|8|0|10|1|20|1|11|2|21|2")
                                                       .Eof()
                                                       .Text());
  const std::string broken =
      Write("broken.dxf",
            DxfBuilder().Groups("0|LINE|8|0|10|1|20|2|11|3|21|4|0|LINE|8|0|10|abc").Eof().Text());
  const std::string missing = (dir_.path() / "missing.dxf").string();
  const fs::path out = dir_.path() / "out";
  const auto result =
      RunProcess(PLENVO_CONVERT_EXE, {"--settings", kSettings, "--output-dir", out.string(),
                                      "--svg", kSample, handles, broken, missing});
  // The batch ends with status 1, yet the three readable inputs still get records and pictures, as
  // checked below.
  EXPECT_EQ(result.exitStatus, 1);
  struct Case {
    std::string name;
    std::string desc;
  };
  // For broken, the description adds the failure and says that only earlier records are drawn, so
  // its one drawn element matches the one line in broken.qvd.
  const std::vector<Case> cases = {
      {"sample", "Records: 11 Line, 3 Arc (2 full circles), 3 Text. Entities passed over: 0."},
      // Auto gives the LINE with a handle to the modern reader: both are drawn.
      {"handles", "Records: 2 Line, 0 Arc (0 full circles), 0 Text. Entities passed over: 0."},
      {"broken",
       "Records: 1 Line, 0 Arc (0 full circles), 0 Text. Entities passed over: 0. The "
       "conversion failed (value \"abc\" of group 10 is not a number); the picture shows the "
       "records written before the failure."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Records and picture share the input's stem in the output directory, e.g. out/handles.qvd
    // beside out/handles.svg.
    const std::string records = testing::ReadFileBytes(out / (c.name + ".qvd"));
    const auto parse = ParseXml(testing::ReadFileBytes(out / (c.name + ".svg")));
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_EQ(DrawnCount(parse.root), CountLines(records));
    EXPECT_EQ(Description(parse.root), c.desc);
  }
  // A drawing that could not be opened wrote neither records nor a picture.
  EXPECT_FALSE(fs::exists(out / "missing.qvd"));
  EXPECT_FALSE(fs::exists(out / "missing.svg"));
}

// Two failures are checked: a preview path under directories that do not exist, and a preview path
// that names an input file.
TEST_F(Preview, APictureThatCannotBeWrittenFailsButKeepsTheRecords) {
  const auto plain = RunProcess(PLENVO_CONVERT_EXE, {"--settings", kSettings, kSample});
  const std::string svg = (dir_.path() / "no" / "such" / "dir" / "p.svg").string();
  const auto result =
      RunProcess(PLENVO_CONVERT_EXE, {"--settings", kSettings, "--svg", svg, kSample});
  // The records still reach standard output unchanged, but the run exits with 1 and the message
  // gives the preview path with the system error text.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err,
            "plenvo-convert: cannot write the preview " + svg + ": No such file or directory\n");

  // Naming the sample both as the --svg target and as the input gives status 2, distinct from the
  // 1 of a failed write.
  const auto overInput =
      RunProcess(PLENVO_CONVERT_EXE, {"--settings", kSettings, "--svg", kSample, kSample});
  EXPECT_EQ(overInput.exitStatus, 2);
  EXPECT_NE(overInput.err.find("--svg " + kSample + " is one of the input files"),
            std::string::npos)
      << overInput.err;
}

// Skipped when PLENVO_RSVG_CONVERT is empty; otherwise the rendered PNG must be mostly white with
// some blue and some red pixels.
TEST_F(Preview, RendersToAPictureThatIsNotBlank) {
  if (std::string(PLENVO_RSVG_CONVERT).empty()) {
    GTEST_SKIP() << "rsvg-convert is not installed (Debian: librsvg2-bin)";
  }
  const fs::path svg = dir_.path() / "sample.svg";
  const fs::path png = dir_.path() / "sample.png";
  // Records go to s.qvd, so only the picture is of interest in this run.
  ASSERT_EQ(RunProcess(PLENVO_CONVERT_EXE,
                       {"--settings", kSettings, "--output", (dir_.path() / "s.qvd").string(),
                        "--svg", svg.string(), kSample})
                .exitStatus,
            0);
  const auto render = RunProcess(PLENVO_RSVG_CONVERT, {"-o", png.string(), svg.string()});
  ASSERT_EQ(render.exitStatus, 0) << render.err;

  // With libpng's simplified API, begin_read fills width, height and format from the header;
  // setting RGB before finish_read makes each pixel three bytes, which the loop below relies on.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, png.c_str()), 0) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
  EXPECT_EQ(image.width, 1000u);
  // White paper, pen strokes in blue and texts in red.
  std::size_t white = 0, bluish = 0, reddish = 0;
  // Walks pixel triples, and i + 2 < size keeps the last read in range; bluish means blue exceeds
  // red by more than 40, e.g. (0, 0, 255), and reddish is the reverse.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
    if (r > 240 && g > 240 && b > 240) ++white;
    if (b > r + 40) ++bluish;
    if (r > b + 40) ++reddish;
  }
  // total is the pixel count; with width 1000 and height h, total / 1000 equals h, so each colour
  // needs more pixels than one column holds.
  const std::size_t total = pixels.size() / 3;
  EXPECT_GT(white, total / 2) << "the paper is white";
  EXPECT_GT(bluish, total / 1000) << "lines and arcs are drawn";
  EXPECT_GT(reddish, total / 1000) << "texts are drawn";
}

// Compares the peak resident memory of runs with and without --svg on a generated drawing of
// 400000 LINE entities.
TEST_F(Preview, MemoryStaysBoundedWhateverTheDrawingsSize) {
  // About 24 MB of LINE entities; the picture must not hold them.
  const fs::path drawing = dir_.path() / "big.dxf";
  {
    std::ofstream out(drawing, std::ios::binary);
    // Each LINE runs from (i mod 1000, i div 1000) to (i mod 1000 + 1.5, i div 1000 + 0.25); for i
    // = 1234 that is (234, 1) to (235.5, 1.25).
    for (int i = 0; i < 400000; ++i) {
      out << "0\nLINE\n8\n0\n10\n"
          << i % 1000 << "\n20\n"
          << i / 1000 << "\n11\n"
          << i % 1000 + 1 << ".5\n21\n"
          << i / 1000 << ".25\n";
    }
    // The EOF group ends the drawing after the last LINE.
    out << "0\nEOF\n";
  }
  // Both runs write the same records file, so the only difference between them is the picture.
  const std::string records = (dir_.path() / "big.qvd").string();
  const auto plain = RunProcess(PLENVO_CONVERT_EXE,
                                {"--settings", kSettings, "--output", records, drawing.string()});
  const fs::path svg = dir_.path() / "big.svg";
  const auto pictured = RunProcess(
      PLENVO_CONVERT_EXE,
      {"--settings", kSettings, "--output", records, "--svg", svg.string(), drawing.string()});
  ASSERT_EQ(pictured.exitStatus, 0) << pictured.err;
  // The picture must exceed 20 MiB (20 << 20 bytes), so a preview that held few entities could not
  // pass the memory check by being small.
  ASSERT_GT(fs::file_size(svg), 20u << 20);
  // Peak sizes are in kilobytes, so drawing the picture may add at most 8 MiB over the plain run's
  // peak.
  EXPECT_LT(pictured.peakMemoryKb, plain.peakMemoryKb + 8 * 1024)
      << "with the picture " << pictured.peakMemoryKb << " KB, without " << plain.peakMemoryKb
      << " KB";
}

}  // namespace
}  // namespace plenvo
