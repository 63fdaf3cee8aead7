#include "shell/completion_message.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "records/pass_reasons.h"

// The texts in this file are UTF-8, as every text the shell hands to WindowServices.

namespace plenvo {
namespace {

namespace reasons = pass_reasons;

constexpr std::string_view kCompletion =
    "\r\nデータをクリップボードに転送完\r\nＱｖ　ＣＡＤに貼り付けて下さい";

// Each reason a reader gives, with its clause. A reason added to pass_reasons.h gets its row
// here (the shell's tests read that header and find a reason without one).
constexpr std::pair<std::string_view, std::string_view> kClauses[] = {
    {reasons::kClassicLayout, "従来方式では読めない書き方"},
    {reasons::kNoRecordForm, "貼り付けデータにない種類"},
    {reasons::kPaperSpace, "ペーパー空間にある"},
    {reasons::kInvisible, "非表示の図形"},
    {reasons::kLayerOff, "表示オフのレイヤにある"},
    {reasons::kLayerFrozen, "フリーズしたレイヤにある"},
    {reasons::kTilted, "図面の平面から傾いている"},
    {reasons::kNoSeqend, "終わりの SEQEND がない"},
    {reasons::kUnknownBlock, "挿入するブロックがない"},
    {reasons::kSelfInsert, "ブロックが自分自身を挿入している"},
    {reasons::kTooDeep, "ブロックの入れ子が 16 段を超える"},
    {reasons::kTooMany, "描く図形が 1000 万個を超える"},
    {reasons::kTruncated, "途中でファイルが終わっている"},
    {reasons::kTooLarge, "項目（グループ）が 20 万個を超える"},
    {reasons::kEmptyArc, "始まりと終わりの角度が同じ円弧"},
    {reasons::kOrphan, "POLYLINE や INSERT の外にある"},
    {reasons::kUnequalScale, "尺度で点につぶれる"},
    {reasons::kLateExtrusion, "押し出し方向が頂点 65536 個より後にある（反転せずに変換）"},
    {reasons::kOutOfRange, "計算した座標が貼り付けデータの範囲を超える"},
    {reasons::kAttributeDefinition, "属性定義"},
    {reasons::kExternalReference, "外部参照"},
    {reasons::kNotACurve, "曲線として描けない"},
    {reasons::kCapped, "線分 100 万本で描いた（1 単位より粗い）"},
    {reasons::kOutsideRange, "倍率を掛けた座標が貼り付けデータの範囲を超える"},
    {reasons::kProxyBroken, "代理グラフィックスが途中で壊れている"},
    {reasons::kProxyPart, "代理グラフィックスの一部が貼り付けデータにない種類"},
    {reasons::kNoLeaderPath, "点が 2 つ未満の引出線"},
};

// Names at most this many reasons, and this many kinds for each, with their counts.
constexpr std::size_t kMostReasonsShown = 5;
constexpr std::size_t kMostKindsShown = 5;

// One line per reason: "・HATCH 509、SOLID 509（貼り付けデータにない種類）".
std::string PassedOverLines(const PassedOver& passedOver) {
  struct Reason {
    std::string clause;
    std::vector<std::pair<std::string, std::int64_t>> kinds;
  };
  std::vector<Reason> reasons;
  for (const auto& entry : passedOver.counts()) {
    const std::string clause = PassReasonClause(entry.reason);
    auto reason = std::find_if(reasons.begin(), reasons.end(),
                               [&](const Reason& r) { return r.clause == clause; });
    if (reason == reasons.end()) reason = reasons.insert(reasons.end(), Reason{clause, {}});
    auto kind = std::find_if(reason->kinds.begin(), reason->kinds.end(),
                             [&](const auto& k) { return k.first == entry.kind; });
    if (kind == reason->kinds.end()) {
      reason->kinds.emplace_back(entry.kind, entry.count);
    } else {
      kind->second += entry.count;
    }
  }
  std::string text;
  for (std::size_t i = 0; i < reasons.size() && i < kMostReasonsShown; ++i) {
    text += "\r\n・";
    const auto& kinds = reasons[i].kinds;
    for (std::size_t k = 0; k < kinds.size() && k < kMostKindsShown; ++k) {
      if (k > 0) text += "、";
      text += kinds[k].first + " " + std::to_string(kinds[k].second);
    }
    if (kinds.size() > kMostKindsShown) {
      text += "、ほか " + std::to_string(kinds.size() - kMostKindsShown) + " 種類";
    }
    text += "（" + reasons[i].clause + "）";
  }
  if (reasons.size() > kMostReasonsShown) {
    text += "\r\n・ほかに " + std::to_string(reasons.size() - kMostReasonsShown) + " つの理由";
  }
  return text;
}

bool ClassicRulesPassedOver(const PassedOver& passedOver) {
  for (const auto& entry : passedOver.counts()) {
    if (entry.reason == reasons::kClassicLayout) return true;
  }
  return false;
}

// The paragraph of what did not arrive as it is in the drawing; empty when nothing.
std::string LossParagraph(const RunResult& result) {
  std::string text;
  if (!result.passedOver.empty()) {
    text += "\r\n\r\n変換しなかった図形：" + PassedOverLines(result.passedOver);
  }
  if (ClassicRulesPassedOver(result.passedOver)) {
    text += "\r\nplenvo.ini の DXF: の行を DXF:modern にすると読めます。";
  }
  if (result.replacedCharacters > 0) {
    text += "\r\n\r\nShift_JIS で表せない " + std::to_string(result.replacedCharacters) +
            " 文字を ? に置き換えました。";
  }
  return text;
}

}  // namespace

std::string PassReasonClause(std::string_view reason) {
  for (const auto& [english, clause] : kClauses) {
    // A refused curve's reason goes on to say what is wrong with it.
    if (english == reasons::kNotACurve ? reason.starts_with(english) : reason == english) {
      return std::string(clause);
    }
  }
  return std::string(reason);
}

std::string CompletionMessage(const RunResult& result) {
  return std::string(kCompletion) + LossParagraph(result);
}

std::string NoRecordsMessage(const RunResult& result, const std::string& drawingName) {
  std::string text = drawingName +
                     " から変換できた図形はありません。\r\n"
                     "クリップボードには何も転送していません。";
  if (result.passedOver.empty()) return text + "\r\n\r\n図面に線・円弧・円・文字がありません。";
  return text + LossParagraph(result);
}

}  // namespace plenvo
