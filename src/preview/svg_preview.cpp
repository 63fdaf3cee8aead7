/*
 * Draws record lines as an SVG picture while they stream in. AddRecord reads each line into a
 * shape, appends its element text to pending_ and widens bounds_, writing pending_ to the scratch
 * file whenever it passes 64 KiB. Finish then computes the view box from bounds_ and writes the
 * header. After that it copies the scratch file's elements and closes the group and picture.
 * Record coordinates have y up; every y is negated when written, while bounds_ keeps record
 * coordinates and Header negates them once.
 */
#include "preview/svg_preview.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <numbers>
#include <variant>

#include "preview/xml_text.h"
#include "records/record_reader.h"
#include "text/failure.h"

namespace plenvo {
namespace {

// pending_ is written out once it reaches this size, so memory stays bounded whatever the number
// of records.
constexpr std::size_t kFlushSize = 1 << 16;

// The picture is a second output of the records.
Failure PictureFailure(int errorNumber) {
  return FileOperationFailure(FailureSubject::RecordFile, errorNumber);
}
constexpr double kPixelsOnLongerSide = 1000;
constexpr std::string_view kPenColour = "#1d3f8a";
constexpr std::string_view kTextColour = "#b3261e";

// Dash patterns and weights as percentages, which SVG takes of the view box's diagonal: the
// picture keeps its look however large the drawing's coordinates are.
constexpr std::string_view kThinWidth = "0.12%";
constexpr std::string_view kWireWidth = "0.25%";
constexpr std::string_view kBusWidth = "0.5%";

std::string_view DashPattern(RecordPen pen) {
  switch (pen) {
    case RecordPen::Dotted: return "0.1%,0.5%";
    case RecordPen::Dashed: return "1.2%,0.6%";
    case RecordPen::DashDot: return "1.2%,0.45%,0.1%,0.45%";
    case RecordPen::DashDotDot: return "1.2%,0.45%,0.1%,0.45%,0.1%,0.45%";
    default: return {};
  }
}

std::string_view PenWidth(RecordPen pen) {
  switch (pen) {
    case RecordPen::Wire: return kWireWidth;
    case RecordPen::Bus: return kBusWidth;
    default: return {};
  }
}

// Whole numbers as integers, others to two decimals; never "-0", never the locale.
void AppendNumber(std::string& out, double value) {
  // The buffer is far larger than any fixed two-decimal double needs, so to_chars cannot run out
  // of room.
  std::array<char, 400> buffer;
  // Rounds to hundredths first, so both branches see the same value: 12.345 becomes 12.35, and
  // -0.001 becomes -0.
  value = std::round(value * 100) / 100;
  if (value == 0) value = 0;  // -0 becomes 0
  std::to_chars_result result;
  // Below 9e15 a whole double is exactly representable and fits int64; there it prints without a
  // decimal point, so 3.0 gives "3".
  if (value == std::trunc(value) && std::fabs(value) < 9e15) {
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                           static_cast<std::int64_t>(value));
  } else {
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                           std::chars_format::fixed, 2);
  }
  std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  // Only the fixed branch produces a point; "3.10" is trimmed to "3.1" and "2.00" would be trimmed
  // to "2".
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  out.append(text);
}

void AppendAttribute(std::string& out, std::string_view name, double value) {
  out += ' ';
  out.append(name);
  out.append("=\"");
  AppendNumber(out, value);
  out += '"';
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  // An empty value writes no attribute at all, so a pen without a width or dash pattern inherits
  // the group's defaults.
  if (value.empty()) return;
  out += ' ';
  out.append(name);
  out.append("=\"");
  out.append(value);
  out += '"';
}

void AppendPen(std::string& out, RecordPen pen) {
  AppendAttribute(out, "stroke-width", PenWidth(pen));
  AppendAttribute(out, "stroke-dasharray", DashPattern(pen));
}

// Angles in whole degrees are common, and 0, 90, 180 and 270 must land exactly on the axes.
double Reduce(double degrees) {
  const double reduced = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its argument, so -90 gives -90 here and is moved to 270.
  return reduced < 0 ? reduced + 360.0 : reduced;
}
double CosDegrees(double degrees) {
  const double a = Reduce(degrees);
  // Exact results at the four axis angles keep points such as the top of a circle free of tiny
  // rounding residue like 6e-17.
  if (a == 0) return 1;
  if (a == 90 || a == 270) return 0;
  if (a == 180) return -1;
  return std::cos(a * std::numbers::pi / 180);
}
double SinDegrees(double degrees) {
  const double a = Reduce(degrees);
  if (a == 0 || a == 180) return 0;
  if (a == 90) return 1;
  if (a == 270) return -1;
  return std::sin(a * std::numbers::pi / 180);
}

// Size of a text's box relative to its height: glyphs of the Latin range are narrower.
double TextWidth(std::string_view utf8, double height) {
  double width = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Lead bytes count and continuation bytes (0x80 to 0xBF) add nothing, so each character counts
    // once: "Aé" at height 10 gives (0.6 + 1.0) × 10 = 16.
    if (byte < 0x80) {
      width += 0.6;
    } else if (byte >= 0xC0) {
      width += 1.0;
    }
  }
  return width * height;
}

// Where the baseline lies below the point (SVG's y grows downward), in text heights.
double BaselineShift(TextVertical vertical) {
  switch (vertical) {
    // For Top the baseline drops 0.8 heights, so the glyphs' top sits at the point; for Bottom it
    // rises 0.2, so their descenders end there.
    case TextVertical::Top: return 0.8;
    case TextVertical::Middle: return 0.35;
    case TextVertical::Bottom: return -0.2;
    case TextVertical::Baseline: return 0;
  }
  return 0;
}

}  // namespace

void SvgPreview::Bounds::Add(double x, double y) {
  // The separate empty flag keeps the first point from being compared with the zero start values;
  // a drawing far from the origin would otherwise always include 0,0.
  if (empty) {
    minX = maxX = x;
    minY = maxY = y;
    empty = false;
    return;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

namespace {

std::FILE* OpenFile(const std::filesystem::path& path, bool write) {
#ifdef _WIN32
  // On Windows the wide native path is opened with _wfopen, so file names outside the ANSI code
  // page still open.
  return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
  return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

}  // namespace

SvgPreview::SvgPreview(std::filesystem::path path, std::string_view title, CodePage codePage)
    : path_(std::move(path)), title_(title), codePage_(std::move(codePage)) {
  scratchPath_ = path_;
  scratchPath_ += ".part";
  // The scratch file is created at once, so a folder that cannot be written fails before any
  // record is read.
  scratch_ = OpenFile(scratchPath_, true);
  if (scratch_ == nullptr) throw PictureFailure(errno);
  // The extra room above kFlushSize lets most records append past the flush threshold without
  // reallocating.
  pending_.reserve(kFlushSize + 4096);
}

SvgPreview::~SvgPreview() { DiscardScratch(); }

void SvgPreview::DiscardScratch() {
  if (scratch_ != nullptr) {
    std::fclose(scratch_);
    scratch_ = nullptr;
  }
  std::error_code ignored;
  // Errors are ignored because this also runs from the destructor, where the scratch file may
  // already be gone.
  std::filesystem::remove(scratchPath_, ignored);
}

void SvgPreview::Flush() {
  if (pending_.empty()) return;
  // errno is cleared first, so a nonzero value afterwards comes from this write; EIO stands in
  // when the C library sets none.
  errno = 0;
  const std::size_t written = std::fwrite(pending_.data(), 1, pending_.size(), scratch_);
  const bool complete = written == pending_.size();
  const int error = errno != 0 ? errno : EIO;
  // pending_ is cleared before the check, so a failed write leaves no elements waiting to be
  // written again.
  pending_.clear();
  if (!complete) throw PictureFailure(error);
}

void SvgPreview::AddRecord(std::string_view line) {
  if (scratch_ == nullptr) throw Failure(FailureSubject::RecordFile, "the preview is finished");
  const auto shape = ReadRecordShape(line);
  // A line that does not parse is only counted; Header reports the number in the description.
  if (!shape) {
    ++counts_.unreadable;
    return;
  }
  std::string& out = pending_;
  if (const auto* l = std::get_if<LineShape>(&*shape)) {
    ++counts_.lines;
    bounds_.Add(l->x1, l->y1);
    bounds_.Add(l->x2, l->y2);
    out.append("<line");
    AppendAttribute(out, "x1", l->x1);
    AppendAttribute(out, "y1", -l->y1);
    AppendAttribute(out, "x2", l->x2);
    AppendAttribute(out, "y2", -l->y2);
    AppendPen(out, l->pen);
    out.append("/>\n");
  } else if (const auto* a = std::get_if<ArcShape>(&*shape)) {
    ++counts_.arcs;
    const double r = std::fabs(a->radius);
    double sweep = Reduce(a->endAngle - a->startAngle);
    if (a->FullCircle() || sweep == 0) {
      // Equal angles modulo 360, such as 0 and 360, give a sweep of 0 and are drawn as a full
      // circle.
      ++counts_.circles;
      bounds_.Add(a->cx - r, a->cy - r);
      bounds_.Add(a->cx + r, a->cy + r);
      out.append("<circle");
      AppendAttribute(out, "cx", a->cx);
      AppendAttribute(out, "cy", -a->cy);
      AppendAttribute(out, "r", r);
    } else {
      const double x1 = a->cx + r * CosDegrees(a->startAngle);
      const double y1 = a->cy + r * SinDegrees(a->startAngle);
      const double x2 = a->cx + r * CosDegrees(a->endAngle);
      const double y2 = a->cy + r * SinDegrees(a->endAngle);
      bounds_.Add(x1, y1);
      bounds_.Add(x2, y2);
      // The axis points the sweep passes over widen the box.
      const double start = Reduce(a->startAngle);
      // Each of the four axis directions inside the sweep adds its extreme point. From 350° to 10°
      // the sweep is 20; axis 0 gives Reduce(-350) = 10 < 20, so the rightmost point widens the
      // box, while 90 gives 100 and does not.
      for (double axis = 0; axis < 360; axis += 90) {
        if (Reduce(axis - start) < sweep) {
          bounds_.Add(a->cx + r * CosDegrees(axis), a->cy + r * SinDegrees(axis));
        }
      }
      // With y pointing down on the page, counter-clockwise is the negative sweep direction.
      out.append("<path d=\"M");
      AppendNumber(out, x1);
      out += ' ';
      AppendNumber(out, -y1);
      out.append(" A");
      AppendNumber(out, r);
      out += ' ';
      AppendNumber(out, r);
      // The flags are x-rotation 0, large-arc 1 when the sweep passes 180 degrees, and sweep-flag
      // 0; a 270° arc thus takes the long way round.
      out.append(sweep > 180 ? " 0 1 0 " : " 0 0 0 ");
      AppendNumber(out, x2);
      out += ' ';
      AppendNumber(out, -y2);
      out += '"';
    }
    AppendPen(out, a->pen);
    out.append("/>\n");
  } else if (const auto* t = std::get_if<TextShape>(&*shape)) {
    ++counts_.texts;
    const TextPlacement placement = ReadTextFlags(t->flags);
    const std::string text = codePage_.ToUtf8(t->text);
    const double h = std::fabs(t->height);
    // The text's box, in its own axes (x along the text, y up), turned by its rotation.
    const double width = TextWidth(text, h);
    const double left = placement.horizontal == TextHorizontal::Left     ? 0
                        : placement.horizontal == TextHorizontal::Center ? -width / 2
                                                                         : -width;
    // Glyphs reach 0.2 heights below their baseline and 0.8 above it.
    const double bottom = -(BaselineShift(placement.vertical) + 0.2) * h;
    const double c = CosDegrees(placement.rotationDegrees);
    const double s = SinDegrees(placement.rotationDegrees);
    // The four corners of the text's box are rotated by c and s and placed at the text's point in
    // record coordinates.
    for (const double u : {left, left + width}) {
      for (const double v : {bottom, bottom + h}) {
        bounds_.Add(t->x + u * c - v * s, t->y + u * s + v * c);
      }
    }
    out.append("<text transform=\"translate(");
    AppendNumber(out, t->x);
    out += ' ';
    AppendNumber(out, -t->y);
    out += ')';
    if (placement.rotationDegrees != 0) {
      out.append(" rotate(");
      // SVG rotates clockwise with y down, so the record's counter-clockwise angle is written
      // negated.
      AppendNumber(out, -placement.rotationDegrees);
      out += ')';
    }
    out += '"';
    AppendAttribute(out, "font-size", h);
    AppendAttribute(out, "text-anchor",
                    placement.horizontal == TextHorizontal::Left     ? std::string_view()
                    : placement.horizontal == TextHorizontal::Center ? "middle"
                                                                     : "end");
    const double shift = BaselineShift(placement.vertical) * h;
    // dy moves the baseline down on the page by BaselineShift heights, as the box above assumed.
    if (shift != 0) AppendAttribute(out, "dy", shift);
    out.append(" fill=\"");
    out.append(kTextColour);
    out.append("\" stroke=\"none\">");
    AppendXmlText(out, text);
    out.append("</text>\n");
  }
  if (pending_.size() >= kFlushSize) Flush();
}

std::string SvgPreview::Header(const PreviewFacts& facts) const {
  Bounds box = bounds_;
  // An empty drawing is treated as one point at the origin, which still gives a valid view box.
  if (box.empty) box.Add(0, 0);
  const double longer = std::max(box.maxX - box.minX, box.maxY - box.minY);
  // The margin is 2% of the longer side but at least one unit, so a single point gets a 2 by 2
  // view box instead of zero size.
  const double margin = std::max(longer * 0.02, 1.0);
  const double x = box.minX - margin;
  // The view box's top is the record box's highest y, negated as every y is.
  const double y = -(box.maxY + margin);
  const double width = box.maxX - box.minX + 2 * margin;
  const double height = box.maxY - box.minY + 2 * margin;
  // A box of 0..100 by 0..50 gets margin 2, view box -2 -52 104 54, scale 1000 / 104, and pixel
  // size 1000 by 519.
  const double scale = kPixelsOnLongerSide / std::max(width, height);

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out.append("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"");
  AppendAttribute(out, "width", std::max(1.0, std::round(width * scale)));
  AppendAttribute(out, "height", std::max(1.0, std::round(height * scale)));
  out.append(" viewBox=\"");
  AppendNumber(out, x);
  out += ' ';
  AppendNumber(out, y);
  out += ' ';
  AppendNumber(out, width);
  out += ' ';
  AppendNumber(out, height);
  out.append("\">\n<title>");
  AppendXmlText(out, title_);
  out.append("</title>\n<desc>");
  const auto number = [](std::int64_t n) { return std::to_string(n); };
  std::string desc = "Records: " + number(counts_.lines) + " Line, " + number(counts_.arcs) +
                     " Arc (" + number(counts_.circles) + " full circle" +
                     (counts_.circles == 1 ? "" : "s") + "), " + number(counts_.texts) +
                     " Text. Entities passed over: " + number(facts.passedOver) + ".";
  if (counts_.unreadable > 0) {
    desc += " Lines that are not a record, not drawn: " + number(counts_.unreadable) + ".";
  }
  if (!facts.failure.empty()) {
    desc += " The conversion failed (" + facts.failure +
            "); the picture shows the records written before the failure.";
  }
  AppendXmlText(out, desc);
  out.append("</desc>\n<rect");
  AppendAttribute(out, "x", x);
  AppendAttribute(out, "y", y);
  AppendAttribute(out, "width", width);
  AppendAttribute(out, "height", height);
  // The white rectangle covers the view box. The group supplies the pen colour, the thin default
  // width and the text font to every element copied after it.
  out.append(" fill=\"#ffffff\"/>\n<g fill=\"none\" stroke=\"");
  out.append(kPenColour);
  out.append("\" stroke-width=\"");
  out.append(kThinWidth);
  out.append("\" stroke-linecap=\"round\" font-family=\"sans-serif\" xml:space=\"preserve\">\n");
  return out;
}

void SvgPreview::Finish(const PreviewFacts& facts) {
  if (scratch_ == nullptr) throw Failure(FailureSubject::RecordFile, "the preview is finished");
  // The guard removes the scratch file on every exit from Finish, including each throw below.
  struct Discard {
    SvgPreview& preview;
    ~Discard() { preview.DiscardScratch(); }
  } discard{*this};

  // The scratch file is flushed and closed before it is reopened for reading, so every buffered
  // element reaches the disk first.
  Flush();
  errno = 0;
  if (std::fclose(scratch_) != 0) {
    scratch_ = nullptr;
    throw PictureFailure(errno != 0 ? errno : EIO);
  }
  scratch_ = nullptr;

  std::FILE* picture = OpenFile(path_, true);
  if (picture == nullptr) throw PictureFailure(errno);
  std::FILE* elements = OpenFile(scratchPath_, false);
  if (elements == nullptr) {
    const int error = errno;
    std::fclose(picture);
    throw PictureFailure(error);
  }
  int error = 0;
  // Only the first error is kept, and later writes are skipped once one has failed.
  const auto write = [&](const char* data, std::size_t size) {
    errno = 0;
    if (error == 0 && std::fwrite(data, 1, size, picture) != size) error = errno ? errno : EIO;
  };
  const std::string header = Header(facts);
  write(header.data(), header.size());
  std::array<char, 1 << 16> chunk;
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), elements);
    write(chunk.data(), got);
    // A short read means the end of the file or an error; ferror below tells them apart.
    if (got < chunk.size()) break;
  }
  if (std::ferror(elements) && error == 0) error = EIO;
  std::fclose(elements);
  constexpr std::string_view kEnd = "</g>\n</svg>\n";
  write(kEnd.data(), kEnd.size());
  errno = 0;
  // Closing flushes the picture's buffer, so a full disk can first show up here.
  if (std::fclose(picture) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) throw PictureFailure(error);
}

}  // namespace plenvo
