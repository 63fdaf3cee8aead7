/*
 * Drives one run of the classic reader as a state machine: RecognizeStep is called once per line.
 * In Idle it reads a three-line window (group 0, a name, then the first group) to enter a LAYER,
 * TEXT, LINE, ARC or CIRCLE state. In an entity state it takes each code/value pair into
 * registers, and on group 0 writes one record through the RecordWriter and goes back to Idle.
 * LAYER entries build the name table and per-layer pens that LINE entities later look up through
 * group 8. Only the text, arc and circle defaults are reset on entry, so coordinates and pens
 * carry over from an earlier entity unless the new one sets them.
 */
#include "classic/entity_recognizer.h"

#include <climits>
#include <cmath>

#include "records/pass_reasons.h"
#include "records/text_flags.h"
#include "rules/group_values.h"
#include "rules/linetype_pens.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"
#include "rules/value_rules.h"
#include "text/failure.h"

namespace plenvo {
namespace {

// Lies far outside the plus or minus 1e6 range CodeOf returns for a real code, so it matches no
// case in any step.
constexpr int kNoCode = INT_MIN;
// A pen-table slot that never holds a pen (slots 9 to 15 are always empty).
constexpr std::int16_t kNoPenSlot = 9;

// A group code read from slot 1: LeadingNumber, so 10, 010 and 10.0 are all code 10. A code
// that is not a whole number of sensible size matches no row.
int CodeOf(std::string_view text) {
  // Nearly every code is a few plain digits: read them at once.
  if (!text.empty() && text.size() <= 6) {
    // Reads plain digits directly: "10" and "010" give 10 here. "10.0" stops at the '.', so it
    // falls through to LeadingNumber.
    int value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      value = value * 10 + (text[i++] - '0');
    if (i == text.size()) return value;
  }
  // "10.5" is not whole and gives kNoCode; a NaN fails every comparison and also gives kNoCode.
  const double code = LeadingNumber(text);
  if (code >= -1.0e6 && code <= 1.0e6 && code == std::floor(code)) return static_cast<int>(code);
  return kNoCode;
}

// The C++ % keeps the sign: 18 gives 2, 256 gives 0, and -1 stays -1.
std::int16_t Mod16(std::int32_t n) { return static_cast<std::int16_t>(n % 16); }

// Alignment groups compare as text: "1.0" is not "1" and takes the default.
int AlignmentCode(std::string_view value) {
  // Only "0" to "3" count; "4", "01" or "1.0" give -1.
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') return value[0] - '0';
  return -1;
}

}  // namespace

EntityRecognizer::EntityRecognizer(const PenSetup& pens, RecordWriter& writer,
                                   ProgressHook progress)
    : pens_(pens), writer_(writer), progress_(std::move(progress)) {}

// Each of these three helpers hands the group code (slot 1) and its value (slot 2) together to the
// group value rules.
std::int32_t EntityRecognizer::Floored(const DrawingCursor& cursor, float scale) const {
  return GroupScaledFloor(cursor.window().Slot(1), cursor.window().Slot(2), scale);
}

std::int32_t EntityRecognizer::RoundedScaled(const DrawingCursor& cursor, float scale) const {
  return GroupScaledRound(cursor.window().Slot(1), cursor.window().Slot(2), scale);
}

std::int32_t EntityRecognizer::Rounded(const DrawingCursor& cursor) const {
  return GroupRounded(cursor.window().Slot(1), cursor.window().Slot(2));
}

void EntityRecognizer::ReportProgress(const DrawingCursor& cursor) {
  if (!progress_ || cursor.line() - lastProgress_ < kProgressLines) return;
  lastProgress_ = cursor.line();
  progress_(static_cast<float>(cursor.line()));
}

void EntityRecognizer::RecognizeStep(DrawingCursor& cursor) {
  if (state_ == RecognizerState::Idle) {
    StepIdle(cursor);
    return;
  }
  // Slot 1 holds a value, not a group code: only the start rows could hold, and they need Idle.
  if (cursor.line() % 2 == codeParity_) return;
  const int code = CodeOf(cursor.window().Slot(1));
  switch (state_) {
    case RecognizerState::LayerEntry: StepLayerEntry(cursor, code); break;
    case RecognizerState::TextEntity: StepText(cursor, code); break;
    case RecognizerState::LineEntity: StepLine(cursor, code); break;
    case RecognizerState::ArcEntity: StepArc(cursor, code); break;
    case RecognizerState::CircleEntity: StepCircle(cursor, code); break;
    case RecognizerState::Idle: break;
  }
}

void EntityRecognizer::NoteWatchedKind(const GroupPairWindow& window, std::string_view name) {
  // Once a kind is lost nothing more is noted, so lostKind_ keeps the first. Names outside 5 to 11
  // characters are never compared.
  if (wouldLose_ || name.size() < 5 || name.size() > 11) return;
  for (const auto& kind : watched_) {
    if (kind.size() == name.size() && EqualsUpperCased(name, kind) &&
        LeadingNumber(window.Slot(0)) == 0) {
      wouldLose_ = true;
      lostKind_ = kind;
      return;
    }
  }
}

void EntityRecognizer::StepIdle(const DrawingCursor& cursor) {
  const GroupPairWindow& window = cursor.window();
  const std::string_view name = window.Slot(1);
  // Three to six characters spans ARC to CIRCLE and LAYER.
  if (name.size() < 3 || name.size() > 6) {  // shorter or longer than every word
    if (!watched_.empty()) NoteWatchedKind(window, name);
    return;
  }
  RecognizerState next;
  // Every entity must open with group 8 and a LAYER entry with group 2.
  double startCode = 8;
  if (EqualsUpperCased(name, "LAYER")) {
    next = RecognizerState::LayerEntry;
    startCode = 2;
  } else if (EqualsUpperCased(name, "TEXT")) {
    next = RecognizerState::TextEntity;
  } else if (EqualsUpperCased(name, "LINE")) {
    next = RecognizerState::LineEntity;
  } else if (EqualsUpperCased(name, "ARC")) {
    next = RecognizerState::ArcEntity;
  } else if (EqualsUpperCased(name, "CIRCLE")) {
    next = RecognizerState::CircleEntity;
  } else {
    if (!watched_.empty()) NoteWatchedKind(window, name);
    return;
  }
  // For example, "0 / LINE / 5 / handle" has 5 in slot 2, not 8. After a group 0, the entity is
  // counted as passed over under its upper-cased kind; it becomes lostKind_ only if nothing was
  // lost before.
  if (LeadingNumber(window.Slot(2)) != startCode) {
    if (LeadingNumber(window.Slot(0)) == 0) {
      std::string kind(name);
      for (char& c : kind) c = UpperAscii(c);
      passedOver_.Add(pass_reasons::kClassicLayout, kind);
      if (!wouldLose_) lostKind_ = kind;
      wouldLose_ = true;
    }
    return;
  }
  // LINE and LAYER entries reset no registers here.
  state_ = next;
  codeParity_ = static_cast<std::int16_t>(cursor.line() % 2);
  switch (next) {
    case RecognizerState::TextEntity:
      rotationBits_ = 0;
      horizontalBits_ = 0;
      verticalBits_ = 8;
      break;
    case RecognizerState::ArcEntity:
      // An ARC or CIRCLE without group 40 keeps this radius.
      radius_ = 10;  // a plain 10, not scaled
      startAngle_ = 0;
      endAngle_ = 0;
      break;
    case RecognizerState::CircleEntity: radius_ = 10; break;
    default: break;
  }
}

// An unknown code returns without advancing; the value line after it is then skipped by the parity
// test.
void EntityRecognizer::StepCoordinate(DrawingCursor& cursor, int code) {
  switch (code) {
    case 10: x1_ = Floored(cursor, pens_.scaleX); break;
    case 20: y1_ = Floored(cursor, pens_.scaleY); break;
    // The alignment point of a TEXT replaces its insertion point once group 71 was seen.
    case 11: (alignPointFlag_ ? x1_ : x2_) = Floored(cursor, pens_.scaleX); break;
    case 21: (alignPointFlag_ ? y1_ : y2_) = Floored(cursor, pens_.scaleY); break;
    default: return;
  }
  cursor.Advance();
}

void EntityRecognizer::AppendLayerName(std::string_view name) {
  // layerCount_ is a 16-bit count: once it reaches 32767, any further layer throws.
  if (layerCount_ == INT16_MAX)
    throw Failure(FailureSubject::Drawing, OfKind(FailureKind::TooManyLayers));
  layerNames_.emplace_back(name);
  // For layers "A", "B", "A", the map holds A at 0 and B at 1, while layerNames_ holds three
  // names.
  firstLayerPosition_.try_emplace(layerNames_.back(), layerCount_);  // duplicates: first wins
  ++layerCount_;
}

void EntityRecognizer::SetLayerPen(int position, std::string_view pen) {
  // -1 comes from a LAYER entry that ended before any group 2.
  if (position < 0) return;
  const auto index = static_cast<std::size_t>(position);
  // Growing to the full name count keeps every appended position in range.
  if (layerPens_.size() <= index) layerPens_.resize(layerNames_.size());
  layerPens_[index] = pen;
}

void EntityRecognizer::StepLayerEntry(DrawingCursor& cursor, int code) {
  const std::string_view value = cursor.window().Slot(2);
  switch (code) {
    // No Advance: the value line is skipped by parity.
    case 2: AppendLayerName(value); return;
    case 6: {
      // Compared as written: a lower-case linetype name keeps the solid default.
      layerPens_.resize(layerNames_.size());
      if (layerCount_ > 0) {
        const auto style = LinetypePenStyle(value);
        layerPens_[static_cast<std::size_t>(layerCount_ - 1)] =
            PenCode(style ? *style : PenStyle::Solid);
      }
      cursor.Advance();
      return;
    }
    case 62: {
      // A switched-off layer (negative colour) and colours from 8 on count as colour 0.
      const double colour = LeadingNumber(value);
      // 3.5 rounds to 4; 7.6 rounds to 8 and stays 8. A NaN fails both tests and takes colour 0.
      if (colour >= 0 && colour < 8) {
        colorIndex_ = Mod16(RoundHalfEven(colour));
        cursor.Advance();
      } else {
        colorIndex_ = 0;
      }
      return;
    }
    case 0: {
      // Ordinal of the entry's last appended name, or -1 when it had none.
      const int ordinal = layerCount_ - 1;
      if (const auto pen = pens_.MappedPen(colorIndex_, ordinal)) SetLayerPen(ordinal, *pen);
      state_ = RecognizerState::Idle;
      colorIndex_ = kNoPenSlot;  // no colour pen until a LINE names one
      return;
    }
    default: StepCoordinate(cursor, code); return;
  }
}

void EntityRecognizer::StepText(DrawingCursor& cursor, int code) {
  const std::string_view value = cursor.window().Slot(2);
  switch (code) {
    case 40: textHeight_ = Floored(cursor, pens_.scaleText); break;
    case 1:
      // The value ABC becomes Text "ABC".
      textHead_.assign("Text \"");
      textHead_.append(value);
      textHead_.push_back('"');
      break;
    case 50: rotationBits_ = QuarterTurnBits(Rounded(cursor)); break;
    // Any value of group 71 sets the flag.
    case 71: alignPointFlag_ = true; break;
    case 72: horizontalBits_ = HorizontalBits(HorizontalOfGroup72(AlignmentCode(value))); break;
    case 73: verticalBits_ = VerticalBits(VerticalOfGroup73(AlignmentCode(value))); break;
    case 0:
      state_ = RecognizerState::Idle;
      // Cleared so that a following LINE's groups 11 and 21 go to its end point again.
      alignPointFlag_ = false;
      writer_.WriteTextRecord(
          textHead_, x1_, y1_, textHeight_,
          static_cast<std::int16_t>(rotationBits_ | horizontalBits_ | verticalBits_));
      ReportProgress(cursor);
      return;
    default: StepCoordinate(cursor, code); return;
  }
  cursor.Advance();
}

void EntityRecognizer::StepLine(DrawingCursor& cursor, int code) {
  const std::string_view value = cursor.window().Slot(2);
  switch (code) {
    case 8: {
      const auto found = firstLayerPosition_.find(value);
      if (found == firstLayerPosition_.end()) {
        // Also a drawing without a LAYER table: an unknown layer, not a failure.
        layerIndex_ = layerCount_;
        return;
      }
      const auto position = static_cast<std::size_t>(found->second);
      // A layer whose pen was never set gets an empty pen.
      linePen_ = position < layerPens_.size() ? layerPens_[position] : std::string_view();
      layerIndex_ = found->second;
      break;
    }
    case 62: colorIndex_ = Mod16(Rounded(cursor)); break;
    case 6: {
      // Unlike the LAYER table, a LINE's linetype is upper-cased first, so "dashed" matches.
      std::string upper(value);
      for (char& c : upper) c = UpperAscii(c);
      if (const auto style = LinetypePenStyle(upper)) linePen_ = PenCode(*style);
      break;  // BYLAYER and unknown names keep the layer's pen
    }
    case 0:
      // A mapped pen replaces the linetype or layer pen.
      if (const auto pen = pens_.MappedPen(colorIndex_, layerIndex_)) linePen_ = *pen;
      writer_.WriteLineRecord(x1_, y1_, x2_, y2_, linePen_);
      state_ = RecognizerState::Idle;
      ReportProgress(cursor);
      return;
    default: StepCoordinate(cursor, code); return;
  }
  cursor.Advance();
}

void EntityRecognizer::StepArc(DrawingCursor& cursor, int code) {
  switch (code) {
    case 40: radius_ = RoundedScaled(cursor, pens_.scaleY); break;
    // % keeps the sign: 450 gives 90, and -90 stays -90.
    case 50: startAngle_ = Rounded(cursor) % 360; break;
    case 51: endAngle_ = Rounded(cursor) % 360; break;
    case 0:
      state_ = RecognizerState::Idle;
      // Equal angles, such as 0 and 360 (both 0 after % 360), write no record and report no
      // progress.
      if (startAngle_ != endAngle_) {
        writer_.WriteArcRecord(x1_, y1_, radius_, startAngle_, endAngle_);
        ReportProgress(cursor);
      }
      return;
    default: StepCoordinate(cursor, code); return;
  }
  cursor.Advance();
}

void EntityRecognizer::StepCircle(DrawingCursor& cursor, int code) {
  switch (code) {
    case 40:
      radius_ = RoundedScaled(cursor, pens_.scaleY);
      // This switch returns in every case, so the value line is advanced here.
      cursor.Advance();
      return;
    case 0:
      state_ = RecognizerState::Idle;
      writer_.WriteCircleRecord(x1_, y1_, radius_);
      ReportProgress(cursor);
      return;
    default: StepCoordinate(cursor, code); return;
  }
}

}  // namespace plenvo
