// What the window says at the end of a run, through the recording fake: the Japanese line under
// "ConvertErr" for every kind of failure, the completion message with what was lost, the
// message when nothing was written, and each message box's icon.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "form_in_directory.h"
#include "recording_services.h"
#include "records/pass_reasons.h"
#include "shell/completion_message.h"
#include "shell/failure_texts.h"
#include "shell/form.h"
#include "support/cp932.h"
#include "support/temp_directory.h"

namespace plenvo {
namespace {

namespace fs = std::filesystem;
using testing::Cp932;
using testing::P;
using testing::RecordingServices;
using testing::WriteFileBytes;

const std::string kCompletion =
    "\r\nデータをクリップボードに転送完\r\nＱｖ　ＣＡＤに貼り付けて下さい";

const std::string kTwoRecords =
    "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"
    "0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n0.5\n"
    "0\nEOF\n";

// The name as the window opens it: the run upper-cases the path (ASCII letters here).
std::string Upper(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// A modern drawing (AC1015) around the given entities.
std::string Modern(const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
         entities + "0\nENDSEC\n0\nEOF\n";
}

// The program in PROG with its settings, drawings in DRAWINGS.
class FormMessages : public testing::FormInDirectory {
 protected:
  void Start(const std::string& settings) {
    WriteFileBytes("PROG/PLENVO.INI", settings);
    ASSERT_TRUE(form_.Load());
    services_.calls.clear();
    services_.messageKinds.clear();
  }
  // Converts the drawing (its name as the file list shows it) and returns the last message.
  std::string Convert(const std::string& name, const std::string& bytes) {
    WriteFileBytes(fs::path("DRAWINGS") / P(Upper(name)), bytes);
    services_.selection = P(name);
    services_.calls.clear();
    services_.messageKinds.clear();
    form_.OnFile1DblClick();
    return LastMessage();
  }
  std::string LastMessage() const {
    for (auto call = services_.calls.rbegin(); call != services_.calls.rend(); ++call) {
      if (call->starts_with("message ")) return call->substr(8);
    }
    return "(no message)";
  }
  bool Called(const std::string& call) const {
    return std::find(services_.calls.begin(), services_.calls.end(), call) != services_.calls.end();
  }
};

const std::string kSettings =
    "OrCAD::::::::::1000\r\n"
    "; User1 の行は次の行です\r\n"
    "User1::::::::::1e39\r\n"
    "User2:too few\r\n";

// Every failure a user can meet through the window, one row each, with the line under
// "ConvertErr" exactly.
TEST_F(FormMessages, EveryFailureSaysWhyInJapaneseUnderConvertErr) {
  std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
  binary += std::string("\0\x08\0SECTION\0\x02HEADER\0", 19);
  struct Case {
    const char* name;
    int option;
    std::string file;
    std::string bytes;  // none: no file is selected
    std::function<void(RecordingServices&)> arrange;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"a value that is no number (classic)", 0, "図面.DXF",
       "0\nLINE\n8\n0\n10\n1.2.3\n20\n0\n11\n0\n21\n0\n0\nEOF\n", nullptr,
       "図面.DXF の 6 行目: 数値ではない値 \"1.2.3\"（グループコード 10）"},
      {"a value that is no number (modern)", 0, "m.dxf",
       Modern("0\nLINE\n5\n1A\n8\n0\n10\nx1\n20\n0\n11\n0\n21\n0\n"), nullptr,
       "m.dxf の 22 行目: 数値ではない値 \"x1\"（グループコード 10）"},
      {"a group code that is no number", 0, "m.dxf", Modern("0\nLINE\nA\n0\n"), nullptr,
       "m.dxf の 17 行目: グループコード \"A\" が整数ではありません。"},
      {"a value too large once scaled", 0, "big.dxf",
       "0\nLINE\n8\n0\n10\n1e300\n20\n0\n11\n0\n21\n0\n0\nEOF\n", nullptr,
       "big.dxf の 6 行目: 値 1e300（グループコード 10）は倍率を掛けると大きすぎます。"
       "plenvo.ini の倍率を確かめてください。"},
      {"a colour beyond 32 bits", 0, "c.dxf",
       "0\nLINE\n8\n0\n62\n1e300\n10\n0\n20\n0\n11\n0\n21\n0\n0\nEOF\n", nullptr,
       "c.dxf の 6 行目: 値 1e300（グループコード 62）が大きすぎます。"},
      {"a drawing that ends after a group code", 0, "cut.dxf", "0\nLINE\n8\n0\n10\n1\n", nullptr,
       "cut.dxf の 6 行目: グループコード 10 の値のところでファイルが途切れています。"
       "保存し直してください。"},
      {"a binary drawing", 0, "bin.dxf", binary, nullptr,
       "bin.dxf: バイナリ形式の DXF は読めません。ASCII 形式で保存し直してください。"},
      {"a drawing that has vanished", 0, "gone.dxf", "",
       [](RecordingServices&) { fs::remove(fs::path("DRAWINGS") / "GONE.DXF"); },
       "gone.dxf を読めません: ファイルが見つかりません。フォルダーを開き直して確かめてください。"},
      {"no file selected", 0, "", "", nullptr,
       "DXF ファイルが選ばれていません。ファイル一覧でダブルクリックしてください。"},
      {"a preset with too few fields", 2, "a.dxf", kTwoRecords, nullptr,
       "plenvo.ini の 4 行目: User2 の行は 2 欄しかありません（コロンで区切って 11 "
       "欄必要です）。plenvo.ini を直してください。"},
      {"a preset scale beyond the float range", 1, "a.dxf", kTwoRecords, nullptr,
       "plenvo.ini の 3 行目: User1 の倍率が大きすぎます。plenvo.ini を直してください。"},
      {"a preset without a line", 3, "a.dxf", kTwoRecords, nullptr,
       "plenvo.ini に User3 の行がありません。行を書き足すか、別のプリセットを選んでください。"},
      {"a clipboard that cannot be emptied", 0, "a.dxf", kTwoRecords,
       [](RecordingServices& s) { s.clearFails = true; },
       "予期しないエラーのため変換を中止しました（cannot open the clipboard）。"},
      {"a clipboard that will not take the records", 0, "a.dxf", kTwoRecords,
       [](RecordingServices& s) { s.putFails = true; },
       "変換したデータをクリップボードに渡せませんでした（cannot open the clipboard）。"
       "もう一度ダブルクリックしてください。"},
  };
  Start(kSettings);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    services_.setOption = row.option;
    services_.clearFails = false;
    services_.putFails = false;
    std::string message;
    if (row.file.empty()) {
      services_.selection.reset();
      services_.calls.clear();
      services_.messageKinds.clear();
      form_.OnFile1DblClick();
      message = LastMessage();
    } else {
      WriteFileBytes(fs::path("DRAWINGS") / P(Upper(row.file)), row.bytes);
      if (row.arrange) row.arrange(services_);
      services_.selection = P(row.file);
      services_.calls.clear();
      services_.messageKinds.clear();
      form_.OnFile1DblClick();
      message = LastMessage();
    }
    EXPECT_EQ(message, "ConvertErr\r\n" + row.line);
    EXPECT_EQ(services_.messageKinds, std::vector<MessageKind>{MessageKind::Error});
    EXPECT_FALSE(Called("activate Qv CAD "));
  }
}

// The kinds the window cannot easily meet (limits of billions of lines, 32768 layers, ...)
// are worded from their facts all the same; no kind falls back to the English reason.
TEST(FailureTexts, EveryKindHasItsOwnJapaneseText) {
  std::set<std::string> texts;
  for (const FailureKind kind : kFailureKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    FailureFacts facts = OfValue(kind, "VALUE", "GROUP");
    facts.name = "User9";
    facts.number = kind == FailureKind::FileOperation ? ENOENT : 12345;
    facts.needed = 11;
    facts.reason = "the English reason";
    const std::string japanese = JapaneseReason(facts);
    EXPECT_NE(japanese, EnglishReason(facts));
    EXPECT_TRUE(texts.insert(japanese).second) << "the same text as another kind: " << japanese;
    // Whatever the English names, the Japanese names too.
    const std::string english = EnglishReason(facts);
    for (const std::string fact : {"VALUE", "User9", "12345"}) {
      if (english.find(fact) != std::string::npos) {
        EXPECT_NE(japanese.find(fact), std::string::npos) << fact << " in " << japanese;
      }
    }
  }
  ConvertOutcome outcome;
  outcome.stage = FailureStage::SetUp;
  outcome.facts = OfKind(FailureKind::TooManyLines, 2147483647);
  EXPECT_EQ(FailureExplanation(outcome, {"大.DXF", 0}),
            "大.DXF: 行数が 2147483647 行を超えていて読めません。図面を分けてください。");
  outcome.stage = FailureStage::Loop;
  outcome.line = 70000;
  outcome.facts = OfKind(FailureKind::TooManyLayers);
  EXPECT_EQ(FailureExplanation(outcome, {"層.DXF", 0}),
            "層.DXF の 70000 行目: レイヤが 32767 個を超えています。");
  outcome.subject = FailureSubject::RecordFile;
  outcome.facts = OfKind(FailureKind::FileOperation, ENOSPC);
  EXPECT_EQ(FailureExplanation(outcome, {"a.dxf", 0}),
            "一時ファイル TmpFile.qvd に書き込めません: ディスクの空き容量が足りません。");
}

// --- What was passed over, and the message when nothing was written --------------------------

// A modern drawing: one LINE drawn, kinds without a record form, a LINE in paper space, a text
// with a character CP932 lacks (U+0E01, Thai).
const std::string kLossy = Modern(
    "0\nLINE\n5\n1A\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"
    "0\nHATCH\n8\n0\n0\nHATCH\n8\n0\n0\nSOLID\n8\n0\n0\nPOINT\n8\n0\n"
    "0\nLINE\n8\n0\n67\n1\n"
    "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nA\\U+0E01B\n");

TEST_F(FormMessages,
       CompletionNamesWhatWasPassedOverByReasonAndTheCharactersWrittenAsQuestionMarks) {
  Start(kSettings);
  const std::string message = Convert("lossy.dxf", kLossy);
  EXPECT_EQ(message, kCompletion +
                         "\r\n\r\n変換しなかった図形："
                         "\r\n・HATCH 2、POINT 1（貼り付けデータにない種類）"
                         "\r\n・LINE 1（ペーパー空間にある）"
                         "\r\n\r\nShift_JIS で表せない 1 文字を ? に置き換えました。");
  EXPECT_EQ(services_.messageKinds, std::vector<MessageKind>{MessageKind::Information});
  EXPECT_TRUE(Called("activate Qv CAD "));

  // Nothing lost: the completion message exactly as it always was.
  EXPECT_EQ(Convert("a.dxf", kTwoRecords), kCompletion);
  EXPECT_EQ(services_.messageKinds, std::vector<MessageKind>{MessageKind::Information});
}

// The modern reader passes over a LINE the records cannot hold at this scale: no ConvertErr,
// and the box says why nothing came.
TEST_F(FormMessages, ACoordinateBeyondTheRecordsIsPassedOverWithItsReason) {
  Start(kSettings);
  const std::string message =
      Convert("m.dxf", Modern("0\nLINE\n8\n0\n10\n1e30\n20\n0\n11\n0\n21\n0\n"));
  EXPECT_EQ(message.find("ConvertErr"), std::string::npos) << message;
  EXPECT_NE(message.find("m.dxf から変換できた図形はありません。"), std::string::npos) << message;
  EXPECT_NE(message.find("・LINE 1（倍率を掛けた座標が貼り付けデータの範囲を超える）"),
            std::string::npos)
      << message;
}

// Under the classic rules an R12 drawing saved with handles gives nothing: no "complete", the
// clipboard stays empty, the target stays where it is, and the message says what to do.
TEST_F(FormMessages, NothingWrittenSaysSoInsteadOfCompleteAndHandsNothingOver) {
  const std::string handles =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n1A\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n"
      "0\nCIRCLE\n5\n1B\n8\n0\n10\n1\n20\n1\n40\n1\n0\nENDSEC\n0\nEOF\n";
  struct Case {
    const char* name;
    const char* settings;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"classic rules passed everything over", "OrCAD::::::::::1000\r\nDXF: classic\r\n", handles,
       "r12.dxf から変換できた図形はありません。\r\nクリップボードには何も転送していません。"
       "\r\n\r\n変換しなかった図形：\r\n・LINE 1、CIRCLE 1（従来方式では読めない書き方）"
       "\r\nplenvo.ini の DXF: の行を DXF:modern にすると読めます。"},
      {"the modern reader drew nothing", "OrCAD::::::::::1000\r\n",
       Modern("0\nHATCH\n8\n0\n0\nLINE\n8\n0\n67\n1\n"),
       "r12.dxf から変換できた図形はありません。\r\nクリップボードには何も転送していません。"
       "\r\n\r\n変換しなかった図形：\r\n・HATCH 1（貼り付けデータにない種類）"
       "\r\n・LINE 1（ペーパー空間にある）"},
      {"an empty drawing", "OrCAD::::::::::1000\r\n", "",
       "r12.dxf から変換できた図形はありません。\r\nクリップボードには何も転送していません。"
       "\r\n\r\n図面に線・円弧・円・文字がありません。"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    RecordingServices services;
    services.programDirectory = P("PROG");
    services.fileListPath = P("DRAWINGS");
    Form1 form(services, Cp932());
    services.form = &form;
    WriteFileBytes("PROG/PLENVO.INI", row.settings);
    ASSERT_TRUE(form.Load());
    WriteFileBytes("DRAWINGS/R12.DXF", row.bytes);
    services.clipboard = "left from before";
    services.selection = P("r12.dxf");
    services.calls.clear();
    form.OnFile1DblClick();
    ASSERT_GE(services.calls.size(), 3u);
    const std::vector<std::string> tail(services.calls.end() - 3, services.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"pointer 0", "message " + row.message, "value 0"}));
    EXPECT_EQ(services.messageKinds, std::vector<MessageKind>{MessageKind::Warning});
    EXPECT_FALSE(services.clipboard.has_value()) << "emptied when the run began, and left so";
    EXPECT_EQ(std::count_if(services.calls.begin(), services.calls.end(),
                            [](const std::string& c) {
                              return c == "put clipboard" || c.starts_with("activate");
                            }),
              0);
    EXPECT_FALSE(fs::exists(fs::path("PROG") / "TmpFile.qvd"));
    EXPECT_TRUE(form.currentPath().empty());
  }
}

TEST(PassReasonClauses, EveryReasonAReaderGivesHasItsClause) {
  // Read from the header itself, so a reason added there without a clause here is found.
  std::ifstream header(PLENVO_SOURCE_DIR "/src/records/pass_reasons.h");
  ASSERT_TRUE(header) << "cannot read pass_reasons.h";
  const std::string text((std::istreambuf_iterator<char>(header)),
                         std::istreambuf_iterator<char>());
  const std::regex literal(R"(=\s*"([^"]*)\"\s*;)");
  int reasons = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
    const std::string reason = (*it)[1];
    SCOPED_TRACE(reason);
    ++reasons;
    EXPECT_NE(PassReasonClause(reason), reason);
  }
  EXPECT_GE(reasons, 20) << "the header's reasons were not found";
  // A refused curve's reason goes on after its start; a reason the table lacks is shown as is.
  EXPECT_EQ(PassReasonClause(std::string(pass_reasons::kNotACurve) + "zero length"),
            "曲線として描けない");
  EXPECT_EQ(PassReasonClause("a reason of tomorrow"), "a reason of tomorrow");
  RunResult result;
  result.records = 1;
  result.passedOver.Add("a reason of tomorrow", "WIPEOUT", 3);
  EXPECT_EQ(CompletionMessage(result),
            kCompletion + "\r\n\r\n変換しなかった図形：\r\n・WIPEOUT 3（a reason of tomorrow）");
}

TEST(PassReasonClauses, ManyKindsAndReasonsAreCutShort) {
  RunResult result;
  result.records = 1;
  for (const char* kind : {"A", "B", "C", "D", "E", "F", "G"}) {
    result.passedOver.Add(pass_reasons::kNoRecordForm, kind, 2);
  }
  for (const auto reason :
       {pass_reasons::kPaperSpace, pass_reasons::kInvisible, pass_reasons::kLayerOff,
        pass_reasons::kLayerFrozen, pass_reasons::kTilted}) {
    result.passedOver.Add(reason, "LINE");
  }
  EXPECT_EQ(CompletionMessage(result),
            kCompletion +
                "\r\n\r\n変換しなかった図形："
                "\r\n・A 2、B 2、C 2、D 2、E 2、ほか 2 種類（貼り付けデータにない種類）"
                "\r\n・LINE 1（ペーパー空間にある）\r\n・LINE 1（非表示の図形）"
                "\r\n・LINE 1（表示オフのレイヤにある）\r\n・LINE 1（フリーズしたレイヤにある）"
                "\r\n・ほかに 1 つの理由");
}

// --- Icons -----------------------------------------------------------------------------------

TEST_F(FormMessages, DropMessagesWarnAndHandlerFailuresShowTheErrorIcon) {
  Start(kSettings);
  form_.OnDropFiles({});
  services_.selectionFails = true;
  form_.OnFile1DblClick();
  EXPECT_EQ(services_.calls,
            (std::vector<std::string>{"message ファイルは 1 つずつドロップしてください。",
                                      "message File1_DblClick_Err"}));
  EXPECT_EQ(services_.messageKinds,
            (std::vector<MessageKind>{MessageKind::Warning, MessageKind::Error}));
}

}  // namespace
}  // namespace plenvo
