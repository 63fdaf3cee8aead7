#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace plenvo {

// What went wrong, as a kind that each message is written from: the command line's English here
// (EnglishReason), the window's Japanese in the shell. The facts a kind names travel with it in
// FailureFacts; a new kind needs a row in both tables (the compiler finds a missing one).
enum class FailureKind {
  Unspecified,            // none of these: the reason text is all there is
  FileOperation,          // opening, reading, writing or closing a file failed; number: errno
  NoFileSelected,         // the run was started without a drawing
  BinaryDrawing,          // a binary DXF
  TooManyLines,           // number: the most lines a drawing may have
  EndsAfterGroup,         // the file ends right after a group code; value: the group code
  GroupCodeNotANumber,    // value: the group code line
  NotANumber,             // value, group
  BeyondScaledRange,      // value, group: does not fit in 32 bits once scaled
  BeyondRange,            // value, group: does not fit in 32 bits
  CoordinateBeyondRange,  // group: "x", "y", "radius" or "height", once scaled
  AngleBeyondRange,
  ChordBeyondRange,
  TooManyLayers,
  NoPresetLine,        // name: the preset
  TooFewPresetFields,  // name; number: its fields; needed: the fields a preset needs
  ScaleBeyondRange,    // name: the preset
};

// Every kind, for tables that must cover them all.
inline constexpr std::array<FailureKind, 17> kFailureKinds = {
    FailureKind::Unspecified,           FailureKind::FileOperation,
    FailureKind::NoFileSelected,        FailureKind::BinaryDrawing,
    FailureKind::TooManyLines,          FailureKind::EndsAfterGroup,
    FailureKind::GroupCodeNotANumber,   FailureKind::NotANumber,
    FailureKind::BeyondScaledRange,     FailureKind::BeyondRange,
    FailureKind::CoordinateBeyondRange, FailureKind::AngleBeyondRange,
    FailureKind::ChordBeyondRange,      FailureKind::TooManyLayers,
    FailureKind::NoPresetLine,          FailureKind::TooFewPresetFields,
    FailureKind::ScaleBeyondRange,
};
static_assert(static_cast<int>(kFailureKinds.back()) + 1 == kFailureKinds.size());

// A failure's kind and the facts its message names. value is already shown as messages show
// a drawing's value (ShownValue); reason is the English text of an Unspecified failure.
struct FailureFacts {
  FailureKind kind = FailureKind::Unspecified;
  std::string value;
  std::string group;
  std::string name;
  std::int64_t number = 0;
  std::int64_t needed = 0;
  std::string reason;
};

// The facts of a kind that names nothing more, or a number (a limit; errno).
FailureFacts OfKind(FailureKind kind, std::int64_t number = 0);
// A value of the drawing as shown, and its group.
FailureFacts OfValue(FailureKind kind, std::string shownValue, std::string group = {});
// A preset by name, with its fields and the fields needed.
FailureFacts OfPreset(FailureKind kind, std::string name, std::int64_t fields = 0,
                      std::int64_t needed = 0);
// A failure of no particular kind: its reason says it all.
FailureFacts OfReason(std::string reason);

// The reason in English, as the command line shows it after "ConvertErr".
std::string EnglishReason(const FailureFacts& facts);

}  // namespace plenvo
