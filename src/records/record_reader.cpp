/*
 * Parses record lines back into Line, Arc and Text shapes, with a nullopt result for any line that
 * does not fit. ReadRecordShape picks a reader by the line's prefix. Line and Arc split the line
 * at single spaces through Fields, take numbers in order and read the pen from the remaining tail.
 * Text is parsed from the end, because its quoted text may hold spaces and quotes.
 */
#include "records/record_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "rules/pen_codes.h"

namespace plenvo {
namespace {

// Reads one field after another; fields are separated by exactly one space.
class Fields {
 public:
  explicit Fields(std::string_view line) : line_(line) {}

  std::optional<std::string_view> Next() {
    if (at_ > line_.size()) return std::nullopt;
    std::size_t end = line_.find(' ', at_);
    if (end == std::string_view::npos) end = line_.size();
    const std::string_view field = line_.substr(at_, end - at_);
    at_ = end + 1;
    // A doubled, leading or trailing space makes an empty field, which ends the line's reading as
    // a failure.
    if (field.empty()) return std::nullopt;
    return field;
  }

  std::optional<double> NextNumber() {
    const auto field = Next();
    if (!field) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(field->data(), field->data() + field->size(), value);
    // The whole field must parse; from_chars takes no leading '+' and ignores the locale. It
    // accepts "inf" and "nan", which isfinite then rejects.
    if (error != std::errc() || end != field->data() + field->size() || !std::isfinite(value)) {
      return std::nullopt;
    }
    return value;
  }

  // Everything after the last field read, with the space that separates it.
  std::string_view Tail() const {
    // at_ - 1 is the space after the last field read, so the tail starts with it; it is empty when
    // nothing follows.
    return at_ > line_.size() ? std::string_view() : line_.substr(at_ - 1);
  }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
};

RecordPen PenOfTail(std::string_view tail) {
  // An empty tail means the record named no pen.
  if (tail.empty()) return RecordPen::None;
  constexpr std::array<std::pair<PenStyle, RecordPen>, 7> kPens = {{
      {PenStyle::Wire, RecordPen::Wire},
      {PenStyle::Bus, RecordPen::Bus},
      {PenStyle::Solid, RecordPen::Solid},
      {PenStyle::Dotted, RecordPen::Dotted},
      {PenStyle::Dashed, RecordPen::Dashed},
      {PenStyle::DashDot, RecordPen::DashDot},
      {PenStyle::DashDotDot, RecordPen::DashDotDot},
  }};
  for (const auto& [style, pen] : kPens) {
    if (tail == PenCode(style)) return pen;
  }
  // A tail that matches none of the known codes is still a readable record, with pen Other.
  return RecordPen::Other;
}

std::optional<RecordShape> ReadLine(std::string_view line) {
  Fields fields(line);
  // The first field is the keyword that ReadRecordShape already matched.
  fields.Next();
  LineShape shape;
  for (double* value : {&shape.x1, &shape.y1, &shape.x2, &shape.y2}) {
    const auto number = fields.NextNumber();
    if (!number) return std::nullopt;
    *value = *number;
  }
  shape.pen = PenOfTail(fields.Tail());
  return shape;
}

std::optional<RecordShape> ReadArc(std::string_view line) {
  Fields fields(line);
  // As in ReadLine, the keyword is skipped unchecked.
  fields.Next();
  ArcShape shape;
  for (double* value : {&shape.cx, &shape.cy, &shape.radius}) {
    const auto number = fields.NextNumber();
    if (!number) return std::nullopt;
    *value = *number;
  }
  // The circle record's tail " 0 0 8 1 0 0" holds its two angles before the pen.
  for (double* value : {&shape.startAngle, &shape.endAngle}) {
    const auto number = fields.NextNumber();
    if (!number) return std::nullopt;
    *value = *number;
  }
  shape.pen = PenOfTail(fields.Tail());
  return shape;
}

std::optional<RecordShape> ReadText(std::string_view line) {
  // Text "..." x y height flags: the text may hold quotes itself, so the numbers are taken
  // from the end and the text runs to the last quote before them.
  constexpr std::string_view kHead = "Text \"";
  std::array<std::string_view, 4> numbers;
  std::string_view rest = line;
  // The last four space-separated pieces fill numbers from index 3 down to 0. `Text "a b" 1 2 3 0`
  // leaves rest as `Text "a b"`. Stopping before kHead keeps a split from reaching into the
  // opening quote.
  for (std::size_t i = numbers.size(); i-- > 0;) {
    const std::size_t space = rest.rfind(' ');
    if (space == std::string_view::npos || space < kHead.size()) return std::nullopt;
    numbers[i] = rest.substr(space + 1);
    rest = rest.substr(0, space);
  }
  // The text runs from after the opening quote to the final closing quote, with any quotes between
  // them kept.
  if (rest.size() < kHead.size() + 1 || rest.back() != '"') return std::nullopt;
  TextShape shape;
  shape.text = rest.substr(kHead.size(), rest.size() - kHead.size() - 1);
  for (std::size_t i = 0; i < 3; ++i) {
    double* value = i == 0 ? &shape.x : i == 1 ? &shape.y : &shape.height;
    const auto [end, error] =
        std::from_chars(numbers[i].data(), numbers[i].data() + numbers[i].size(), *value);
    if (numbers[i].empty() || error != std::errc() ||
        end != numbers[i].data() + numbers[i].size() || !std::isfinite(*value)) {
      return std::nullopt;
    }
  }
  // flags must be a whole number within int16; a value out of range makes from_chars fail and the
  // line unreadable.
  std::int16_t flags = 0;
  const auto [end, error] =
      std::from_chars(numbers[3].data(), numbers[3].data() + numbers[3].size(), flags);
  if (numbers[3].empty() || error != std::errc() || end != numbers[3].data() + numbers[3].size()) {
    return std::nullopt;
  }
  shape.flags = flags;
  return shape;
}

}  // namespace

// The prefixes are checked only here, so each reader relies on being called with its own keyword.
std::optional<RecordShape> ReadRecordShape(std::string_view line) {
  if (line.starts_with("Line ")) return ReadLine(line);
  if (line.starts_with("Arc ")) return ReadArc(line);
  // The Text prefix includes the opening quote, which ReadText then skips with kHead.
  if (line.starts_with("Text \"")) return ReadText(line);
  return std::nullopt;
}

}  // namespace plenvo
