// The window object with a recording fake in place of the window system: the order of the
// calls it makes is what the window shows the user.

#include "shell/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "form_in_directory.h"
#include "recording_services.h"
#include "support/cp932.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::Cp932;
using testing::P;
using testing::ReadFileBytes;
using testing::RecordingServices;
using testing::Text;
using testing::WriteFileBytes;
using Calls = std::vector<std::string>;

// These fragments are shared by several expectations. kHandingOver is appended to the caption
// during the hand-off. kNotHandedOver and kAgain bracket the reason in a failed hand-off message.
// kCompletion is the whole completion call as the fake records it, "message " prefix included.
const std::string kHandingOver = " - データをクリップボードに転送中…";
const std::string kBusy = "クリップボードを他のプログラムが使用中です。";
const std::string kNotHandedOver = "変換したデータをクリップボードに渡せませんでした";
const std::string kAgain = "。もう一度ダブルクリックしてください。";
const std::string kCompletion =
    "message \r\nデータをクリップボードに転送完\r\nＱｖ　ＣＡＤに貼り付けて下さい";

// --- Start-up, closing, help ------------------------------------------------------------------

TEST(FormCaption, VersionDigitsWithoutSeparators) {
  // Each row pairs a version with the caption CaptionText must give. The three parts are joined as
  // they stand, with no padding or separator, so {12, 3, 45} gives "12" + "3" + "45" = "Ver12345".
  const struct {
    ApplicationVersion version;
    const char* caption;
  } cases[] = {
      {{0, 1, 5}, "Plenvo Ver015"},
      {{1, 0, 0}, "Plenvo Ver100"},
      {{12, 3, 45}, "Plenvo Ver12345"},
  };
  for (const auto& row : cases) {
    // The trace labels a failing expectation with its row, which the loop would otherwise hide.
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(CaptionText(row.version), row.caption);
  }
}

// Adds helpers over the inherited form_ and services_, which run in a scratch directory whose
// program folder is PROG. They read the record file TmpFile.qvd that a run writes there and build
// native paths to compare with what the form stores.
class FormFiles : public testing::FormInDirectory {
 protected:
  // Starts the window and forgets the start-up's calls.
  void Start() {
    ASSERT_TRUE(form_.Load());
    // Clearing the log after Load leaves only the calls made by the test's own action to compare.
    services_.calls.clear();
  }
  // The record file is read as raw bytes, so comparisons with record text are byte for byte, CR LF
  // included.
  std::string RecordFile() const { return ReadFileBytes(fs::path("PROG") / "TmpFile.qvd"); }
  bool RecordFileExists() const { return fs::exists(fs::path("PROG") / "TmpFile.qvd"); }
  // native() keeps the platform's separator, which is what currentPath holds.
  PathString Under(const char* directory, const char* name) const {
    return (fs::path(directory) / name).native();
  }
};

// Each preset's line starts with its name and a colon. Surrounding blanks are trimmed from the
// line, as the tooltip shows. User1 has no line (the "note" line is not one), so it gets no
// tooltip and its preset stays empty.
TEST_F(FormFiles, StartUpSetsCaptionLoadsPresetsAndResetsTheBar) {
  // The settings file is read in CP932, whatever the system's code page.
  WriteFileBytes("PROG/PLENVO.INI", std::string("  OrCAD:::::::::1000  \r\nnote\r\nUser2:") +
                                        testing::cp932::kWire + "::::::::25.4\r\n");
  ASSERT_TRUE(form_.Load());
  // At start-up the single-instance check comes first, then the caption, then one tooltip per
  // preset found, and the bar's value of 0 comes last. No option is disabled because the settings
  // file exists.
  const Calls expected = {"previous instance?", "caption Plenvo Ver100",
                          "tooltip 0 OrCAD:::::::::1000", "tooltip 2 User2:ワイヤ::::::::25.4",
                          "value 0"};
  EXPECT_EQ(services_.calls, expected);
  EXPECT_EQ(form_.currentPath(), Under("PROG", "PLENVO.INI"));
  // "OrCAD:::::::::1000" holds nine colons, so it splits into 10 fields with the name first and
  // 1000 last. The User2 line splits into 10 the same way, with its second field decoded from
  // CP932.
  EXPECT_EQ(form_.presets()[0].size(), 10u);
  EXPECT_TRUE(form_.presets()[1].empty()) << "no line for User1";
  ASSERT_EQ(form_.presets()[2].size(), 10u);
  EXPECT_EQ(form_.presets()[2][1], "ワイヤ");
  EXPECT_EQ(services_.enabled, (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(FormFiles, SecondInstanceBringsTheFirstForwardAndEndsBeforeAnythingElse) {
  WriteFileBytes("PROG/PLENVO.INI", "OrCAD::::::::::1000\r\n");
  services_.previousInstance = true;
  // For a second instance Load returns false right after bringing the first one forward, before
  // the caption, settings or bar are touched.
  EXPECT_FALSE(form_.Load());
  EXPECT_EQ(services_.calls, (Calls{"previous instance?", "show previous instance"}));
  EXPECT_TRUE(form_.currentPath().empty()) << "the settings file is not read";
  EXPECT_TRUE(form_.presets()[0].empty());
}

// Without PLENVO.INI, Load still succeeds but disables the four options in index order.
TEST_F(FormFiles, MissingSettingsFileDisablesTheOptionsInOrder) {
  ASSERT_TRUE(form_.Load());
  const Calls expected = {"previous instance?",
                          "caption Plenvo Ver100",
                          "disable 0",
                          "disable 1",
                          "disable 2",
                          "disable 3",
                          "value 0"};
  EXPECT_EQ(services_.calls, expected);
  // Here each preset is the full field count of empty strings. QueryUnload, by contrast, leaves
  // presets empty.
  for (const auto& preset : form_.presets()) EXPECT_EQ(preset, Preset(kPresetFieldCount, ""));
}

// The settings path and the drawing path are upper-cased, while the help path keeps the program
// directory's case. A root is joined without doubling its separator, so "C:\\" and "PLENVO.INI"
// give "C:\\PLENVO.INI".
TEST(FormPaths, DriveRootKeepsOneSeparatorAndOnlySomePathsAreUpperCased) {
  struct Case {
    const char* programDirectory;
    const char* settingsPath;
    const char* helpPath;
    const char* fileListPath;
    const char* drawingPath;
  };
#ifdef _WIN32
  const Case cases[] = {
      {"C:\\", "C:\\PLENVO.INI", "C:\\plenvo.hlp>help", "C:\\", "C:\\A.DXF"},
      {"C:\\Tools", "C:\\TOOLS\\PLENVO.INI", "C:\\Tools\\plenvo.hlp>help", "C:\\Tools\\Dxf",
       "C:\\TOOLS\\DXF\\A.DXF"},
      // A share: its root is no drive root and keeps server and share.
      {"\\\\srv\\share", "\\\\SRV\\SHARE\\PLENVO.INI", "\\\\srv\\share\\plenvo.hlp>help",
       "\\\\srv\\share\\", "\\\\SRV\\SHARE\\A.DXF"},
  };
#else
  const Case cases[] = {
      {"/", "/PLENVO.INI", "/plenvo.hlp>help", "/", "/A.DXF"},
      {"/opt/tools", "/OPT/TOOLS/PLENVO.INI", "/opt/tools/plenvo.hlp>help", "/opt/tools/dxf",
       "/OPT/TOOLS/DXF/A.DXF"},
  };
#endif
  for (const Case& row : cases) {
    SCOPED_TRACE(row.programDirectory);
    RecordingServices services;
    Form1 form(services, Cp932());
    services.form = &form;
    // The program directory is set before Load because Load derives the settings path from it.
    services.programDirectory = P(row.programDirectory);
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(Text(form.currentPath()), row.settingsPath);

    services.calls.clear();
    // OnCommand1Click records a single help call: plenvo.hlp in the program directory, case kept,
    // followed by ">help".
    form.OnCommand1Click();
    EXPECT_EQ(services.calls, Calls{std::string("help ") + row.helpPath});

    // No such drawing: the run fails, and the path it composed stays behind.
    services.fileListPath = P(row.fileListPath);
    // The selection is joined to the file list's path and upper-cased, so "/opt/tools/dxf" and
    // "a.dxf" give "/OPT/TOOLS/DXF/A.DXF". That file does not exist, so the run ends with the
    // ConvertErr message.
    services.selection = P("a.dxf");
    form.OnFile1DblClick();
    EXPECT_EQ(Text(form.currentPath()), row.drawingPath);
    EXPECT_EQ(services.calls.back(),
              "message ConvertErr\r\na.dxf を読めません: ファイルが見つかりません。"
              "フォルダーを開き直して確かめてください。");
  }
}

// --- The double-click and the hand-off --------------------------------------------------------

const std::string kTwoRecords =
    "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"
    "0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n0.5\n"
    "0\nEOF\n";
const std::string kTwoRecordsText = "Line 1000 2000 3000 4000\r\nArc 1000 1000 500 0 0 8 1 0 0\r\n";

// This fixture has three presets: OrCAD at scale 1000, User1 at scale 10, and a User2 line with
// too few fields. A.DXF holds the two records, and Start leaves the call log empty.
class FormConversion : public FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    WriteFileBytes("PROG/PLENVO.INI",
                   "OrCAD::::::::::1000\r\nUser1::::::::::10\r\nUser2:too few\r\n");
    WriteFileBytes("DRAWINGS/A.DXF", kTwoRecords);
    Start();
  }
  // The selection is placed in the fake's file list first, since the handler reads the name from
  // there.
  void DoubleClick(const char* name) {
    services_.selection = P(name);
    form_.OnFile1DblClick();
  }
};

TEST_F(FormConversion, DoubleClickConvertsAndHandsOffInOrder) {
  // The name as the file list shows it; the file is found under the upper-cased path.
  WriteFileBytes(P("DRAWINGS/図面A.DXF"), kTwoRecords);
  // The file list shows the name in lower case. It only resolves because the form upper-cases the
  // joined path before opening it.
  DoubleClick("図面a.dxf");
  // fileSize is the record file's byte count, 57 here. The hand-off's bar runs from 0 to that
  // count and jumps straight to it after the put.
  const std::string fileSize = std::to_string(kTwoRecordsText.size());
  const Calls expected = {"clear clipboard", "pointer 14", "pointer 11", "min 0", "max 24",
                          // The hand-off: the caption says so while the bar runs through the
                          // record file, and is back before the message.
                          "pointer 14", "caption Plenvo Ver100" + kHandingOver, "min 0",
                          "max " + fileSize, "value 0", "clear clipboard", "put clipboard",
                          "value " + fileSize, "caption Plenvo Ver100", "pointer 0", kCompletion,
                          "value 0", "activate Qv CAD "};
  // After a success the record file is deleted and currentPath is cleared. The pens keep the first
  // preset's scale of 1000.
  EXPECT_EQ(services_.calls, expected);
  EXPECT_EQ(services_.clipboard, kTwoRecordsText);
  EXPECT_FALSE(RecordFileExists());
  EXPECT_TRUE(form_.currentPath().empty());
  EXPECT_EQ(form_.pens().scaleX, 1000.0f);
}

// An AC1015 drawing: its LINE has a handle first, and seven kinds of entity have no record.
const std::string kModernDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n5\n1A\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"
    "0\nHATCH\n8\n0\n0\nHATCH\n8\n0\n0\nWIPEOUT\n8\n0\n0\nPOINT\n8\n0\n0\nIMAGE\n8\n0\n"
    "0\nRAY\n8\n0\n0\nXLINE\n8\n0\n0\nLINE\n8\n0\n67\n1\n0\nENDSEC\n0\nEOF\n";

// $ACADVER is AC1015, so the drawing is read by the modern rules. The LINE with its handle (group
// 5) before its layer is converted. The LINE with group 67 set to 1 is counted as paper space
// instead.
TEST_F(FormConversion, ModernDrawingsNameWhatWasPassedOverInASecondParagraph) {
  WriteFileBytes("DRAWINGS/MODERN.DXF", kModernDrawing);
  DoubleClick("modern.dxf");
  // Without a LAYER table layer 0 is colour 7 and CONTINUOUS: a solid line.
  EXPECT_EQ(services_.clipboard, "Line 1000 2000 3000 4000 8 1 0 0\r\n");
  // Kinds without a record are counted per kind: HATCH twice, then WIPEOUT, POINT, IMAGE and RAY
  // once each. The sixth kind, XLINE, is folded into "ほか 1 種類".
  const std::string message = kCompletion +
                              "\r\n\r\n変換しなかった図形："
                              "\r\n・HATCH 2、WIPEOUT 1、POINT 1、IMAGE 1、RAY 1、ほか 1 種類"
                              "（貼り付けデータにない種類）"
                              "\r\n・LINE 1（ペーパー空間にある）";
  EXPECT_NE(std::find(services_.calls.begin(), services_.calls.end(), message),
            services_.calls.end());

  // The same drawing read with the classic rules, as the settings' DXF: line says: the LINE
  // with a handle before its layer is passed over, and the message says so too.
  WriteFileBytes("PROG/PLENVO.INI", "OrCAD::::::::::1000\r\nDXF: classic\r\n");
  // A second Form1 on the same services reads the rewritten settings, whose "DXF: classic" line
  // selects ReaderMode::Classic. form_ is untouched.
  Form1 classic{services_, Cp932()};
  ASSERT_TRUE(classic.Load());
  EXPECT_EQ(classic.readerMode(), ReaderMode::Classic);
  services_.calls.clear();
  services_.selection = P("modern.dxf");
  classic.OnFile1DblClick();
  // Only the paper-space LINE has its layer right after its name: the odd stray record.
  EXPECT_EQ(services_.clipboard, "Line 0 0 0 0\r\n");
  EXPECT_NE(std::find(services_.calls.begin(), services_.calls.end(),
                      kCompletion +
                          "\r\n\r\n変換しなかった図形：\r\n・LINE 1（従来方式では読めない書き方）"
                          "\r\nplenvo.ini の DXF: の行を DXF:modern にすると読めます。"),
            services_.calls.end());
}

TEST_F(FormConversion, RecordTextReachesTheClipboardDecodedFromTheCodePage) {
  // Where the system reads plain text in the records' code page the file's bytes go as they
  // are, half the size of Unicode, unless one of them would not decode as the program does.
  WriteFileBytes("DRAWINGS/JA.DXF",
                 "0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n3\n1\n\x8E\xC0\x90\xFC\n0\nEOF\n");
  // A text in CP932 with a byte after it that does not decode.
  WriteFileBytes("DRAWINGS/BAD.DXF",
                 "0\nTEXT\n8\n0\n10\n1\n20\n2\n40\n3\n1\n\x8E\xC0\x90\xFC\xFF\n0\nEOF\n");
  // Each row sets the system's ANSI code page in the fake, with nullopt standing for a system with
  // Unicode only. Bytes go as they are only for CP932 with every byte decoding. For bad.dxf the
  // undecodable byte turns into a replacement character, so it always goes as Unicode.
  const struct {
    const char* drawing;
    std::optional<std::string> systemCodePage;
    std::string text;
    bool asBytes;
  } cases[] = {
      {"ja.dxf", std::nullopt, "Text \"実線\" 1000 2000 3000 8\r\n", false},
      {"ja.dxf", "CP932", "Text \"実線\" 1000 2000 3000 8\r\n", true},
      {"ja.dxf", "CP1252", "Text \"実線\" 1000 2000 3000 8\r\n", false},
      {"bad.dxf", std::nullopt, "Text \"実線\xEF\xBF\xBD\" 1000 2000 3000 8\r\n", false},
      {"bad.dxf", "CP932", "Text \"実線\xEF\xBF\xBD\" 1000 2000 3000 8\r\n", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.drawing) + " " + row.systemCodePage.value_or("Unicode only"));
    services_.ansiCodePage = row.systemCodePage;
    services_.calls.clear();
    DoubleClick(row.drawing);
    EXPECT_EQ(services_.clipboard, row.text);
    EXPECT_EQ(services_.putAsBytes, row.asBytes);
    // Whichever way the text goes, each run puts the clipboard exactly once, ends by activating
    // the target, and deletes the record file.
    EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "put clipboard"), 1);
    EXPECT_EQ(services_.calls.back(), "activate Qv CAD ");
    EXPECT_FALSE(RecordFileExists());
  }
}

TEST_F(FormConversion, ClickThenDoubleClickConvertsThatFileWithTheOptionSetThen) {
  WriteFileBytes("DRAWINGS/OTHER.DXF", "0\nEOF\n");
  services_.selection = P("a.dxf");
  // The click only refreshes the file list from the directory list, and the selection survives it.
  form_.OnFile1Click();
  EXPECT_EQ(services_.calls, Calls{"set files DRAWINGS"});
  EXPECT_EQ(services_.selection, P("a.dxf")) << "the click keeps the selection";

  services_.setOption = 1;  // User1: scale 10
  form_.OnFile1DblClick();
  EXPECT_EQ(services_.clipboard.value_or("").substr(0, 18), "Line 10 20 30 40\r\n");
  EXPECT_EQ(form_.pens().scaleX, 10.0f);
}

TEST_F(FormConversion, EmptyDrawingHandsNothingOver) {
  WriteFileBytes("DRAWINGS/EMPTY.DXF", "");
  services_.clipboard = "left from before";
  DoubleClick("empty.dxf");
  // An empty file gives a bar maximum of 0 and no hand-off: no caption change, no put, and no
  // activation. The run's opening clear has already removed "left from before".
  const Calls expected = {"clear clipboard",
                          "pointer 14",
                          "pointer 11",
                          "min 0",
                          "max 0",
                          "pointer 0",
                          "message empty.dxf から変換できた図形はありません。\r\n"
                          "クリップボードには何も転送していません。\r\n\r\n"
                          "図面に線・円弧・円・文字がありません。",
                          "value 0"};
  EXPECT_EQ(services_.calls, expected);
  EXPECT_FALSE(services_.clipboard.has_value());
  EXPECT_FALSE(RecordFileExists());
  // An empty drawing is not a failure, so currentPath is cleared as after a success.
  EXPECT_TRUE(form_.currentPath().empty());
}

// Each row arranges one failure and checks the calls from the hand-off's own clear onward. The
// record file is kept unless the failure is its deletion, where the file was removed after the
// put.
TEST_F(FormConversion, HandOffFailuresEmptyTheClipboardAndKeepTheRecordFile) {
  const std::string fileSize = std::to_string(kTwoRecordsText.size());
  struct Case {
    const char* name;
    std::function<void(RecordingServices&)> arrange;
    Calls tail;  // from the hand-off's own clearing of the clipboard on
    bool recordFileKept;
  };
  const Case cases[] = {
      {"clipboard held by another program",
       [](RecordingServices& s) { s.putFails = true; },
       {"clear clipboard", "put clipboard", "value " + fileSize, "caption Plenvo Ver100",
        "pointer 0", "clear clipboard",
        "message ConvertErr\r\n" + kNotHandedOver + "（cannot open the clipboard）" + kAgain},
       true},
      // Taken after the run's first clearing: the clean-up's clearing fails as well, and the
      // message still says why the run stopped.
      {"clipboard taken by another program during the run",
       [](RecordingServices& s) { s.clipboardFreeFor = 1; },
       {"clear clipboard", "caption Plenvo Ver100", "pointer 0", "clear clipboard",
        "message ConvertErr\r\n" + kBusy},
       true},
      {"record file cannot be deleted",
       [](RecordingServices& s) {
         // Gone by the time it is deleted, so the deletion fails.
         s.afterPut = [] { fs::remove(fs::path("PROG") / "TmpFile.qvd"); };
       },
       {"clear clipboard", "put clipboard", "value " + fileSize, "caption Plenvo Ver100",
        "pointer 0", "clear clipboard",
        "message ConvertErr\r\n" + kNotHandedOver + "（the file does not exist）" + kAgain},
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // services_ is shared by all rows, so every failure switch is reset before the row's own is
    // set.
    services_.putFails = false;
    services_.afterPut = nullptr;
    services_.clipboardFreeFor.reset();
    row.arrange(services_);
    services_.calls.clear();
    DoubleClick("a.dxf");
    ASSERT_GE(services_.calls.size(), row.tail.size());
    EXPECT_EQ(Calls(services_.calls.end() - static_cast<std::ptrdiff_t>(row.tail.size()),
                    services_.calls.end()),
              row.tail);
    // The clipboard is checked to be empty only where it stays free. In the held case the
    // clean-up's clear fails as well.
    if (!services_.clipboardFreeFor) {
      EXPECT_FALSE(services_.clipboard.has_value());
    }
    // Unlike a success, a failed hand-off keeps the drawing's path in currentPath.
    EXPECT_EQ(Text(form_.currentPath()), Text(Under("DRAWINGS", "A.DXF")));
    EXPECT_EQ(RecordFileExists(), row.recordFileKept);
    if (row.recordFileKept) {
      EXPECT_EQ(RecordFile(), kTwoRecordsText);
    }
  }
}

TEST_F(FormConversion, MissingTargetWindowIsNoFailure) {
  services_.targetRunning = false;
  DoubleClick("a.dxf");
  // With no target window the run still ends with the completion message, the bar reset and the
  // activation call, and no error is shown.
  const Calls tail = {kCompletion, "value 0", "activate Qv CAD "};
  EXPECT_EQ(Calls(services_.calls.end() - 3, services_.calls.end()), tail);
  EXPECT_EQ(services_.clipboard, kTwoRecordsText);
  EXPECT_FALSE(RecordFileExists());
}

// Every way a run fails, with the reason each gives, is in the run's own tests; here, what the
// window shows of one.
TEST_F(FormConversion, LoopFailureShowsConvertErrOnceAndKeepsTheRecordsWrittenBefore) {
  WriteFileBytes("DRAWINGS/BAD.DXF", kTwoRecords + "0\nLINE\n8\n0\n10\nx\n0\nEOF\n");
  services_.clipboard = "left from before";
  DoubleClick("bad.dxf");
  const std::string message =
      "message ConvertErr\r\nbad.dxf の 30 行目: 数値ではない値 \"x\"（グループコード 10）";
  // The clipboard is cleared before the single message, so "left from before" is gone. The records
  // written before the bad one stay in the record file.
  const Calls tail = {"pointer 0", "clear clipboard", message};
  EXPECT_EQ(Calls(services_.calls.end() - 3, services_.calls.end()), tail);
  EXPECT_EQ(std::count_if(services_.calls.begin(), services_.calls.end(),
                          [](const std::string& call) { return call.starts_with("message"); }),
            1);
  EXPECT_FALSE(services_.clipboard.has_value());
  EXPECT_EQ(RecordFile(), kTwoRecordsText);
  EXPECT_EQ(form_.currentPath(), Under("DRAWINGS", "BAD.DXF"));
}

TEST_F(FormConversion, CleanUpThatCannotClearTheClipboardKeepsTheRunsMessage) {
  // In the first row the run's first clear fails, and the message gives that reason inside the
  // generic stop message. In the second row the clipboard is never free, and the busy message is
  // shown. Either way the clean-up's second clear fails without adding a message.
  const struct {
    const char* name;
    bool clearFails;
    std::optional<int> clipboardFreeFor;
    std::string message;
  } cases[] = {
      {"clearing fails", true, std::nullopt,
       "message ConvertErr\r\n予期しないエラーのため変換を中止しました（cannot open the "
       "clipboard）。"},
      {"held by another program throughout", false, 0, "message ConvertErr\r\n" + kBusy},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    services_.clearFails = row.clearFails;
    services_.clipboardFreeFor = row.clipboardFreeFor;
    services_.calls.clear();
    DoubleClick("a.dxf");
    const Calls expected = {"clear clipboard", "pointer 0", "clear clipboard", row.message};
    EXPECT_EQ(services_.calls, expected);
    // Both rows stop at the first clear, before any record file is written.
    EXPECT_FALSE(RecordFileExists()) << "the run stopped before the record file";
  }
}

TEST_F(FormConversion, FailureThatEscapesTheRunShowsTheHandlersLabel) {
  // Here the fake fails when the form asks for the selection. That failure is not handled inside
  // the run, so the handler's own label is the only call recorded, with not even a clipboard
  // clear.
  services_.selectionFails = true;
  DoubleClick("a.dxf");
  EXPECT_EQ(services_.calls, Calls{"message File1_DblClick_Err"});
}

TEST_F(FormConversion, ReadOnlyProgramFolderSendsTheRecordFileToTheUsersFolder) {
  // The program's folder cannot take a file: a folder stands where the record file would.
  fs::create_directories(fs::path("PROG") / "TmpFile.qvd");
  const fs::path local = fs::path("LOCAL") / "Plenvo";
  services_.userDataDirectory = local.native();
  WriteFileBytes("DRAWINGS/BAD.DXF", kTwoRecords + "0\nLINE\n8\n0\n10\nx\n");

  DoubleClick("a.dxf");
  EXPECT_EQ(services_.calls.back(), "activate Qv CAD ");
  EXPECT_EQ(services_.clipboard, kTwoRecordsText);
  EXPECT_TRUE(fs::is_directory(local)) << "made on demand";
  EXPECT_FALSE(fs::exists(local / "TmpFile.qvd")) << "deleted after the hand-off";

  DoubleClick("bad.dxf");
  EXPECT_TRUE(services_.calls.back().starts_with("message ConvertErr\r\nbad.dxf の 30 行目: "));
  // After a failed run the record file stays in the user's folder, holding the records converted
  // before the failure.
  EXPECT_EQ(ReadFileBytes(local / "TmpFile.qvd"), kTwoRecordsText) << "kept for the user";

  // Neither place can take it: the second line names the file last tried.
  fs::remove_all("LOCAL");
  // A plain file named LOCAL keeps the user's folder from being made, so neither place can take
  // the record file.
  WriteFileBytes("LOCAL", "a file where the folder would be");
  services_.calls.clear();
  DoubleClick("a.dxf");
  const std::string named = "message ConvertErr\r\n一時ファイルを書き込めません: " +
                            Text((local / "TmpFile.qvd").native());
  EXPECT_EQ(services_.calls.back(), named);

  // Without a folder of the user's, the program's folder is named.
  services_.userDataDirectory.clear();
  // With userDataDirectory empty, the program's folder is the only place tried, so it is the one
  // named.
  DoubleClick("a.dxf");
  EXPECT_EQ(services_.calls.back(), "message ConvertErr\r\n一時ファイルを書き込めません: " +
                                        Text(Under("PROG", "TmpFile.qvd")));
}

TEST_F(FormConversion, DroppedDxfFileMovesTheListsAndConvertsAsADoubleClickWould) {
  fs::create_directories("OTHER");
  WriteFileBytes("OTHER/B.DXF", kTwoRecords);
  services_.setOption = 1;  // User1: scale 10
  // The drop sets the drive list to the folder, sets the directory list, whose change sets the
  // file list, and then converts with User1's scale.
  form_.OnDropFiles({P("OTHER/b.dxf")});
  // No drive letter here, as for a share: the drive list stays; the directory list moves and
  // takes the file list with it.
  const Calls lists = {"set drive OTHER", "set dir OTHER", "Dir1 Change", "set files OTHER",
                       "clear clipboard"};
  EXPECT_EQ(Calls(services_.calls.begin(), services_.calls.begin() + 5), lists);
  EXPECT_EQ(services_.calls.back(), "activate Qv CAD ");
  EXPECT_EQ(services_.clipboard.value_or("").substr(0, 18), "Line 10 20 30 40\r\n");
  EXPECT_EQ(services_.directory, P("OTHER"));
  EXPECT_EQ(services_.fileListPath, P("OTHER"));
  EXPECT_FALSE(RecordFileExists());

  // A drawing that fails ends as a double-click's does.
  WriteFileBytes("OTHER/BAD.DXF", "0\nLINE\n8\n0\n10\nx\n");
  form_.OnDropFiles({P("OTHER/BAD.dxf")});
  EXPECT_EQ(services_.calls.back(),
            "message ConvertErr\r\nBAD.dxf の 6 行目: 数値ではない値 \"x\"（グループコード 10）");
}

TEST_F(FormConversion, DropOfAnythingButOneDxfFileOnlySaysSo) {
  const std::string several = "message ファイルは 1 つずつドロップしてください。";
  const std::string notDxf = "message ドロップできるのは DXF ファイル（*.dxf）だけです。";
  // Zero paths, or two even when identical, give the one-at-a-time message. A single path must end
  // in a .dxf extension: "A.DXF.bak" and a folder without one are refused. Nothing else is
  // recorded, and neither the clipboard nor the directory is touched.
  const struct {
    const char* name;
    std::vector<PathString> paths;
    std::string message;
  } cases[] = {
      {"nothing", {}, several},
      {"two drawings", {P("DRAWINGS/A.DXF"), P("DRAWINGS/A.DXF")}, several},
      {"a text file", {P("DRAWINGS/notes.txt")}, notDxf},
      {"a name that only holds .dxf", {P("DRAWINGS/A.DXF.bak")}, notDxf},
      {"a folder", {P("DRAWINGS")}, notDxf},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    services_.calls.clear();
    services_.clipboard = "left from before";
    form_.OnDropFiles(row.paths);
    EXPECT_EQ(services_.calls, Calls{row.message});
    EXPECT_EQ(services_.clipboard, "left from before");
    EXPECT_EQ(services_.directory, P("DRAWINGS"));
  }
}

TEST_F(FormConversion, ClosingResetsEveryMember) {
  DoubleClick("a.dxf");
  WriteFileBytes("DRAWINGS/BAD.DXF", "0\nLINE\n8\n0\n10\nx\n");
  // The failing run leaves currentPath set, so its clearing by QueryUnload can be observed.
  DoubleClick("bad.dxf");  // leaves CurrentPath set
  ASSERT_FALSE(form_.currentPath().empty());
  ASSERT_EQ(form_.pens().scaleX, 1000.0f);

  // QueryUnload zeroes the three scales and the pen table, empties each preset vector and clears
  // currentPath.
  form_.QueryUnload();
  EXPECT_EQ(form_.pens().scaleX, 0.0f);
  EXPECT_EQ(form_.pens().scaleY, 0.0f);
  EXPECT_EQ(form_.pens().scaleText, 0.0f);
  EXPECT_EQ(form_.pens().table, PenTable{});
  for (const auto& preset : form_.presets()) EXPECT_TRUE(preset.empty());
  EXPECT_TRUE(form_.currentPath().empty());
}

// --- Navigation -------------------------------------------------------------------------------

TEST(FormNavigation, ChainsRunNestedAndFailuresRecoverToTheProgramsDrive) {
  struct Case {
    const char* name;
    std::function<void(RecordingServices&)> arrange;
    std::function<void(RecordingServices&, Form1&)> act;
    Calls calls;
    const char* drive;
    const char* directory;
    const char* files;
  };
  const Case cases[] = {
      {"a new drive leads the directory list, which leads the file list",
       [](RecordingServices&) {},
       [](RecordingServices& s, Form1&) { s.PickDrive(P("D:")); },
       {"Drive1 Change", "set dir D:", "Dir1 Change", "set files D:\\DATA"},
       "D:",
       "D:\\DATA",
       "D:\\DATA"},
      {"a drive without a medium",
       [](RecordingServices& s) { s.PickDrive(P("D:")); },
       [](RecordingServices& s, Form1&) { s.PickDrive(P("A:")); },
       {"Drive1 Change", "set dir A:", "message Drive1_Change_Err",
        // The recovery: the program's drive, whose change runs the chain nested ...
        "set drive C:\\PLENVO", "Drive1 Change", "set dir C:", "Dir1 Change", "set files C:\\WORK",
        // ... so its second step finds the directory list there already.
        "set dir C:"},
       "C:",
       "C:\\WORK",
       "C:\\WORK"},
      {"a directory the file list cannot show",
       [](RecordingServices& s) { s.PickDrive(P("D:")); },
       [](RecordingServices& s, Form1&) { s.OpenDirectory(P("D:\\LOCKED")); },
       {"Dir1 Change", "set files D:\\LOCKED", "message Dir1_Change_Err", "set drive C:\\PLENVO",
        "Drive1 Change", "set dir C:", "Dir1 Change", "set files C:\\WORK", "set dir C:",
        // The handler sets the file list once more after the recovery.
        "set files C:\\WORK"},
       "C:",
       "C:\\WORK",
       "C:\\WORK"},
      {"a click on the file list where the directory list shows the same",
       [](RecordingServices&) {},
       [](RecordingServices&, Form1& f) { f.OnFile1Click(); },
       {"set files C:\\WORK"},
       "C:",
       "C:\\WORK",
       "C:\\WORK"},
      {"a click on the file list whose directory has gone",
       [](RecordingServices& s) {
         // Here the directory list shows a folder the file list cannot list. The recovery records
         // no Drive1 Change because the drive is already C:, and its "set dir C:" is what moves
         // both lists to C:\WORK.
         s.directory = P("C:\\GONE");
         s.unlistable.insert(P("C:\\GONE"));
       },
       [](RecordingServices&, Form1& f) { f.OnFile1Click(); },
       {"set files C:\\GONE", "message File1_Click_Err", "set drive C:\\PLENVO",
        "set dir C:", "Dir1 Change", "set files C:\\WORK"},
       "C:",
       "C:\\WORK",
       "C:\\WORK"},
      {"a recovery that fails itself stops without a second message",
       [](RecordingServices& s) { s.programDirectory = P("\\\\server\\share\\plenvo"); },
       [](RecordingServices& s, Form1&) { s.PickDrive(P("A:")); },
       {"Drive1 Change", "set dir A:", "message Drive1_Change_Err",
        "set drive \\\\server\\share\\plenvo", "set dir A:"},
       "A:",
       "C:\\WORK",
       "C:\\WORK"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    RecordingServices services;
    Form1 form(services, Cp932());
    services.form = &form;
    services.drives = {{P("A:"), P("A:\\")}, {P("C:"), P("C:\\WORK")}, {P("D:"), P("D:\\DATA")}};
    services.unreadable = {P("A:\\")};
    services.unlistable = {P("D:\\LOCKED")};
    services.drive = P("C:");
    services.directory = P("C:\\WORK");
    services.fileListPath = P("C:\\WORK");
    services.selection = P("a.dxf");
    // arrange runs before the log is cleared, so its own navigation is not compared.
    row.arrange(services);
    services.calls.clear();

    row.act(services, form);
    EXPECT_EQ(services.calls, row.calls);
    EXPECT_EQ(Text(services.drive), row.drive);
    EXPECT_EQ(Text(services.directory), row.directory);
    EXPECT_EQ(Text(services.fileListPath), row.files);
  }
}

TEST(FormMouseCapture, EachHandlerReleasesTheCaptureOnlyTheFileListReportsFailures) {
  const struct {
    const char* name;
    // The handlers are noexcept, so any failure must be handled inside them: either shown as a
    // message or passed over.
    void (Form1::*handler)() noexcept;
    const char* failureMessage;  // none: the failure passes silently
  } cases[] = {
      {"Form GotFocus", &Form1::OnFormGotFocus, nullptr},
      {"Form MouseMove", &Form1::OnFormMouseMove, nullptr},
      {"Drive1 GotFocus", &Form1::OnDrive1GotFocus, nullptr},
      {"Dir1 GotFocus", &Form1::OnDir1GotFocus, nullptr},
      {"Dir1 MouseMove", &Form1::OnDir1MouseMove, nullptr},
      {"File1 GotFocus", &Form1::OnFile1GotFocus, "message File1_GotFocus_Err"},
      {"File1 MouseMove", &Form1::OnFile1MouseMove, "message File1_MouseMove_Err"},
  };
  for (const auto& row : cases) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (fails ? ", failing" : ""));
      RecordingServices services;
      Form1 form(services, Cp932());
      services.releaseFails = fails;
      (form.*row.handler)();
      Calls expected = {"release capture"};
      // Every handler releases the capture once. Only the two File1 handlers add their label when
      // the release fails.
      if (fails && row.failureMessage != nullptr) expected.push_back(row.failureMessage);
      EXPECT_EQ(services.calls, expected);
    }
  }
}

}  // namespace
}  // namespace plenvo
