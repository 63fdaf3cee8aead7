#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/passed_over.h"
#include "records/record_writer.h"
#include "rules/drawing_cursor.h"

namespace plenvo {

struct PenSetup;

enum class RecognizerState : std::int16_t {
  Idle = 0,
  LayerEntry = 1,
  TextEntity = 2,
  LineEntity = 3,
  ArcEntity = 4,
  CircleEntity = 5,
};

// Turns LAYER table entries and TEXT, LINE, ARC and CIRCLE entities into record lines, one
// decision per step. All of its registers belong to one run; a new run makes a new recognizer.
class EntityRecognizer {
 public:
  using ProgressHook = std::function<void(float)>;
  static constexpr std::int32_t kProgressLines = 4096;

  EntityRecognizer(const PenSetup& pens, RecordWriter& writer, ProgressHook progress);

  // One step: the cursor has just moved on by one line; a step may move it further. Throws
  // Failure (a value that is not a number, the end of the file inside an entity, a failed
  // record write).
  void RecognizeStep(DrawingCursor& cursor);

  // Entity names (and layer entries) passed over because another group stood between the
  // name and its first group 8 (or 2): newer DXF writers put handles there.
  std::int64_t passedOverNames() const { return passedOver_.total(); }
  // The same entities by kind, with the reason the summary and the window show.
  const PassedOver& passedOver() const { return passedOver_; }
  RecognizerState state() const { return state_; }

  // Entity kinds the classic rules do not read but another reader draws: once one of them
  // stands after a group code 0, or an entity is passed over, wouldLose() turns true. The
  // names are upper-case.
  void WatchKinds(std::vector<std::string> kinds) { watched_ = std::move(kinds); }
  bool wouldLose() const { return wouldLose_; }
  // The first watched kind met, or the first kind passed over.
  const std::string& lostKind() const { return lostKind_; }

 private:
  void StepIdle(const DrawingCursor& cursor);
  void NoteWatchedKind(const GroupPairWindow& window, std::string_view name);
  void StepLayerEntry(DrawingCursor& cursor, int code);
  void StepText(DrawingCursor& cursor, int code);
  void StepLine(DrawingCursor& cursor, int code);
  void StepArc(DrawingCursor& cursor, int code);
  void StepCircle(DrawingCursor& cursor, int code);
  // Rows every state but Idle shares: coordinates 10, 20, 11, 21.
  void StepCoordinate(DrawingCursor& cursor, int code);

  void AppendLayerName(std::string_view name);
  void SetLayerPen(int position, std::string_view pen);
  // After a record: the progress bar shows the line reached, once every kProgressLines lines
  // at most (a bar a few hundred pixels wide needs no more, and each report costs the window).
  void ReportProgress(const DrawingCursor& cursor);

  // Slot 2's value by the value rules, for the group in slot 1.
  std::int32_t Floored(const DrawingCursor& cursor, float scale) const;
  std::int32_t RoundedScaled(const DrawingCursor& cursor, float scale) const;
  std::int32_t Rounded(const DrawingCursor& cursor) const;

  const PenSetup& pens_;
  RecordWriter& writer_;
  ProgressHook progress_;
  std::int32_t lastProgress_ = 0;  // the line last reported

  RecognizerState state_ = RecognizerState::Idle;
  std::int16_t codeParity_ = 0;
  std::int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  std::int32_t radius_ = 0, startAngle_ = 0, endAngle_ = 0, textHeight_ = 0;
  std::int16_t rotationBits_ = 0, horizontalBits_ = 0, verticalBits_ = 0;
  bool alignPointFlag_ = false;
  std::int16_t colorIndex_ = 0, layerIndex_ = 0, layerCount_ = 0;
  // Pens point at the static pen codes or at the pen table, which outlive the run.
  std::string_view linePen_;
  std::string textHead_;

  std::vector<std::string> layerNames_;
  std::vector<std::string_view> layerPens_;
  // Looked up by the view in the window, without a copy per LINE.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, std::int16_t, NameHash, std::equal_to<>> firstLayerPosition_;

  PassedOver passedOver_;
  std::vector<std::string> watched_;
  bool wouldLose_ = false;
  std::string lostKind_;
};

}  // namespace plenvo
