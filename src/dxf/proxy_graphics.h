#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plenvo {

// One drawable piece of an entity's proxy graphics, in the drawing's coordinates (any matrix
// the graphics push already applied).
struct ProxyShape {
  enum class Kind { Polyline, Circle, Arc, Text };
  Kind kind = Kind::Polyline;
  struct Point {
    double x = 0, y = 0;
  };
  std::vector<Point> points;            // Polyline
  bool closed = false;                  // Polyline: a polygon
  double cx = 0, cy = 0, radius = 0;    // Circle, Arc
  double startAngle = 0, endAngle = 0;  // Arc: degrees, counter-clockwise from start to end
  double x = 0, y = 0, height = 0, rotation = 0;  // Text: start point, height, degrees
  // Text: the bytes as stored in the drawing's code page, or, for the Unicode records, the
  // characters written as \U+XXXX escapes so the drawing's text decoding reads them.
  std::string text;
};

struct ProxyDecodeResult {
  std::vector<ProxyShape> shapes;
  // Pieces that were recognised but have no line form here (meshes, rays, tilted curves, bit
  // coded polylines that do not decode), and whether the data ended or broke off early.
  std::int64_t skipped = 0;
  bool malformed = false;
};

// Decodes proxy graphics: a header (total size, record count), then records of (size, type,
// data), little-endian. Every read is bounds-checked against the record it belongs to; a record
// whose size does not fit ends the decoding, which keeps what was decoded before it.
ProxyDecodeResult DecodeProxyGraphics(std::span<const unsigned char> data);

}  // namespace plenvo
