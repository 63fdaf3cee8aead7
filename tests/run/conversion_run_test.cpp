// The run's frame: the order in which it uses the window's services, its two failure paths and
// the record file's lifecycle, with a recording environment in place of the window.

#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "text/failure.h"
#include "text/line_reader.h"
#include "text/record_file.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;

// OrCAD preset: no pens at all, scale 1000.
const Preset kPlainPreset(kPresetFieldCount, "");

// Stands in for the window: every service and feedback call appends a short string to calls, so a
// test can compare the exact order of a run's calls. Drawings are served from the drawings map and
// the record file is really written inside the test's temporary directory.
class RecordingEnvironment : public RunEnvironment, public WindowFeedback {
 public:
  explicit RecordingEnvironment(fs::path programDirectory)
      : programDirectory_(std::move(programDirectory)) {}

  // Returning itself puts the pointer, progress and message calls in the same calls list as the
  // environment's own calls, interleaved in the order the run makes them.
  WindowFeedback& Feedback() override { return *this; }

  void ClearClipboard() override { calls.push_back("clear clipboard"); }
  void SetMousePointer(MousePointer pointer) override {
    calls.push_back("pointer " + std::to_string(static_cast<int>(pointer)));
  }
  void SetProgressMin(float value) override { calls.push_back("min " + Number(value)); }
  void SetProgressMax(float value) override { calls.push_back("max " + Number(value)); }
  void SetProgressValue(float value) override { calls.push_back("value " + Number(value)); }
  void ShowMessage(const std::string& text, MessageKind) override {
    calls.push_back("message " + text);
  }

  // Upper-cases ASCII letters only, so a run on "/drawings" and "a.dxf" looks up
  // "/DRAWINGS/A.DXF"; that is why every key the tests put in drawings is written in upper case,
  // and why a lower-case key would never be found.
  PathString CanonicalPath(const PathString& path) override {
    PathString upper = path;
    for (auto& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return upper;
  }
  std::unique_ptr<LineReader> OpenDrawing(const PathString& path) override {
    calls.push_back("open drawing " + path);
    const auto found = drawings.find(path);
    // An unknown path throws the same failure a missing file gives, with ENOENT; the "missing
    // drawing" case expects "No such file or directory" from it.
    if (found == drawings.end()) throw FileOperationFailure(FailureSubject::Drawing, ENOENT);
    // Each open builds a new reader from the stored text, so a second pass over the same drawing
    // starts again at its first line.
    return std::make_unique<LineReader>(MemoryBytes(found->second));
  }
  // Because this is the temporary directory, the run's record file lands at
  // programDir_/TmpFile.qvd, which the tests check by path and by existence.
  PathString ProgramDirectory() override { return programDirectory_.native(); }
  // The path is kept so the success test can check where the record file went; RecordFileWriter
  // writes real bytes, so later checks read them back from disk.
  std::unique_ptr<RecordSink> OpenRecordFile(const PathString& path) override {
    calls.push_back("open record file");
    recordFilePath = path;
    return RecordFileWriter::Create(path);
  }
  // The file's bytes are read before the refusal is thrown, so handedOff holds the records even
  // when the hand-off fails. Clearing currentPath only on success is what the tests observe as
  // "the hand-off empties the path".
  void HandOffRecords(const PathString& path, PathString& currentPath) override {
    calls.push_back("hand off");
    handedOff = testing::ReadFileBytes(path);
    if (failHandOff) throw std::runtime_error("the clipboard is held by another program");
    currentPath.clear();
  }

  // False makes the record file a destination the run cannot empty again; the auto-reader tests
  // use it to reach the held-back paths.
  bool CanReopenRecordFile() const override { return canReopen; }

  std::map<PathString, std::string> drawings;
  std::vector<std::string> calls;
  bool canReopen = true;
  PathString recordFilePath;
  std::string handedOff;
  bool failHandOff = false;

 private:
  // Casts to an integer, so a progress value of 24.0 is recorded as "24"; any fraction is cut off.
  static std::string Number(float value) { return std::to_string(static_cast<long long>(value)); }
  fs::path programDirectory_;
};

// Counts the entries of /proc/self/fd, which ties this helper to Linux. The iterator's own
// descriptor is counted every time, so two counts taken the same way still compare.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Each test gets a fresh temporary directory, while members_ persists across the Run calls of one
// test; that is how the tests see currentPath and the pens carried from one run to the next.
class ConversionRun : public ::testing::Test {
 protected:
  // fileName: none when no file is selected.
  ConvertOutcome Run(RecordingEnvironment& environment, const char* fileName,
                     const Preset* preset = &kPlainPreset, PresetKey key = PresetKey::OrCAD,
                     ReaderMode reader = ReaderMode::Auto) {
    ConvertRequest request;
    request.reader = reader;
    // With a null fileName the request has no drawing, which the run reports as "no file is
    // selected".
    if (fileName != nullptr) request.drawing = DrawingLocation{"/drawings", fileName};
    // With a null preset the request selects none, and the run keeps the pens already in members_.
    if (preset != nullptr) request.preset = SelectedPreset{key, preset};
    return ConvertFile(request, members_, environment);
  }

  fs::path RecordFile() const { return programDir_ / "TmpFile.qvd"; }

  testing::TempDirectory temp_{"plenvo-run"};
  // A reference into temp_, which is declared first, so the directory exists before programDir_ is
  // bound.
  const fs::path& programDir_ = temp_.path();
  RunMembers members_;
};

const std::string kTwoRecords =
    "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"  // lines 0-11
    "0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n0.5\n"     // lines 12-21
    "0\nEOF\n";                                    // lines 22-23

TEST_F(ConversionRun, SuccessfulRunUsesTheWindowInOrder) {
  RecordingEnvironment environment(programDir_);
  environment.drawings["/DRAWINGS/A.DXF"] = kTwoRecords;
  const auto outcome = Run(environment, "a.dxf");
  ASSERT_TRUE(outcome.succeeded) << outcome.reason;
  // The progress maximum is the line count found by the counting pass, 24 here. The record file is
  // opened only after both passes have opened the drawing.
  const std::vector<std::string> expected = {
      "clear clipboard",
      "pointer 14",
      "open drawing /DRAWINGS/A.DXF",  // counting pass
      "open drawing /DRAWINGS/A.DXF",  // the pass that converts
      "open record file",
      "pointer 11",
      "min 0",
      "max 24",  // no progress within the first 4096 lines
      "hand off"};
  EXPECT_EQ(environment.calls, expected);
  EXPECT_EQ(environment.recordFilePath, (programDir_ / "TmpFile.qvd").native());
  EXPECT_EQ(environment.handedOff, "Line 1000 2000 3000 4000\r\nArc 1000 1000 500 0 0 8 1 0 0\r\n");
  EXPECT_EQ(outcome.records, 2);
  EXPECT_TRUE(members_.currentPath.empty()) << "the hand-off empties the path";
}

TEST_F(ConversionRun, EveryFailureEndsInTheCommonTailWithOneMessage) {
  struct Case {
    const char* name;
    const Preset* preset;
    const char* fileName;  // none: no file selected
    bool failHandOff;
    FailureStage stage;
    FailureSubject subject;
    std::string reason;
    FailureKind kind;  // what the window's message is written from
    bool recordFileWritten;
  };
  // Only three fields where eleven are needed, so the run fails at set-up, before any drawing is
  // opened.
  const Preset shortPreset = {"User1", "a", "b"};
  const std::vector<Case> cases = {
      {"preset lacks fields", &shortPreset, "a.dxf", false, FailureStage::SetUp,
       FailureSubject::Settings, "preset OrCAD has 3 fields, 11 are needed",
       FailureKind::TooFewPresetFields, false},
      {"missing drawing", &kPlainPreset, "none.dxf", false, FailureStage::SetUp,
       FailureSubject::Drawing, "cannot read the file: No such file or directory",
       FailureKind::FileOperation, false},
      {"no file selected", &kPlainPreset, nullptr, false, FailureStage::SetUp,
       FailureSubject::Drawing, "no file is selected", FailureKind::NoFileSelected, false},
      {"value that is no number", &kPlainPreset, "bad.dxf", false, FailureStage::Loop,
       FailureSubject::Drawing, "value \"x\" of group 10 is not a number", FailureKind::NotANumber,
       true},
      {"hand-off refused", &kPlainPreset, "a.dxf", true, FailureStage::HandOff,
       FailureSubject::RecordFile, "the clipboard is held by another program",
       FailureKind::Unspecified, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the record file first lets the final existence check tell whether this case opened
    // it.
    fs::remove(RecordFile());
    RecordingEnvironment environment(programDir_);
    environment.drawings["/DRAWINGS/A.DXF"] = kTwoRecords;
    // BAD.DXF is kTwoRecords followed by a LINE whose group 10 value is "x". Counted from 1, "x"
    // is the 30th line (24 lines, then 0, LINE, 8, 0, 10, x), so the run reads on past the first
    // EOF and fails there after writing two records.
    environment.drawings["/DRAWINGS/BAD.DXF"] = kTwoRecords + "0\nLINE\n8\n0\n10\nx\n0\nEOF\n";
    environment.failHandOff = c.failHandOff;
    const auto outcome = Run(environment, c.fileName, c.preset);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.subject, c.subject);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.facts.kind, c.kind);
    // Only the file-operation kind differs: its English text drops the "cannot read the file: "
    // prefix that the reason carries.
    EXPECT_EQ(EnglishReason(outcome.facts),
              c.kind == FailureKind::FileOperation ? "No such file or directory" : c.reason)
        << "the English of the command line is written from the same facts";
    // The size check keeps the iterator arithmetic of the next line inside the list. Every case,
    // whatever its stage, must end with the same three calls and show the message exactly once.
    ASSERT_GE(environment.calls.size(), 3u);
    const std::vector<std::string> tail(environment.calls.end() - 3, environment.calls.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"pointer 0", "clear clipboard", "message ConvertErr"}));
    EXPECT_EQ(std::count(environment.calls.begin(), environment.calls.end(), "message ConvertErr"),
              1);
    EXPECT_EQ(fs::exists(RecordFile()), c.recordFileWritten)
        << "only set-up fails before the record file is opened";
  }
}

// Counting descriptors before and after shows that the drawing reader and the record file are both
// closed after a loop failure, while the two records written before the bad line stay in the file.
TEST_F(ConversionRun, LoopFailureLeavesEarlierRecordsInAClosedRecordFile) {
  RecordingEnvironment environment(programDir_);
  environment.drawings["/DRAWINGS/BAD.DXF"] = kTwoRecords + "0\nLINE\n8\n0\n10\nx\n0\nEOF\n";
  const int descriptorsBefore = OpenDescriptors();
  const auto outcome = Run(environment, "bad.dxf");
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.stage, FailureStage::Loop);
  EXPECT_EQ(outcome.line, 30);  // the value line of group 10
  EXPECT_EQ(outcome.reason, "value \"x\" of group 10 is not a number");
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "every file is released";
  EXPECT_EQ(testing::ReadFileBytes(RecordFile()),
            "Line 1000 2000 3000 4000\r\nArc 1000 1000 500 0 0 8 1 0 0\r\n");
  EXPECT_EQ(members_.currentPath, "/DRAWINGS/BAD.DXF") << "a failure keeps the path";
  const std::vector<std::string> tail(environment.calls.end() - 3, environment.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"pointer 0", "clear clipboard", "message ConvertErr"}));

  // The next run empties the record file again.
  environment.drawings["/DRAWINGS/ONE.DXF"] = "0\nCIRCLE\n8\n0\n0\nEOF\n";
  // Same environment and same members_: the handed-off text holds only the new record, so opening
  // the record file again drops what the failed run left in it.
  const auto next = Run(environment, "one.dxf");
  EXPECT_TRUE(next.succeeded) << next.reason;
  EXPECT_EQ(environment.handedOff, "Arc 0 0 10 0 0 8 1 0 0\r\n");
}

// The first run's scale field of "10" turns the circle at x 1 with radius 1 into "Arc 10 0 10 …";
// the second run selects no preset, so that scale stays in members_.pens and the output repeats.
TEST_F(ConversionRun, WithoutASelectedPresetTheLastBuildStays) {
  RecordingEnvironment environment(programDir_);
  environment.drawings["/DRAWINGS/A.DXF"] = "0\nCIRCLE\n8\n0\n10\n1\n40\n1\n0\nEOF\n";
  const Preset scaled = {"User1", "", "", "", "", "", "", "", "", "", "10"};
  ASSERT_TRUE(Run(environment, "a.dxf", &scaled, PresetKey::User1).succeeded);
  EXPECT_EQ(environment.handedOff, "Arc 10 0 10 0 0 8 1 0 0\r\n");
  ASSERT_TRUE(Run(environment, "a.dxf", nullptr).succeeded);
  EXPECT_EQ(environment.handedOff, "Arc 10 0 10 0 0 8 1 0 0\r\n");
  EXPECT_EQ(members_.pens.scaleX, 10.0f);
}

TEST_F(ConversionRun, EveryRunStartsWithAFreshRecognizer) {
  RecordingEnvironment environment(programDir_);
  // The first drawing ends inside a TEXT with a height and a layer table entry; the second
  // TEXT must not inherit either.
  environment.drawings["/DRAWINGS/A.DXF"] =
      "0\nLAYER\n2\nL1\n6\nDASHED\n0\nTEXT\n8\nL1\n40\n2\n1\nhi\n7\nSTANDARD\n";
  environment.drawings["/DRAWINGS/B.DXF"] = "0\nTEXT\n8\n0\n0\nLINE\n8\nL1\n0\nEOF\n";
  // This drawing ends in the middle of a TEXT and has no EOF; the run still succeeds and hands off
  // nothing.
  ASSERT_TRUE(Run(environment, "a.dxf").succeeded);
  EXPECT_EQ(environment.handedOff, "");
  ASSERT_TRUE(Run(environment, "b.dxf").succeeded);
  // No head yet in this run: the record starts with the separator of its first number.
  EXPECT_EQ(environment.handedOff, " 0 0 0 8\r\nLine 0 0 0 0\r\n");
}

}  // namespace
}  // namespace plenvo

namespace plenvo {
namespace {

// Past what is held back the records have gone to a destination that cannot be emptied: the
// classic rules read on, and the outcome names what they lost.
TEST_F(ConversionRun, AutoReadsOnWithTheClassicRulesWhenTheRecordsHaveGone) {
  // 60,000 LINE records of 12 lines each, 720,000 lines, put the POLYLINE far past what is held
  // back. With canReopen false nothing can be taken back, so auto keeps the classic rules, matches
  // the classic-only output and names POLYLINE in keptClassicFor.
  std::string drawing = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 60'000; ++i) drawing += "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n";
  drawing += "0\nPOLYLINE\n8\n0\n0\nVERTEX\n8\n0\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  RecordingEnvironment classic(programDir_);
  classic.drawings["/DRAWINGS/A.DXF"] = drawing;
  ASSERT_TRUE(
      Run(classic, "a.dxf", &kPlainPreset, PresetKey::OrCAD, ReaderMode::Classic).succeeded);
  RecordingEnvironment environment(programDir_);
  environment.canReopen = false;
  environment.drawings["/DRAWINGS/A.DXF"] = drawing;
  const ConvertOutcome outcome = Run(environment, "a.dxf");
  ASSERT_TRUE(outcome.succeeded) << outcome.reason;
  EXPECT_FALSE(outcome.modern);
  EXPECT_EQ(outcome.keptClassicFor, "POLYLINE");
  EXPECT_EQ(outcome.records, 60'000);
  EXPECT_TRUE(environment.handedOff == classic.handedOff);  // 1.4 MB: not printed
}

// Under auto an R12 drawing starts with the classic rules; a kind they do not read, met after
// records were written, hands the whole drawing to the modern reader, whether the records so far
// are held back (a destination that cannot be emptied) or the record file is emptied.
TEST_F(ConversionRun, AutoTakesBackTheClassicRecordsWhenItSwitches) {
  // One LINE record is written before the POLYLINE is met, so a switch must discard that record
  // rather than hand it off twice.
  const std::string polylineLate =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX\n8\n0\n10\n5\n20\n0\n"
      "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  const std::string plain = kTwoRecords;
  struct Case {
    const char* what;
    const std::string& drawing;
    bool canReopen;
    bool switches;
  };
  // The two polylineLate cases must match the modern-only output, whichever way the classic
  // records are taken back; the plain drawing never meets such a kind, so it matches the classic
  // output in both file modes.
  const Case cases[] = {
      {"held back", polylineLate, false, true},
      {"file emptied", polylineLate, true, true},
      {"nothing lost: held, then written", plain, false, false},
      {"nothing lost: written", plain, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reference runs with each reader forced, giving the outputs that the auto run must reproduce.
    RecordingEnvironment modern(programDir_);
    modern.drawings["/DRAWINGS/A.DXF"] = c.drawing;
    ASSERT_TRUE(
        Run(modern, "a.dxf", &kPlainPreset, PresetKey::OrCAD, ReaderMode::Modern).succeeded);
    RecordingEnvironment classic(programDir_);
    classic.drawings["/DRAWINGS/A.DXF"] = c.drawing;
    ASSERT_TRUE(
        Run(classic, "a.dxf", &kPlainPreset, PresetKey::OrCAD, ReaderMode::Classic).succeeded);

    RecordingEnvironment environment(programDir_);
    environment.canReopen = c.canReopen;
    environment.drawings["/DRAWINGS/A.DXF"] = c.drawing;
    const ConvertOutcome outcome = Run(environment, "a.dxf");
    ASSERT_TRUE(outcome.succeeded) << outcome.reason;
    EXPECT_EQ(outcome.modern, c.switches);
    EXPECT_EQ(outcome.switchedFor, c.switches ? "POLYLINE" : "");
    EXPECT_EQ(environment.handedOff, c.switches ? modern.handedOff : classic.handedOff);
    // Each record ends in CR LF, so the newline count is the record count; records discarded on a
    // switch must not be counted.
    EXPECT_EQ(outcome.records,
              std::count(environment.handedOff.begin(), environment.handedOff.end(), '\n'));
    // The drawing is read twice only when the reader changes; the record file is opened again
    // only when what was written could not be held back.
    EXPECT_EQ(std::count(environment.calls.begin(), environment.calls.end(),
                         "open drawing /DRAWINGS/A.DXF"),
              c.switches ? 3 : 2);
    EXPECT_EQ(std::count(environment.calls.begin(), environment.calls.end(), "open record file"),
              c.switches && c.canReopen ? 2 : 1);
  }
}

}  // namespace
}  // namespace plenvo
