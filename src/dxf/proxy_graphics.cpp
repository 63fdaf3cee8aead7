/*
 * Decodes the binary proxy graphics of an entity into flat ProxyShapes. DecodeProxyGraphics walks
 * the size-and-type record headers that follow an 8-byte header and passes each record's data to a
 * single Decoder. The Decoder keeps a stack of pushed matrices from one record to the next, so
 * each later geometry record is mapped by the current top matrix as it is read. A ByteReader
 * checks every read against the data of its own record. A broken record ends decoding and marks
 * the result malformed, while recognised geometry that cannot be drawn flat only adds to skipped.
 */
#include "dxf/proxy_graphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "geometry/affine.h"

namespace plenvo {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Matrices pushed deeper than this are a broken or hostile record: decoding stops.
constexpr std::size_t kMostMatrices = 64;
// A normal this close to the z axis keeps the drawing plane.
constexpr double kAxisNear = 1.0 / 64.0;

// The type numbers read from each record header. Types not listed here reach the default case and
// are ignored.
enum RecordType : std::uint32_t {
  kCircle = 2,
  kCircle3P = 3,
  kArc = 4,
  kArc3P = 5,
  kPolyline = 6,
  kPolygon = 7,
  kMesh = 8,
  kShell = 9,
  kText = 10,
  kText2 = 11,
  kXLine = 12,
  kRay = 13,
  kPushMatrix = 29,
  kPushMatrix2 = 30,
  kPopMatrix = 31,
  kPolylineWithNormals = 32,
  kLwPolyline = 33,
  kUnicodeText = 36,
  kUnicodeText2 = 38,
};

// Reads little-endian values from one record's data; every read fails softly at its end.
class ByteReader {
 public:
  explicit ByteReader(std::span<const unsigned char> data) : data_(data) {}

  bool Long(std::uint32_t& value) {
    if (!Fits(4)) return false;
    // Little-endian: the bytes 01 00 00 00 give 1.
    value = static_cast<std::uint32_t>(data_[at_]) |
            static_cast<std::uint32_t>(data_[at_ + 1]) << 8 |
            static_cast<std::uint32_t>(data_[at_ + 2]) << 16 |
            static_cast<std::uint32_t>(data_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  bool Double(double& value) {
    if (!Fits(8)) return false;
    std::uint64_t bits = 0;
    // Builds the bits from byte 7 down to byte 0, so byte 0 ends up lowest, then copies them into
    // the double unchanged. A NaN or infinite value still advances the cursor but fails the read,
    // which breaks the record.
    for (int k = 7; k >= 0; --k) bits = bits << 8 | data_[at_ + static_cast<std::size_t>(k)];
    std::memcpy(&value, &bits, sizeof value);
    at_ += 8;
    return std::isfinite(value);
  }
  bool Vertex(double& x, double& y, double& z) { return Double(x) && Double(y) && Double(z); }
  // A zero-terminated string padded to 4 bytes.
  bool PaddedString(std::string& text) {
    // Scans for the terminator. If there is none before the end, the read fails and the cursor
    // stays where it was.
    for (std::size_t end = at_; end < data_.size(); ++end) {
      if (data_[end] != 0) continue;
      text.assign(reinterpret_cast<const char*>(data_.data() + at_), end - at_);
      // Alignment counts from the start of this record's data: "AB" with its zero ends at offset
      // 3, so the next read starts at 4.
      Align(end + 1);
      return true;
    }
    return false;
  }
  // UTF-16LE ended by two zero bytes, written as \U+XXXX escapes (pairs joined) for the text
  // decoding; ASCII stays as it is.
  bool PaddedUnicodeString(std::string& text) {
    text.clear();
    std::size_t end = at_;
    for (; end + 1 < data_.size(); end += 2) {
      // Reads each 16-bit unit little-endian. A zero unit ends the string.
      const unsigned unit = data_[end] | static_cast<unsigned>(data_[end + 1]) << 8;
      if (unit == 0) break;
      char32_t c = unit;
      // A high surrogate followed by a low one becomes a single code point: D83D DE00 gives
      // 0x1F600. A surrogate without its pair is kept as its own code.
      if (unit >= 0xD800 && unit < 0xDC00 && end + 3 < data_.size()) {
        const unsigned low = data_[end + 2] | static_cast<unsigned>(data_[end + 3]) << 8;
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          end += 2;
        }
      }
      // A backslash is escaped as well, so that it cannot start an escape in the text decoding.
      // For example, é (0xE9) is written as \U+00E9.
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        text += static_cast<char>(c);
      } else {
        char escape[16];
        // %04X pads to at least four digits, and a code point above FFFF takes five, as in
        // \U+1F600. The 16-byte buffer holds either.
        std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(c));
        text += escape;
      }
    }
    // The loop ran out of data without finding the two zero bytes.
    if (end + 1 >= data_.size()) return false;
    Align(end + 2);
    return true;
  }
  bool Skip(std::size_t count) {
    if (!Fits(count)) return false;
    at_ += count;
    return true;
  }
  std::size_t remaining() const { return data_.size() - at_; }

 private:
  // Subtracts from the size instead of adding to at_, so a large count cannot overflow. at_ never
  // passes the size, because Align clamps it.
  bool Fits(std::size_t count) const { return count <= data_.size() - at_; }
  // Rounds up to a multiple of 4, clamped to the data size: next 5 gives 8.
  void Align(std::size_t next) { at_ = std::min(data_.size(), (next + 3) / 4 * 4); }

  std::span<const unsigned char> data_;
  std::size_t at_ = 0;
};

// One Decoder serves a whole decoding. Its matrix stack carries over from record to record, and
// every shape and skip goes into the shared result.
class Decoder {
 public:
  explicit Decoder(ProxyDecodeResult& result) : result_(result) {}

  // False when the record is broken.
  bool Record(std::uint32_t type, std::span<const unsigned char> data) {
    ByteReader in(data);
    switch (type) {
      case kCircle: return Circle(in);
      case kCircle3P: return ThreePoint(in, false);
      case kArc: return Arc(in);
      case kArc3P: return ThreePoint(in, true);
      case kPolyline: return Polyline(in, false, false);
      case kPolygon: return Polyline(in, true, false);
      case kPolylineWithNormals: return Polyline(in, false, true);
      case kShell: return Shell(in);
      case kText: return Text(in, false, false);
      case kUnicodeText: return Text(in, true, false);
      case kText2: return Text(in, false, true);
      case kUnicodeText2: return Text(in, true, true);
      case kMesh:
      case kXLine:
      case kRay:
      case kLwPolyline:
      // These records are recognised but have no form here, so they count as skipped and still
      // count as read. A kPushMatrix2 pushes nothing onto the stack.
      case kPushMatrix2: ++result_.skipped; return true;
      case kPushMatrix: return PushMatrix(in);
      case kPopMatrix:
        // A pop with nothing pushed is ignored.
        if (!matrices_.empty()) matrices_.pop_back();
        return true;
      // Accepted without reading anything, so decoding goes on to the next record.
      default: return true;  // attributes (colour, layer, fill, ...) and unknown records
    }
  }

 private:
  const Affine* Top() const { return matrices_.empty() ? nullptr : &matrices_.back(); }
  void Apply(double& x, double& y) const {
    if (const Affine* m = Top()) m->Apply(x, y);
  }
  // Circles need a transform that keeps them; none pushed keeps everything.
  bool Conformal() const { return !Top() || Top()->IsConformal(); }
  // Scales lengths by the square root of the absolute determinant: a uniform scale of 2 has
  // determinant 4 and gives 2. With no matrix it is 1.
  double Scale() const { return Top() ? std::sqrt(std::fabs(Top()->Determinant())) : 1.0; }
  // The direction of the top matrix's (a, b) pair, which holds v[0] and v[4], the first column of
  // the pushed matrix. With no matrix it is 0.
  double Turn() const { return Top() ? DirectionDegrees(Top()->a, Top()->b) : 0.0; }
  bool Mirrored() const { return Top() && Top()->Determinant() < 0; }
  // A normal counts as the z axis when both its x and y parts are under 1/64, or 0.015625: (0.01,
  // 0, 1) counts and (0.02, 0, 1) does not.
  static bool Flat(double nx, double ny) {
    return std::fabs(nx) < kAxisNear && std::fabs(ny) < kAxisNear;
  }

  bool PushMatrix(ByteReader& in) {
    double v[16];
    for (double& value : v)
      if (!in.Double(value)) return false;
    // The depth limit is checked only after all 16 doubles are read. Exceeding it breaks the
    // record like a short read does.
    if (matrices_.size() >= kMostMatrices) return false;
    // Row-major, column vectors; only the plane part matters to a flat drawing.
    const Affine m{v[0], v[4], v[1], v[5], v[3], v[7]};
    // Each entry is stored already composed with the one beneath it, so a nested push maps through
    // the outer matrices as well, and a pop restores the previous total.
    matrices_.push_back(Top() ? Affine::Compose(*Top(), m) : m);
    return true;
  }

  void AddCircle(double cx, double cy, double r, std::optional<double> start, double end,
                 bool clockwise) {
    // A radius of zero, a negative radius or NaN is skipped, and so is any circle under a matrix
    // that would turn it into an ellipse.
    if (!Conformal() || !(r > 0)) {
      ++result_.skipped;
      return;
    }
    ProxyShape shape;
    shape.kind = start ? ProxyShape::Kind::Arc : ProxyShape::Kind::Circle;
    shape.cx = cx;
    shape.cy = cy;
    Apply(shape.cx, shape.cy);
    shape.radius = r * Scale();
    if (start) {
      // Swaps the ends of a clockwise arc so the stored arc runs counter-clockwise: clockwise from
      // 90 to 30 is stored as 30 to 90.
      double from = clockwise ? end : *start;
      double to = clockwise ? *start : end;
      // A mirror reverses the turning direction, so the angles are negated and swapped: 30 to 90
      // becomes -90 to -30, and then both are turned by the matrix.
      if (Mirrored()) {
        const double turned = -from;
        from = -to;
        to = turned;
      }
      shape.startAngle = from + Turn();
      shape.endAngle = to + Turn();
    }
    result_.shapes.push_back(std::move(shape));
  }

  bool Circle(ByteReader& in) {
    double cx, cy, cz, r, nx, ny, nz;
    if (!in.Vertex(cx, cy, cz) || !in.Double(r) || !in.Vertex(nx, ny, nz)) return false;
    // A tilted circle is skipped, but the record still counts as read.
    if (!Flat(nx, ny)) {
      ++result_.skipped;
      return true;
    }
    AddCircle(cx, cy, r, std::nullopt, 0, false);
    return true;
  }

  bool Arc(ByteReader& in) {
    double cx, cy, cz, r, nx, ny, nz, sx, sy, sz, sweep;
    if (!in.Vertex(cx, cy, cz) || !in.Double(r) || !in.Vertex(nx, ny, nz) ||
        !in.Vertex(sx, sy, sz) || !in.Double(sweep))
      return false;
    // A start vector of zero length has no direction, so the arc is skipped.
    if (!Flat(nx, ny) || (sx == 0 && sy == 0)) {
      ++result_.skipped;
      return true;
    }
    // Seen from below (normal -z) the sweep runs clockwise in the drawing.
    const double start = DirectionDegrees(sx, sy);
    // The sweep is stored in radians: π/2 gives 90.
    const double degrees = sweep * 180 / kPi;
    // A sweep of a full turn or more, in either direction, is drawn as a whole circle.
    if (std::fabs(degrees) >= 360) {
      AddCircle(cx, cy, r, std::nullopt, 0, false);
    } else if (nz < 0) {
      // For example, start 0 with a sweep of 90 seen from below gives an end of -90. AddCircle
      // then stores -90 to 0.
      AddCircle(cx, cy, r, start, start - degrees, true);
    } else {
      AddCircle(cx, cy, r, start, start + degrees, false);
    }
    return true;
  }

  // The circle through three points; an arc runs from the first through the second to the third.
  bool ThreePoint(ByteReader& in, bool isArc) {
    // The z of each point is read only to step past it.
    double x[3], y[3], z;
    for (int k = 0; k < 3; ++k)
      if (!in.Vertex(x[k], y[k], z)) return false;
    // d is four times the signed area of the triangle. It is zero for points on one line, such as
    // (0,0), (1,0), (2,0), and positive when the points turn counter-clockwise.
    const double d = 2 * (x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]));
    if (d == 0 || !std::isfinite(d)) {
      ++result_.skipped;
      return true;
    }
    auto square = [](double px, double py) { return px * px + py * py; };
    // The circumcentre: (1,0), (0,1) and (-1,0) give d = 4, centre (0, 0) and r = 1.
    const double cx = (square(x[0], y[0]) * (y[1] - y[2]) + square(x[1], y[1]) * (y[2] - y[0]) +
                       square(x[2], y[2]) * (y[0] - y[1])) /
                      d;
    const double cy = (square(x[0], y[0]) * (x[2] - x[1]) + square(x[1], y[1]) * (x[0] - x[2]) +
                       square(x[2], y[2]) * (x[1] - x[0])) /
                      d;
    const double r = std::hypot(x[0] - cx, y[0] - cy);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) {
      ++result_.skipped;  // three points all but on one line
      return true;
    }
    if (!isArc) {
      AddCircle(cx, cy, r, std::nullopt, 0, false);
      return true;
    }
    const double a0 = DirectionDegrees(x[0] - cx, y[0] - cy);
    const double a2 = DirectionDegrees(x[2] - cx, y[2] - cy);
    // d > 0: the points turn counter-clockwise.
    AddCircle(cx, cy, r, d > 0 ? a0 : a2, d > 0 ? a2 : a0, false);
    return true;
  }

  bool Polyline(ByteReader& in, bool closed, bool withNormal) {
    std::uint32_t count = 0;
    if (!in.Long(count)) return false;
    // Each vertex takes 24 bytes, so a count larger than the remaining data could hold is broken
    // before anything is reserved: 100 bytes left allow at most 4 vertices.
    if (count > in.remaining() / 24) return false;
    ProxyShape shape;
    shape.closed = closed;
    shape.points.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      double x, y, z;
      if (!in.Vertex(x, y, z)) return false;
      // Each point is mapped by the current top matrix, and its z is dropped.
      Apply(x, y);
      shape.points.push_back({x, y});
    }
    // The normal is read only to step past it. Its value is not used.
    if (withNormal) {
      double nx, ny, nz;
      if (!in.Vertex(nx, ny, nz)) return false;
    }
    // A polyline of fewer than two points is dropped without being counted as skipped.
    if (shape.points.size() >= 2) result_.shapes.push_back(std::move(shape));
    return true;
  }

  // Each face of the shell as a closed outline.
  bool Shell(ByteReader& in) {
    std::uint32_t count = 0;
    if (!in.Long(count) || count > in.remaining() / 24) return false;
    std::vector<ProxyShape::Point> vertices(count);
    for (auto& vertex : vertices) {
      double z;
      if (!in.Vertex(vertex.x, vertex.y, z)) return false;
      Apply(vertex.x, vertex.y);
    }
    // entries counts every number in the face list, each face's edge count and its indices alike:
    // two triangles give (1 + 3) × 2 = 8.
    std::uint32_t entries = 0;
    if (!in.Long(entries)) return false;
    std::uint32_t read = 0;
    while (read < entries) {
      std::uint32_t raw = 0;
      if (!in.Long(raw)) return false;
      const std::uint32_t edges =
          static_cast<std::int32_t>(raw) < 0 ? 0u - raw : raw;  // a hole counts negative
      if (edges > in.remaining() / 4) return false;
      read += 1;
      // A face whose indices would run past the declared entries breaks the record.
      if (edges > entries - read) return false;
      read += edges;
      ProxyShape face;
      face.closed = true;
      for (std::uint32_t k = 0; k < edges; ++k) {
        std::uint32_t index = 0;
        if (!in.Long(index)) return false;
        // An index outside the vertex list breaks the whole record.
        if (index >= vertices.size()) return false;
        face.points.push_back(vertices[index]);
      }
      if (face.points.size() >= 2) result_.shapes.push_back(std::move(face));
    }
    return true;
  }

  bool Text(ByteReader& in, bool unicode, bool second) {
    double x, y, z, nx, ny, nz, dx, dy, dz;
    if (!in.Vertex(x, y, z) || !in.Vertex(nx, ny, nz) || !in.Vertex(dx, dy, dz)) return false;
    double height = 0;
    std::string text;
    // The two layouts differ in order. In the second, the string comes first, then 8 skipped bytes
    // and the height. In the first, the height comes first, then 16 skipped bytes and the string.
    if (second) {
      if (!(unicode ? in.PaddedUnicodeString(text) : in.PaddedString(text))) return false;
      if (!in.Skip(8) || !in.Double(height)) return false;
    } else {
      if (!in.Double(height) || !in.Skip(16)) return false;
      if (!(unicode ? in.PaddedUnicodeString(text) : in.PaddedString(text))) return false;
    }
    // The record is checked only after it is fully read. Tilted or downward-facing text, or text
    // under a non-conformal matrix, is skipped.
    if (!Flat(nx, ny) || nz < 0 || !Conformal()) {
      ++result_.skipped;
      return true;
    }
    ProxyShape shape;
    shape.kind = ProxyShape::Kind::Text;
    shape.x = x;
    shape.y = y;
    Apply(shape.x, shape.y);
    // The direction is mapped by the top matrix. A zero direction falls back to the matrix's own
    // turn, which is 0 when no matrix has been pushed.
    if (const Affine* m = Top()) m->ApplyVector(dx, dy);
    shape.rotation = dx == 0 && dy == 0 ? Turn() : DirectionDegrees(dx, dy);
    shape.height = height * Scale();
    shape.text = std::move(text);
    result_.shapes.push_back(std::move(shape));
    return true;
  }

  ProxyDecodeResult& result_;
  std::vector<Affine> matrices_;
};

// Makes no bounds check of its own: both callers have already made sure that four bytes remain at
// at.
std::uint32_t LongAt(std::span<const unsigned char> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

}  // namespace

ProxyDecodeResult DecodeProxyGraphics(std::span<const unsigned char> data) {
  ProxyDecodeResult result;
  Decoder decoder(result);
  // The header's total size and record count are stepped over and not used. Records are walked
  // until the data ends.
  std::size_t at = 8;  // the total size and the record count
  if (data.size() < at) {
    // Empty data is not malformed. One to seven bytes are.
    result.malformed = !data.empty();
    return result;
  }
  while (at < data.size()) {
    if (data.size() - at < 8) {
      result.malformed = true;
      break;
    }
    const std::uint32_t size = LongAt(data, at);
    const std::uint32_t type = LongAt(data, at + 4);
    // A record's size includes its own 8-byte header, so a size of 8 means empty data. A smaller
    // size, or one that would pass the end, breaks the decoding.
    if (size < 8 || size > data.size() - at) {
      result.malformed = true;
      break;
    }
    if (!decoder.Record(type, data.subspan(at + 8, size - 8))) {
      result.malformed = true;
      break;
    }
    at += size;
  }
  return result;
}

}  // namespace plenvo
