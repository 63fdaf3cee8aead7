/*
 * Turns a failed run's FailureFacts into Japanese text for the user. JapaneseReason maps each
 * FailureKind to one sentence and fills in the facts' value, group, name or numbers.
 * FailureExplanation puts that sentence into a line that says where the failure happened, chosen
 * by the outcome's stage and subject. It uses an explanation the run already gave as it is.
 */
#include "shell/failure_texts.h"

#include <cerrno>
#include <string_view>

// The texts in this file are UTF-8, as every text the shell hands to WindowServices.

namespace plenvo {
namespace {

constexpr const char* kSettingsName = "plenvo.ini";

// The few system reasons a user meets when a file cannot be opened, read or written; others
// keep the system's own words.
std::string SystemReason(const FailureFacts& facts) {
  // facts.number is compared as an errno value; any other number keeps the English reason.
  switch (facts.number) {
    case ENOENT: return "ファイルが見つかりません";
    case EACCES:
    case EPERM: return "アクセスが拒否されました";
    case EISDIR: return "ファイルではなくフォルダーです";
    case ENOSPC: return "ディスクの空き容量が足りません";
    case EROFS: return "書き込みできない場所です";
    case EBUSY: return "他のプログラムが使用中です";
    case EIO: return "読み書き中にエラーが起きました";
    default: return EnglishReason(facts);
  }
}

// What a coordinate's name stands for in the records.
std::string Quantity(const std::string& what) {
  // Names other than these four pass through unchanged.
  if (what == "x") return "X 座標";
  if (what == "y") return "Y 座標";
  if (what == "radius") return "半径";
  if (what == "height") return "文字の高さ";
  return what;
}

}  // namespace

std::string JapaneseReason(const FailureFacts& f) {
  switch (f.kind) {
    case FailureKind::Unspecified:
      return "予期しないエラーのため変換を中止しました（" + f.reason + "）。";
    case FailureKind::FileOperation: return SystemReason(f) + "。";
    case FailureKind::NoFileSelected:
      return "DXF ファイルが選ばれていません。ファイル一覧でダブルクリックしてください。";
    case FailureKind::BinaryDrawing:
      return "バイナリ形式の DXF は読めません。ASCII 形式で保存し直してください。";
    // Here number is the line limit that was passed, not a line of the file.
    case FailureKind::TooManyLines:
      return "行数が " + std::to_string(f.number) +
             " 行を超えていて読めません。図面を分けてください。";
    case FailureKind::EndsAfterGroup:
      return "グループコード " + f.value +
             " の値のところでファイルが途切れています。保存し直してください。";
    case FailureKind::GroupCodeNotANumber:
      return "グループコード \"" + f.value + "\" が整数ではありません。";
    case FailureKind::NotANumber:
      return "数値ではない値 \"" + f.value + "\"（グループコード " + f.group + "）";
    case FailureKind::BeyondScaledRange:
      return "値 " + f.value + "（グループコード " + f.group +
             "）は倍率を掛けると大きすぎます。plenvo.ini の倍率を確かめてください。";
    case FailureKind::BeyondRange:
      return "値 " + f.value + "（グループコード " + f.group + "）が大きすぎます。";
    case FailureKind::CoordinateBeyondRange:
      return Quantity(f.group) +
             "は倍率を掛けると大きすぎます。plenvo.ini の倍率を確かめてください。";
    case FailureKind::AngleBeyondRange: return "角度の値が大きすぎます。";
    case FailureKind::ChordBeyondRange:
      return "円弧を線分にすると座標が大きすぎます。plenvo.ini の倍率を確かめてください。";
    case FailureKind::TooManyLayers: return "レイヤが 32767 個を超えています。";
    case FailureKind::NoPresetLine:
      return std::string(kSettingsName) + " に " + f.name +
             " の行がありません。行を書き足すか、別のプリセットを選んでください。";
    case FailureKind::TooFewPresetFields:
      return f.name + " の行は " + std::to_string(f.number) +
             " 欄しかありません（コロンで区切って " + std::to_string(f.needed) + " 欄必要です）。";
    case FailureKind::ScaleBeyondRange: return f.name + " の倍率が大きすぎます。";
  }
  // A kind with no case above falls back to the English reason.
  return EnglishReason(f);
}

std::string FailureExplanation(const ConvertOutcome& outcome, const FailureContext& context) {
  if (!outcome.explanation.empty()) return outcome.explanation;
  const FailureFacts& facts = outcome.facts;
  // A hand-off failure uses the raw reason for Unspecified instead of the unexpected-error
  // sentence, so the two wrappers are not nested.
  if (outcome.stage == FailureStage::HandOff) {
    // The records were made; only getting them to the clipboard failed.
    std::string detail =
        facts.kind == FailureKind::Unspecified ? facts.reason : JapaneseReason(facts);
    // The detail is set inside parentheses that a 。 follows, so its own final 。 is cut. For
    // example, "ファイルが見つかりません。" shows as "（ファイルが見つかりません）。".
    if (detail.ends_with("。")) detail.resize(detail.size() - std::string_view("。").size());
    return "変換したデータをクリップボードに渡せませんでした（" + detail +
           "）。もう一度ダブルクリックしてください。";
  }
  const std::string reason = JapaneseReason(facts);
  // An unexpected error gets no file or line before it.
  if (facts.kind == FailureKind::Unspecified) return reason;

  switch (outcome.subject) {
    case FailureSubject::Settings: {
      std::string where = kSettingsName;
      // The line number is added only when the preset came from a known line. NoPresetLine returns
      // bare because its sentence already names the settings file. Other reasons end in 。, so the
      // advice follows directly.
      if (context.presetLine > 0) where += " の " + std::to_string(context.presetLine) + " 行目";
      if (facts.kind == FailureKind::NoPresetLine) return reason;
      return where + ": " + reason + kSettingsName + " を直してください。";
    }
    case FailureSubject::RecordFile: return "一時ファイル TmpFile.qvd に書き込めません: " + reason;
    case FailureSubject::Drawing: break;
  }
  // With no file selected there is no drawing name to put in front.
  if (facts.kind == FailureKind::NoFileSelected) return reason;
  if (facts.kind == FailureKind::FileOperation) {
    // The file list does not watch the disk: the file may have gone since it was listed.
    return context.drawingName + " を読めません: " + reason +
           (facts.number == ENOENT ? "フォルダーを開き直して確かめてください。" : "");
  }
  // Only failures in the reading loop with a positive line give a line number, as in "A.DXF の 12
  // 行目: …".
  if (outcome.stage == FailureStage::Loop && outcome.line > 0) {
    return context.drawingName + " の " + std::to_string(outcome.line) + " 行目: " + reason;
  }
  return context.drawingName + ": " + reason;
}

}  // namespace plenvo
