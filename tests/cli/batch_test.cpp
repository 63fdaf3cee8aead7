// Several drawings in one command: the same bytes and messages as single runs, in input order
// whatever the parallelism, and usage errors found before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/run_process.h"
#include "support/dxf_builder.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::RunProcess;

const fs::path kGoldens = fs::path(PLENVO_TEST_DATA_DIR) / "goldens";
const std::string kSettings = (fs::path(PLENVO_EXAMPLES_DIR) / "plenvo.ini").string();

// A LINE and a CIRCLE; the records of the OrCAD preset of examples/plenvo.ini.
const std::string kDrawing =
    testing::DxfBuilder()
        .Groups("0|LINE|8|0|10|1|20|2|11|3|21|4|0|CIRCLE|8|0|10|1|20|1|40|0.25")
        .Eof()
        .Text();
// Its second LINE's x, on line 18, is not a number.
const std::string kBroken =
    testing::DxfBuilder().Groups("0|LINE|8|0|10|1|20|2|11|3|21|4|0|LINE|8|0|10|abc").Eof().Text();

ProcessResult Convert(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--settings", kSettings});
  return RunProcess(PLENVO_CONVERT_EXE, arguments);
}

// Replaces every occurrence of from with to, resuming the search just past the inserted text so a
// replacement that itself contains from is not matched again; e.g. "p: w\np: v" with "p: " to "p:
// d: " gives "p: d: w\np: d: v".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class Batch : public ::testing::Test {
 protected:
  // Creates any missing parent directories, writes the bytes in binary mode so nothing is
  // translated, and returns the full path for use as a command-line argument.
  std::string Write(const fs::path& relative, const std::string& bytes) {
    const fs::path path = dir_.path() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Returns the sorted file names in a directory, or an empty list when the directory does not
  // exist, so a test can check that nothing was created.
  std::vector<std::string> Listing(const fs::path& directory) {
    std::vector<std::string> names;
    if (!fs::exists(directory)) return names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Each test gets its own scratch directory, so outputs and inputs of different tests never meet.
  testing::TempDirectory dir_{"plenvo-batch"};
};

// The expectation is built from one single-drawing run per golden, then compared with one batch of
// all of them.
TEST_F(Batch, EachDrawingGetsTheBytesAndMessagesOfASingleRun) {
  // Every golden drawing, converting or failing, with one settings file and preset.
  std::vector<std::string> drawings;
  std::string expectedMessages;
  std::vector<std::string> expectedRecords;
  int failures = 0;
  for (const auto& entry : fs::directory_iterator(kGoldens)) {
    if (entry.path().extension() == ".dxf") drawings.push_back(entry.path().string());
  }
  // Sorting fixes the input order, and the batch's messages are expected in that same order.
  std::sort(drawings.begin(), drawings.end());
  // Guards against an empty or wrong goldens directory, which would make the comparisons below
  // vacuous.
  ASSERT_GT(drawings.size(), 50u);
  for (const auto& drawing : drawings) {
    const auto single = Convert({drawing});
    // A single run's standard output is its records; for a failing drawing these are the records
    // produced before the failure.
    expectedRecords.push_back(single.out);
    failures += single.exitStatus == 0 ? 0 : 1;
    // In a batch each message names its drawing.
    std::string named = single.err;
    // Only lines with these prefixes gain the drawing's path, so "plenvo-convert: warning: x"
    // becomes "plenvo-convert: warning: <drawing>: x"; all other lines are kept unchanged.
    for (const std::string kind : {"warning", "note", "records", "passed over"}) {
      const std::string prefix = "plenvo-convert: " + kind + ": ";
      named = Replace(named, prefix, prefix + drawing + ": ");
    }
    expectedMessages += named;
  }
  ASSERT_GT(failures, 0) << "the goldens should hold failing drawings too";

  // The same expectations must hold with one job and with four, showing that output order does not
  // depend on parallelism.
  for (const std::string jobs : {"1", "4"}) {
    SCOPED_TRACE("-j " + jobs);
    const fs::path out = dir_.path() / ("out" + jobs);
    std::vector<std::string> arguments = {"--output-dir", out.string(), "-j", jobs};
    arguments.insert(arguments.end(), drawings.begin(), drawings.end());
    const auto batch = Convert(arguments);
    // Status 1 follows from the failing drawings checked above: any failure in the batch makes the
    // whole run fail.
    EXPECT_EQ(batch.exitStatus, 1);
    // In a batch the records go to files in the output directory, not to standard output.
    EXPECT_EQ(batch.out, "");
    const std::string summaryStart = "plenvo-convert: " + std::to_string(drawings.size()) +
                                     " drawings: " + std::to_string(drawings.size() - failures) +
                                     " converted, " + std::to_string(failures) + " failed; ";
    // ASSERT stops here on a mismatch; the summary is checked only up to "failed; ", because the
    // record and entity totals that follow vary with the goldens.
    ASSERT_EQ(batch.err.substr(0, expectedMessages.size()), expectedMessages);
    EXPECT_EQ(batch.err.substr(expectedMessages.size(), summaryStart.size()), summaryStart);
    for (std::size_t i = 0; i < drawings.size(); ++i) {
      SCOPED_TRACE(drawings[i]);
      // Each output file is the input's file name with its extension replaced by .qvd, placed
      // directly in the output directory.
      const fs::path qvd = out / fs::path(drawings[i]).filename().replace_extension(".qvd");
      EXPECT_EQ(testing::ReadFileBytes(qvd), expectedRecords[i]);
    }
  }
}

TEST_F(Batch, FailuresLeaveTheirRecordsAndTheOthersGoOn) {
  const std::string good = Write("in/good.dxf", kDrawing);
  const std::string bad = Write("in/bad.dxf", kBroken);
  const std::string last = Write("in/last.dxf", kDrawing);
  // Neither this directory nor its parent exists yet.
  const fs::path out = dir_.path() / "new" / "out";  // created, with its parent
  const auto result = Convert({"--output-dir", out.string(), "-j", "3", good, bad, last});
  EXPECT_EQ(result.exitStatus, 1);
  // The summary counts 5 records: 2 each for good and last, plus the 1 LINE that bad produced
  // before its error.
  EXPECT_EQ(result.err, "ConvertErr\n" + bad +
                            ":18: value \"abc\" of group 10 is not a number\n"
                            "plenvo-convert: 3 drawings: 2 converted, 1 failed; 5 records "
                            "written; 0 entities passed over\n");
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"bad.qvd", "good.qvd", "last.qvd"}));
  EXPECT_EQ(testing::ReadFileBytes(out / "bad.qvd"), "Line 1000 2000 3000 4000 8 0 0 0\r\n");
  EXPECT_EQ(testing::ReadFileBytes(out / "last.qvd"), testing::ReadFileBytes(out / "good.qvd"));

  // A second run into the now-existing directory; 4 records are 2 drawings with 2 records each.
  const auto allGood = Convert({"--output-dir", out.string(), good, last});
  EXPECT_EQ(allGood.exitStatus, 0);
  EXPECT_EQ(allGood.err,
            "plenvo-convert: 2 drawings: 2 converted, 0 failed; 4 records written; 0 entities "
            "passed over\n");
}

// Extensions are matched without regard to case; notes.txt and d.dxf.bak are skipped, and
// sub/deep.dxf is picked up only with --recursive.
TEST_F(Batch, ADirectoryStandsForItsDxfFiles) {
  Write("in/a.dxf", kDrawing);
  Write("in/B.DXF", kDrawing);
  Write("in/c.Dxf", kDrawing);
  Write("in/notes.txt", "not a drawing");
  Write("in/d.dxf.bak", kDrawing);
  Write("in/sub/deep.dxf", kDrawing);
  Write("empty/readme.txt", "");
  const fs::path in = dir_.path() / "in";

  const auto flat = Convert({"--output-dir", (dir_.path() / "flat").string(), in.string()});
  EXPECT_EQ(flat.exitStatus, 0) << flat.err;
  // Byte order puts the upper-case "B.qvd" before "a.qvd".
  EXPECT_EQ(Listing(dir_.path() / "flat"), (std::vector<std::string>{"B.qvd", "a.qvd", "c.qvd"}));

  const auto deep = Convert({"--output-dir", (dir_.path() / "deep").string(), "--recursive",
                             in.string(), (dir_.path() / "empty").string()});
  EXPECT_EQ(deep.exitStatus, 0) << deep.err;
  EXPECT_EQ(Listing(dir_.path() / "deep"),
            (std::vector<std::string>{"B.qvd", "a.qvd", "c.qvd", "deep.qvd"}));
  // A directory without drawings only produces a warning; the run still exits with status 0.
  EXPECT_NE(deep.err.find("warning: " + (dir_.path() / "empty").string() + " holds no .dxf"),
            std::string::npos)
      << deep.err;
}

TEST_F(Batch, UsageErrorsComeBeforeAnythingIsWritten) {
  const std::string a = Write("one/a.dxf", kDrawing);
  const std::string otherA = Write("two/a.dxf", kDrawing);
  const std::string b = Write("one/b.dxf", kDrawing);
  const fs::path out = dir_.path() / "out";
  // A drawing whose records would overwrite it: out/x.qvd is itself an input.
  const std::string x = Write("out/x.qvd", kDrawing);
  const std::string empty = (dir_.path() / "empty").string();
  fs::create_directories(empty);
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string reason;
  };
  // An empty reason is always found by find, so those cases check only the exit status, the usage
  // line and that nothing was written.
  const std::vector<Case> cases = {
      {"several drawings without a directory", {a, b}, "need --output-dir"},
      {"the same name twice", {"--output-dir", out.string(), a, b, otherA}, "would both be"},
      {"a drawing given twice", {"--output-dir", out.string(), a, a}, "would both be"},
      {"an output that is an input", {"--output-dir", out.string(), a, x}, "is one of the input"},
      {"a drawing as the output directory", {"--output-dir", a, a, b}, "is one of the input"},
      {"--output beside --output-dir", {"--output-dir", out.string(), "--output", "f", a}, ""},
      {"no jobs", {"--output-dir", out.string(), "-j", "0", a}, "-j needs"},
      {"jobs not a number", {"--output-dir", out.string(), "--jobs=many", a}, "-j needs"},
      {"a picture file in a batch", {"--output-dir", out.string(), "--svg=p.svg", a}, "--svg"},
      {"a picture file after --svg", {"--output-dir", out.string(), "--svg", "p.svg", a}, ""},
      {"--recursive alone", {"--recursive", a}, "needs --output-dir"},
      {"nothing to convert", {"--output-dir", out.string(), empty}, "no DXF file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Convert(c.arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("usage: plenvo-convert"), std::string::npos) << result.err;
    // Checked after every case: the output directory still holds only x.qvd, and neither x nor a
    // has been overwritten.
    EXPECT_EQ(Listing(out), std::vector<std::string>{"x.qvd"});
    EXPECT_EQ(testing::ReadFileBytes(x), kDrawing);
    EXPECT_EQ(testing::ReadFileBytes(a), kDrawing);
  }
}

TEST_F(Batch, ProgressLineOnlyOnATerminal) {
  std::vector<std::string> arguments = {
      "--settings", kSettings, "--output-dir", (dir_.path() / "out").string(), "-j", "2"};
  for (int i = 0; i < 6; ++i) {
    arguments.push_back(Write("in/d" + std::to_string(i) + ".dxf", kDrawing));
  }
  // RunProcess does not run the program on a terminal, so no carriage returns and no "n/m
  // drawings, " progress text may appear.
  const auto file = RunProcess(PLENVO_CONVERT_EXE, arguments);
  EXPECT_EQ(file.exitStatus, 0);
  EXPECT_EQ(file.err.find('\r'), std::string::npos) << file.err;
  EXPECT_EQ(file.err.find("drawings, "), std::string::npos) << file.err;

  const auto terminal = testing::RunProcessOnTerminal(PLENVO_CONVERT_EXE, arguments);
  EXPECT_EQ(terminal.exitStatus, 0);
  // Drawn in place with a carriage return, then cleared for the summary, which stands alone.
  EXPECT_NE(terminal.err.find("\rplenvo-convert: 6/6 drawings, 12 records, 0:0"), std::string::npos)
      << terminal.err;
  const std::string summary =
      "\rplenvo-convert: 6 drawings: 6 converted, 0 failed; 12 records written; 0 entities "
      "passed over\r\n";
  // Guards the substr below against an output shorter than the summary.
  ASSERT_GE(terminal.err.size(), summary.size());
  // The summary must be the very end of the output, after a carriage return that overwrites the
  // last progress line.
  EXPECT_EQ(terminal.err.substr(terminal.err.size() - summary.size()), summary);
}

}  // namespace
}  // namespace plenvo
