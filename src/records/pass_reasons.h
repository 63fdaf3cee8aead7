#pragma once

#include <string_view>

// Why an entity was passed over, as the command line's summary shows it. The window's message
// translates each of these, so a reader says why with one of them.
namespace plenvo::pass_reasons {

// The classic rules read only an entity whose name is followed directly by its layer group.
inline constexpr std::string_view kClassicLayout = "not laid out as the classic rules read it";

inline constexpr std::string_view kNoRecordForm = "no record form";
inline constexpr std::string_view kPaperSpace = "in paper space";
inline constexpr std::string_view kInvisible = "invisible";
inline constexpr std::string_view kLayerOff = "on a layer that is off";
inline constexpr std::string_view kLayerFrozen = "on a layer that is frozen";
inline constexpr std::string_view kTilted = "not in the drawing plane";
inline constexpr std::string_view kNoSeqend = "without SEQEND";
inline constexpr std::string_view kUnknownBlock = "the block does not exist";
inline constexpr std::string_view kSelfInsert = "the block inserts itself";
inline constexpr std::string_view kTooDeep = "nested more than 16 deep";
inline constexpr std::string_view kTooMany = "would draw more than 10000000 primitives";
inline constexpr std::string_view kTruncated = "the file ends inside it";
inline constexpr std::string_view kTooLarge = "more than 200000 groups";
inline constexpr std::string_view kEmptyArc = "start and end angle are equal";
inline constexpr std::string_view kOrphan = "outside its POLYLINE or INSERT";
inline constexpr std::string_view kUnequalScale = "squashed to a point";
inline constexpr std::string_view kLateExtrusion =
    "extrusion after 65536 vertices (drawn unmirrored)";
inline constexpr std::string_view kOutOfRange = "outside the records' range once computed";
inline constexpr std::string_view kAttributeDefinition = "an attribute definition";
inline constexpr std::string_view kExternalReference = "external reference";
// A curve the flattening refused starts with this, then says what is wrong with it.
inline constexpr std::string_view kNotACurve = "not a curve: ";
inline constexpr std::string_view kCapped =
    "drawn with 1000000 segments, coarser than a record unit";
// The drawing's own values, scaled, do not fit in the records (see kOutOfRange for computed ones).
inline constexpr std::string_view kOutsideRange = "outside the records' range";
inline constexpr std::string_view kProxyBroken = "proxy graphics broken off";
inline constexpr std::string_view kProxyPart = "part of its proxy graphics has no record form";
inline constexpr std::string_view kNoLeaderPath = "a leader with fewer than two points";

}  // namespace plenvo::pass_reasons
