#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classic/entity_recognizer.h"
#include "run/drawing_reader.h"

namespace plenvo {

class DrawingCursor;

// The classic rules behind the reader interface: the three-line window moved over the drawing,
// one recognizer step a line.
class ClassicDrawingReader final : public DrawingReader {
 public:
  ClassicDrawingReader(const PenSetup& pens, RecordWriter& writer,
                       EntityRecognizer::ProgressHook progress);
  ~ClassicDrawingReader() override;

  // Read stops as soon as the classic rules would lose an entity of one of these kinds, or pass
  // one over (see EntityRecognizer::WatchKinds); stopped() then tells.
  void StopWhenLosing(std::vector<std::string> kinds);
  bool stopped() const { return stopped_; }
  const std::string& lostKind() const { return recognizer_.lostKind(); }
  // Reads on from where Read stopped, to the end, without stopping again.
  void ReadOn();

  void Read(LineReader& input) override;
  void LetGo() override;
  const PassedOver& passedOver() const override { return recognizer_.passedOver(); }
  std::int64_t FailureLine() const override;
  // Entity names passed over because a group stood between the name and its layer group.
  std::int64_t passedOverNames() const { return recognizer_.passedOverNames(); }

 private:
  EntityRecognizer recognizer_;
  std::unique_ptr<DrawingCursor> cursor_;
  std::int64_t failureLine_ = 1;  // kept when the cursor goes
  bool watching_ = false;
  bool stopped_ = false;
};

}  // namespace plenvo
