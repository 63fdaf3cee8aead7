/*
 * Builds the FailureFacts for each shape of failure and words them in English. Each builder starts
 * from a default FailureFacts, so the fields a kind does not name stay empty or zero, and OfReason
 * leaves kind at Unspecified. EnglishReason switches on the kind and reads only the fields that
 * kind carries. A FileOperation failure is worded through ErrnoText, declared in failure.h.
 */
#include "text/failure_kind.h"

#include <utility>

#include "text/failure.h"

namespace plenvo {

FailureFacts OfKind(FailureKind kind, std::int64_t number) {
  FailureFacts facts;
  facts.kind = kind;
  facts.number = number;
  return facts;
}

FailureFacts OfValue(FailureKind kind, std::string shownValue, std::string group) {
  FailureFacts facts;
  facts.kind = kind;
  facts.value = std::move(shownValue);
  facts.group = std::move(group);
  return facts;
}

// For TooFewPresetFields, preset P with fields 5 and needed 7 reads "preset P has 5 fields, 7 are
// needed" in EnglishReason.
FailureFacts OfPreset(FailureKind kind, std::string name, std::int64_t fields,
                      std::int64_t needed) {
  FailureFacts facts;
  facts.kind = kind;
  facts.name = std::move(name);
  facts.number = fields;
  facts.needed = needed;
  return facts;
}

FailureFacts OfReason(std::string reason) {
  FailureFacts facts;
  facts.reason = std::move(reason);
  return facts;
}

std::string EnglishReason(const FailureFacts& f) {
  switch (f.kind) {
    // An Unspecified failure names no facts, so the text given to OfReason is returned unchanged.
    case FailureKind::Unspecified: return f.reason;
    // number holds errno here and is narrowed to int, the type ErrnoText takes.
    case FailureKind::FileOperation: return ErrnoText(static_cast<int>(f.number));
    case FailureKind::NoFileSelected: return "no file is selected";
    case FailureKind::BinaryDrawing:
      return "binary DXF is not supported: save the drawing as ASCII DXF";
    case FailureKind::TooManyLines:
      return "the file has more than " + std::to_string(f.number) + " lines";
    case FailureKind::EndsAfterGroup:
      return "the file ends right after group " + f.value + "'s value";
    case FailureKind::GroupCodeNotANumber:
      return "group code \"" + f.value + "\" is not a whole number";
    case FailureKind::NotANumber:
      return "value \"" + f.value + "\" of group " + f.group + " is not a number";
    case FailureKind::BeyondScaledRange:
      return "value " + f.value + " of group " + f.group + " does not fit in 32 bits after scaling";
    case FailureKind::BeyondRange:
      return "value " + f.value + " of group " + f.group + " does not fit in 32 bits";
    case FailureKind::CoordinateBeyondRange:
      return f.group + " does not fit in 32 bits after scaling";
    case FailureKind::AngleBeyondRange: return "an angle does not fit in 32 bits";
    case FailureKind::ChordBeyondRange: return "the chord of this ARC does not fit in 32 bits";
    case FailureKind::TooManyLayers: return "the drawing has more than 32767 layers";
    case FailureKind::NoPresetLine: return "the settings file has no line for preset " + f.name;
    case FailureKind::TooFewPresetFields:
      return "preset " + f.name + " has " + std::to_string(f.number) + " fields, " +
             std::to_string(f.needed) + " are needed";
    case FailureKind::ScaleBeyondRange:
      return "the scale of preset " + f.name + " is beyond the single-precision range";
  }
  // Every enumerator returns above, so only a value outside them gets here; the reason text is
  // then shown.
  return f.reason;
}

}  // namespace plenvo
