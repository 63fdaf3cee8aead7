#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/group_pair_window.h"
#include "records/record_writer.h"

namespace plenvo {

class LineReader;
struct PenSetup;

// A conversion step that cannot go on: a value that is not a number, a number that does not
// fit, the end of the file where a value was expected. what() says which, for the user.
class ConvertFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window over the drawing and the 0-based number of the line in slot 2.
struct DrawingCursor {
  GroupPairWindow window;
  std::int32_t lineCounter = 0;
  LineReader* input = nullptr;
  // The window refers to the reader's bytes instead of copying them; set only where the
  // reader detaches the window before it reuses its buffer.
  bool borrowLines = false;

  // Takes the pair in slots 1 and 2: slot 0 takes slot 1, slot 1 slot 2, slot 2 the next line,
  // and lineCounter goes up by one. Reading past the end is a ConvertFailure.
  void AdvanceWindow();
};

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

  EntityRecognizer(const PenSetup& pens, RecordWriter& writer, ProgressHook progress);

  // One step: cursor.window has just moved on by one line and stepParity is
  // cursor.lineCounter % 2. Throws ConvertFailure, TextFileError (a failed record write).
  void RecognizeStep(DrawingCursor& cursor, int stepParity);

  // Entity names (and layer entries) passed over because another group stood between the
  // name and its first group 8 (or 2): newer DXF writers put handles there.
  std::int64_t passedOverNames() const { return passedOverNames_; }
  RecognizerState state() const { return state_; }

 private:
  void StepIdle(const DrawingCursor& cursor);
  void StepLayerEntry(DrawingCursor& cursor, int code);
  void StepText(DrawingCursor& cursor, int code);
  void StepLine(DrawingCursor& cursor, int code);
  void StepArc(DrawingCursor& cursor, int code);
  void StepCircle(DrawingCursor& cursor, int code);
  // Rows every state but Idle shares: coordinates 10, 20, 11, 21. True when the code was one.
  bool StepCoordinate(DrawingCursor& cursor, int code);

  void AppendLayerName(std::string_view name);
  void SetLayerPen(int position, std::string_view pen);
  void Written(const DrawingCursor& cursor);

  std::int32_t Scaled(const DrawingCursor& cursor, float scale, bool floored) const;
  std::int32_t Rounded(const DrawingCursor& cursor) const;

  const PenSetup& pens_;
  RecordWriter& writer_;
  ProgressHook progress_;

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

  std::int64_t passedOverNames_ = 0;
};

}  // namespace plenvo
