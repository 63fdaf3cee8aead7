#include "dxf/drawing_text.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "text/utf8.h"

namespace plenvo {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr int kUtf8Page = 65001;

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The number after a prefix ("ANSI_932" after "ANSI_"), or 0.
int NumberAfter(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return 0;
  const std::string_view digits = text.substr(prefix.size());
  if (digits.size() > 5) return 0;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number <= 0) return 0;
  return number;
}

// The code page number of a records code page name ("CP932", "cp932", "WINDOWS-1252"), or 0.
int RecordsPageNumber(const std::string& name) {
  const std::string upper = UpperAscii(name);
  if (upper == "UTF-8" || upper == "UTF8") return kUtf8Page;
  if (upper == "SHIFT_JIS" || upper == "SJIS" || upper == "MS932") return 932;
  if (const int number = NumberAfter(upper, "CP")) return number;
  return NumberAfter(upper, "WINDOWS-");
}

// Whether a byte starts a double-byte character in the code page.
bool IsLeadByte(int page, unsigned char byte) {
  switch (page) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    case 1361:
      return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) ||
             (byte >= 0xE0 && byte <= 0xF9);
    default: return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The four hex digits at text[at], or -1.
int FourHexDigits(std::string_view text, std::size_t at) {
  if (text.size() < at + 4) return -1;
  int value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int digit = HexValue(text[at + k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Ill-formed bytes of a text read as UTF-8 become U+FFFD, one per byte.
std::string WellFormedUtf8(std::string_view text) {
  if (IsWellFormedUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      AppendUtf8(out, kReplacementCharacter);
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

bool HasNonAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

int DrawingCodePageNumber(std::string_view dwgCodePage) {
  const std::string name = UpperAscii(TrimBlanks(dwgCodePage));
  if (name == "UTF-8" || name == "UTF8") return kUtf8Page;
  if (name == "SHIFT_JIS" || name == "SHIFT-JIS" || name == "SHIFTJIS" || name == "SJIS" ||
      name == "MS932") {
    return 932;
  }
  if (name == "BIG5") return 950;
  if (name == "GB2312") return 936;
  if (name == "KSC5601") return 949;
  if (name == "JOHAB") return 1361;
  if (const int number = NumberAfter(name, "ANSI_")) return number;
  if (const int number = NumberAfter(name, "DOS")) return number;
  return NumberAfter(name, "CP");
}

DrawingText::DrawingText(std::string_view acadVersion, std::string_view dwgCodePage,
                         const CodePage& records)
    : records_(records), recordsPage_(RecordsPageNumber(records.name())) {
  const std::string version = UpperAscii(TrimBlanks(acadVersion));
  if (NumberAfter(version, "AC") >= 1021) {
    source_ = Source::kUtf8;
    return;
  }
  const int page = DrawingCodePageNumber(dwgCodePage);
  if (page == kUtf8Page) {
    source_ = Source::kUtf8;
  } else if (page != 0 && page == recordsPage_) {
    // The records' own code page: the bytes stay exactly as they are, as the classic reader
    // keeps them (a round trip through Unicode would exchange CP932's duplicate characters).
    source_ = Source::kBytes;
  } else if (page != 0) {
    drawing_ = CodePage::Named("CP" + std::to_string(page));
    // A name we do not know ("UNDEFINED", a misspelling) or a code page the system cannot
    // convert counts as no $DWGCODEPAGE at all: the bytes are kept, as for most R12 files.
    source_ = drawing_ ? Source::kDrawingPage : Source::kBytesOrUtf8;
  }
}

// One left-to-right pass over a text. Runs of ordinary characters are handed on whole; each
// code is looked at once. Braces only ever get dropped, so nesting costs nothing and no stack.
class DrawingText::Scan {
  // The height and width factor that \H and \W set.
  struct State {
    double height;
    double width;
    int alignment;  // the paragraph alignment \pxq sets, -1 none
  };

 public:
  Scan(DrawingText& owner, std::string_view text, bool bytes, Kind kind, double height)
      : owner_(owner),
        text_(text),
        bytes_(bytes),
        kind_(kind),
        state_{height, 1, -1},
        paragraphHeight_(height) {}

  std::vector<MTextParagraph> Run() {
    Range(0, text_.size(), false);
    EndLine();
    return std::move(paragraphs_);
  }

 private:
  // Decodes text_[begin, end). Inside a stack (\S...;) the divider is already taken out and
  // \; \^ \/ \# stand for their characters.
  void Range(std::size_t begin, std::size_t end, bool inStack) {
    std::size_t i = begin;
    std::size_t run = begin;
    while (i < end) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (bytes_ && IsLeadByte(owner_.recordsPage_, c) && i + 1 < end) {
        i += 2;  // a double-byte character: its trail byte is never a code
        continue;
      }
      if (!IsSpecial(c)) {
        ++i;
        continue;
      }
      SourceText(run, i);
      i = Code(i, end, inStack);
      run = i;
    }
    SourceText(run, end);
  }

  bool IsSpecial(unsigned char c) const {
    switch (c) {
      case '\\': return true;
      case '%':
      case '^': return kind_ != Kind::kName;
      case '{':
      case '}': return kind_ == Kind::kMText;
      default: return false;
    }
  }

  // Decodes the code at text_[at] (one of the special characters); returns where scanning goes
  // on. Whatever is not a code is kept as text.
  std::size_t Code(std::size_t at, std::size_t end, bool inStack) {
    const char c = text_[at];
    const auto next = [&](std::size_t k) { return at + k < end ? text_[at + k] : '\0'; };
    if (c == '{') {
      braces_.push_back(state_);
      return at + 1;
    }
    if (c == '}') {
      if (!braces_.empty()) {
        SetState(braces_.back());
        braces_.pop_back();
      }
      return at + 1;
    }
    if (c == '%') return Percent(at, end);
    if (c == '^') return inStack ? Literal(at) : Caret(at, end);
    // A backslash.
    if (next(1) == 'U' && next(2) == '+') {
      const int value = at + 7 <= end ? FourHexDigits(text_, at + 3) : -1;
      if (value >= 0) return Unicode(at + 7, end, static_cast<char32_t>(value));
    }
    if (next(1) == 'M' && next(2) == '+' && next(3) >= '1' && next(3) <= '5') {
      const int value = at + 8 <= end ? FourHexDigits(text_, at + 4) : -1;
      if (value >= 0) {
        Character(owner_.MultiByteCharacter(next(3) - '0', static_cast<unsigned char>(value >> 8),
                                            static_cast<unsigned char>(value & 0xFF)));
        return at + 8;
      }
    }
    if (kind_ != Kind::kMText || at + 1 >= end) return Literal(at);
    const char code = text_[at + 1];
    if (inStack && (code == ';' || code == '^' || code == '/' || code == '#')) {
      SourceText(at + 1, at + 2);
      return at + 2;
    }
    switch (code) {
      case 'P':
      case 'N':  // a column break
      case 'X':  // between a dimension's primary and alternate text
        EndLine();
        return at + 2;
      case '~': Character(U' '); return at + 2;
      case '\\':
      case '{':
      case '}': SourceText(at + 1, at + 2); return at + 2;
      case 'L':
      case 'l':
      case 'O':
      case 'o':
      case 'K':
      case 'k': return at + 2;
      case 'H':
      case 'W': return Scale(at + 2, end, code == 'H');
      case 'f':
      case 'F':
      case 'Q':
      case 'T':
      case 'A':
      case 'C':
      case 'c': return SkipPast(at + 2, end, ';');
      case 'p': return Paragraph(at + 2, end);  // cut off without ';': dropped to the end
      case 'S':
        if (!inStack) return Stack(at + 2, end);
        return at + 2;
      default: return Literal(at);
    }
  }

  // \U+XXXX at its end `after`; a high surrogate pairs with a low one that follows at once.
  std::size_t Unicode(std::size_t after, std::size_t end, char32_t value) {
    if (value >= 0xD800 && value <= 0xDBFF && after + 7 <= end && text_[after] == '\\' &&
        text_[after + 1] == 'U' && text_[after + 2] == '+') {
      const int low = FourHexDigits(text_, after + 3);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        Character(0x10000 + ((value - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
        return after + 7;
      }
    }
    Character(value >= 0xD800 && value <= 0xDFFF ? kReplacementCharacter : value);
    return after;
  }

  std::size_t Percent(std::size_t at, std::size_t end) {
    if (at + 2 >= end || text_[at + 1] != '%') return Literal(at);
    switch (text_[at + 2]) {
      case 'd':
      case 'D': Character(0xB0); return at + 3;
      case 'p':
      case 'P': Character(0xB1); return at + 3;
      case 'c':
      case 'C': Character(0x2300); return at + 3;
      case '%': Character(U'%'); return at + 3;
      case 'u':
      case 'U':
      case 'o':
      case 'O':
      case 'k':
      case 'K': return at + 3;
      default: break;
    }
    if (at + 5 <= end) {
      int number = 0;
      const char* first = text_.data() + at + 2;
      const auto [stop, error] = std::from_chars(first, first + 3, number);
      if (error == std::errc() && stop == first + 3 && number >= 0) {
        Character(owner_.NumberedCharacter(number));
        return at + 5;
      }
    }
    return Literal(at);
  }

  // Caret codes stand for control characters: ^I (tab) is a space, ^J (and ^M, or ^M^J) a line
  // break in MTEXT and a space elsewhere, "^ " the caret itself; the other control characters
  // become a space. A caret before anything else is text.
  std::size_t Caret(std::size_t at, std::size_t end) {
    if (at + 1 >= end) return Literal(at);
    const char code = text_[at + 1];
    if (code == ' ') {
      Character(U'^');
      return at + 2;
    }
    if (code < '@' || code > '_') return Literal(at);
    if ((code == 'J' || code == 'M') && kind_ == Kind::kMText) {
      EndLine();
      const bool pair = code == 'M' && at + 3 < end && text_[at + 2] == '^' && text_[at + 3] == 'J';
      return at + (pair ? 4 : 2);
    }
    Character(U' ');
    return at + 2;
  }

  // \S: the stacked text up to ';' (or the end) with its first ^, / or # written as /.
  std::size_t Stack(std::size_t begin, std::size_t end) {
    std::size_t divider = std::string_view::npos;
    std::size_t i = begin;
    while (i < end && text_[i] != ';') {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (bytes_ && IsLeadByte(owner_.recordsPage_, c) && i + 1 < end) {
        i += 2;
      } else if (c == '\\') {
        i += 2;
      } else {
        if (divider == std::string_view::npos && (c == '^' || c == '/' || c == '#')) divider = i;
        ++i;
      }
    }
    const std::size_t stop = i < end ? i : end;
    if (divider == std::string_view::npos) {
      Range(begin, stop, true);
    } else {
      Range(begin, divider, true);
      Character(U'/');
      Range(divider + 1, stop, true);
    }
    return stop < end ? stop + 1 : end;
  }

  // \H or \W: a number up to ';', times the current value when it ends in x. A value that is
  // not a positive number changes nothing.
  std::size_t Scale(std::size_t from, std::size_t end, bool height) {
    const std::size_t after = SkipPast(from, end, ';');
    std::size_t stop = after;
    if (stop > from && stop <= end && text_[stop - 1] == ';') --stop;
    std::string_view number = text_.substr(from, stop - from);
    const bool relative = !number.empty() && (number.back() == 'x' || number.back() == 'X');
    if (relative) number.remove_suffix(1);
    double value = 0;
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || last != number.data() + number.size() || !(value > 0) ||
        !std::isfinite(value)) {
      return after;
    }
    State next = state_;
    double& target = height ? next.height : next.width;
    target = relative ? target * value : value;
    SetState(next);
    return after;
  }

  void SetState(const State& next) {
    if (next.height == state_.height && next.width == state_.width) {
      state_ = next;
      return;
    }
    CloseRun();
    state_ = next;
  }

  // \p...; the paragraph's properties: only its alignment (q then l, c or r; justified and
  // distributed are left) is kept.
  std::size_t Paragraph(std::size_t from, std::size_t end) {
    const std::size_t after = SkipPast(from, end, ';');
    for (std::size_t i = from; i + 1 < after; ++i) {
      if (text_[i] != 'q' || (i > from && text_[i - 1] != ',' && text_[i - 1] != 'x')) continue;
      const char kind = text_[i + 1];
      State next = state_;
      if (kind == 'c') {
        next.alignment = 1;
      } else if (kind == 'r') {
        next.alignment = 2;
      } else if (kind == 'l' || kind == 'j' || kind == 'd') {
        next.alignment = 0;
      }
      SetState(next);
      // The paragraph keeps it even when a brace group ends before the paragraph does.
      paragraphAlignment_ = next.alignment;
    }
    return after;
  }

  std::size_t SkipPast(std::size_t from, std::size_t end, char stop) {
    for (std::size_t i = from; i < end; ++i) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (bytes_ && IsLeadByte(owner_.recordsPage_, c) && i + 1 < end) {
        ++i;
      } else if (text_[i] == stop) {
        return i + 1;
      }
    }
    return end;
  }

  std::size_t Literal(std::size_t at) {
    SourceText(at, at + 1);
    return at + 1;
  }

  // Text as it stands in the source: bytes kept as they are, or UTF-8.
  void SourceText(std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    if (bytes_) {
      Flush();
      line_.append(text_.substr(begin, end - begin));
    } else {
      pending_.append(text_.substr(begin, end - begin));
    }
  }

  // A character a code names. A control character would break the record's line: a space.
  void Character(char32_t character) {
    if (character < 0x20 || character == 0x7F) character = U' ';
    AppendUtf8(pending_, character);
  }

  void Flush() {
    if (pending_.empty()) return;
    line_ += owner_.records_.FromUtf8(pending_, owner_.replaced_);
    pending_.clear();
  }

  void CloseRun() {
    Flush();
    if (line_.empty()) return;
    runs_.push_back(MTextRun{std::move(line_), state_.height, state_.width});
    line_.clear();
  }

  void EndLine() {
    CloseRun();
    paragraphs_.push_back(MTextParagraph{std::move(runs_), paragraphHeight_, paragraphAlignment_});
    runs_.clear();
    paragraphHeight_ = state_.height;
    paragraphAlignment_ = state_.alignment;
  }

  DrawingText& owner_;
  std::string_view text_;
  bool bytes_;
  Kind kind_;
  State state_;
  std::vector<State> braces_;  // the state each open brace group returns to
  double paragraphHeight_;
  int paragraphAlignment_ = -1;
  std::string line_;     // in the records' code page
  std::string pending_;  // UTF-8 still to be encoded into the records' code page
  std::vector<MTextRun> runs_;
  std::vector<MTextParagraph> paragraphs_;
};

std::vector<MTextParagraph> DrawingText::Decode(std::string_view raw, Kind kind, double height) {
  switch (source_) {
    case Source::kUtf8: return Scan(*this, WellFormedUtf8(raw), false, kind, height).Run();
    case Source::kDrawingPage: return Scan(*this, drawing_->ToUtf8(raw), false, kind, height).Run();
    case Source::kBytesOrUtf8:
      // CP932 Japanese is almost never well-formed UTF-8; writers that leave the code page out
      // and write UTF-8 exist.
      if (HasNonAscii(raw) && IsWellFormedUtf8(raw)) {
        return Scan(*this, raw, false, kind, height).Run();
      }
      return Scan(*this, raw, true, kind, height).Run();
    case Source::kBytes: return Scan(*this, raw, true, kind, height).Run();
  }
  return {};
}

namespace {

std::string Joined(MTextParagraph& paragraph) {
  if (paragraph.runs.size() == 1) return std::move(paragraph.runs.front().text);
  std::string text;
  for (const auto& run : paragraph.runs) text += run.text;
  return text;
}

}  // namespace

std::string DrawingText::TextValue(std::string_view raw) {
  return Joined(Decode(raw, Kind::kText).front());
}

std::string DrawingText::Name(std::string_view raw) {
  return Joined(Decode(raw, Kind::kName).front());
}

std::vector<std::string> DrawingText::MTextLines(std::string_view raw) {
  std::vector<MTextParagraph> paragraphs = Decode(raw, Kind::kMText);
  std::vector<std::string> lines;
  lines.reserve(paragraphs.size());
  for (auto& paragraph : paragraphs) lines.push_back(Joined(paragraph));
  return lines;
}

std::vector<MTextParagraph> DrawingText::MTextParagraphs(std::string_view raw, double height) {
  return Decode(raw, Kind::kMText, height);
}

std::vector<RecordsCharacter> DrawingText::Characters(std::string_view recordsText) const {
  std::vector<RecordsCharacter> characters;
  characters.reserve(recordsText.size());
  for (std::size_t i = 0; i < recordsText.size();) {
    const auto byte = static_cast<unsigned char>(recordsText[i]);
    RecordsCharacter character{i, 1, byte};
    if (recordsPage_ == kUtf8Page) {
      const std::size_t length = Utf8SequenceLength(recordsText, i);
      character.length = length == 0 ? 1 : length;
      character.value = length == 0 ? kReplacementCharacter : DecodeUtf8(recordsText, i, length);
    } else if (byte >= 0x80) {
      if (IsLeadByte(recordsPage_, byte) && i + 1 < recordsText.size()) character.length = 2;
      const std::string utf8 = records_.ToUtf8(recordsText.substr(i, character.length));
      const std::size_t length = Utf8SequenceLength(utf8, 0);
      character.value = length == 0 ? kReplacementCharacter : DecodeUtf8(utf8, 0, length);
    }
    characters.push_back(character);
    i += character.length;
  }
  return characters;
}

char32_t DrawingText::MultiByteCharacter(int n, unsigned char high, unsigned char low) {
  static constexpr int kPages[] = {932, 950, 949, 1361, 936};
  const auto index = static_cast<std::size_t>(n - 1);
  if (!multiBytePageTried_[index]) {
    multiBytePageTried_[index] = true;
    multiBytePages_[index] = CodePage::Named("CP" + std::to_string(kPages[index]));
  }
  if (!multiBytePages_[index]) return kReplacementCharacter;
  const char bytes[] = {static_cast<char>(high), static_cast<char>(low)};
  const std::string utf8 = multiBytePages_[index]->ToUtf8(std::string_view(bytes, 2));
  // Exactly one character, or the code does not name one.
  const std::size_t length = Utf8SequenceLength(utf8, 0);
  if (length == 0 || length != utf8.size()) return kReplacementCharacter;
  return DecodeUtf8(utf8, 0, length);
}

char32_t DrawingText::NumberedCharacter(int number) const {
  // Above ASCII the number is a byte of the drawing's code page where it has one (%%128 is the
  // euro sign in CP1252), else the Unicode character of that number (%%176 is the degree sign).
  if (number >= 0x80 && number <= 0xFF && drawing_) {
    const char byte = static_cast<char>(number);
    const std::string utf8 = drawing_->ToUtf8(std::string_view(&byte, 1));
    const std::size_t length = Utf8SequenceLength(utf8, 0);
    if (length != 0 && length == utf8.size()) {
      const char32_t character = DecodeUtf8(utf8, 0, length);
      if (character != kReplacementCharacter) return character;
    }
  }
  return static_cast<char32_t>(number);
}

}  // namespace plenvo
