/*
 * Reads a drawing two lines at a time: a code line parsed into an integer, then a value line kept
 * both as written and trimmed. The lines counter counts every line read, so pair.line is the
 * value's own line and a failure names the code's line. A malformed code throws, and a code with
 * nothing after it marks the input truncated.
 */
#include "dxf/group_reader.h"

#include <charconv>
#include <cmath>

#include "dxf/drawing_failure.h"
#include "rules/shown_value.h"
#include "rules/trim_spaces.h"
#include "rules/value_rules.h"
#include "text/line_reader.h"

namespace plenvo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Codes are whole numbers; writers pad them with blanks on either side, and a few write them
// as 010 or 10.0, which the classic reader also reads as 10.
bool ParseCode(std::string_view text, int& code) {
  // Only spaces and tabs are trimmed here.
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  const char* begin = text.data() + first;
  const char* end = text.data() + last;
  if (begin == end) return false;
  const auto result = std::from_chars(begin, end, code);
  // Fast path: a plain integer that fills the trimmed text, such as "010", which parses as 10.
  if (result.ec == std::errc() && result.ptr == end) return true;
  try {
    const double value = StrictNumber(std::string_view(begin, last - first));
    // "10.0" gives 10 while "10.5" is refused, and the ±1e6 bound also keeps the cast within int.
    if (value != std::floor(value) || value < -1.0e6 || value > 1.0e6) return false;
    code = static_cast<int>(value);
    return true;
  } catch (const ValueRuleError&) {
    return false;
  }
}

}  // namespace

bool GroupReader::Next(GroupPair& pair) {
  if (input_.AtEnd()) return false;
  const std::string_view codeLine = input_.ReadLine();
  ++lines_;
  int code = 0;
  if (!ParseCode(codeLine, code)) {
    throw DrawingFailure(lines_, OfValue(FailureKind::GroupCodeNotANumber, ShownValue(codeLine)));
  }
  // The code line was read and counted, but there is no value line for it.
  if (input_.AtEnd()) {
    truncated_ = true;
    return false;
  }
  pair.code = code;
  pair.untrimmed = input_.ReadLine();
  pair.value = TrimSpaces(pair.untrimmed);
  pair.line = ++lines_;
  return true;
}

}  // namespace plenvo
