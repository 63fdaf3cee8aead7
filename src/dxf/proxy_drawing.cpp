/*
 * Turns an entity's proxy graphics into primitives. ProxyGraphicsBytes gathers the hexadecimal 310
 * data after a size group into bytes, DecodeProxyGraphics turns those into shapes, and
 * DrawProxyGraphics hands each shape to a ShapeDrawer. The drawer maps each shape through the
 * frame's transform, marks every value as computed on the entity's line, and emits it through the
 * context. Decoding problems are added to passedOver only after every decoded shape has been
 * drawn. ShownByProxyGraphics is a separate check on the entity kind.
 */
#include "dxf/proxy_drawing.h"

#include <cmath>
#include <string>

#include "dxf/curve_drawing.h"
#include "dxf/line_arc_drawing.h"
#include "dxf/proxy_graphics.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

using namespace pass_reasons;

constexpr double kPi = 3.14159265358979323846;

// Returns 0 to 15 for a hexadecimal digit of either case, so 'b' and 'B' both give 11, and -1 for
// any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Works out the record layer and the line pen once, in the constructor, and reuses them for every
// shape. It holds references to the context, entity and frame, so it must not outlive them.
class ShapeDrawer {
 public:
  ShapeDrawer(DrawContext& context, const Entity& entity, const Frame& frame,
              std::string_view layer)
      : context_(context),
        entity_(entity),
        frame_(frame),
        layer_(layer),
        recordLayer_(context.LayerName(layer)),
        pen_(context.properties.LinePen(entity, frame, layer)) {}

  void Draw(const ProxyShape& shape) {
    switch (shape.kind) {
      case ProxyShape::Kind::Polyline: {
        const std::size_t count = shape.points.size();
        // Joins each point to the next. A closed shape gets a closing segment only when it has
        // three or more points, because for two points that segment would repeat the only one:
        // points 0, 1 and 2 give 0-1, 1-2 and 2-0.
        for (std::size_t k = 0; k + 1 < count; ++k) Line(shape.points[k], shape.points[k + 1]);
        if (shape.closed && count > 2) Line(shape.points[count - 1], shape.points[0]);
        break;
      }
      case ProxyShape::Kind::Circle: Circle(shape); break;
      case ProxyShape::Kind::Arc:
        // Arcs go to the shared arc drawing with their untransformed centre and angles, the
        // frame's transform and the entity's line.
        DrawArcPrimitive(context_, shape.cx, shape.cy, shape.radius, shape.startAngle,
                         shape.endAngle, frame_.transform, layer_, entity_.line, entity_);
        break;
      case ProxyShape::Kind::Text: Text(shape); break;
    }
  }

 private:
  void Line(const ProxyShape::Point& from, const ProxyShape::Point& to) {
    // A segment of zero length is dropped rather than emitted as a point.
    if (from.x == to.x && from.y == to.y) return;
    Primitive line;
    line.kind = PrimitiveKind::Line;
    line.layer = recordLayer_;
    line.pen = pen_;
    line.x1 = from.x;
    line.y1 = from.y;
    line.x2 = to.x;
    line.y2 = to.y;
    frame_.transform.Apply(line.x1, line.y1);
    frame_.transform.Apply(line.x2, line.y2);
    Computed(line);
    context_.Emit(line, entity_.kind);
  }

  void Circle(const ProxyShape& shape) {
    const Affine& transform = frame_.transform;
    // A transform that does not keep circles, such as unequal x and y scales, is drawn by
    // DrawEllipticalImage over the full turn from 0 to 2π.
    if (!transform.IsConformal()) {
      DrawEllipticalImage(context_, shape.cx, shape.cy, shape.radius, 0, 2 * kPi, transform,
                          entity_, layer_);
      return;
    }
    Primitive circle;
    circle.kind = PrimitiveKind::Circle;
    circle.layer = recordLayer_;
    circle.x1 = shape.cx;
    circle.y1 = shape.cy;
    transform.Apply(circle.x1, circle.y1);
    // A conformal transform scales lengths by the square root of the absolute determinant. A
    // rotation with a uniform scale of 3 has determinant 9, so the radius is multiplied by 3.
    circle.radius = shape.radius * std::sqrt(std::fabs(transform.Determinant()));
    Computed(circle);
    context_.Emit(circle, entity_.kind);
  }

  void Text(const ProxyShape& shape) {
    const Affine& transform = frame_.transform;
    Primitive text;
    text.kind = PrimitiveKind::Text;
    text.layer = recordLayer_;
    text.x1 = shape.x;
    text.y1 = shape.y;
    text.height = shape.height;
    text.rotation = shape.rotation;
    // With the identity, the rotation and height stay exactly as decoded. Otherwise the rotation's
    // unit direction is mapped and read back as an angle, so a transform that turns by 30° changes
    // a rotation of 10 to 40.
    if (!transform.IsIdentity()) {
      double cosine = 1, sine = 0;
      CosSinDegrees(shape.rotation, cosine, sine);
      transform.Apply(text.x1, text.y1);
      transform.ApplyVector(cosine, sine);
      text.height *= std::sqrt(std::fabs(transform.Determinant()));
      text.rotation = DirectionDegrees(cosine, sine);
    }
    Computed(text);
    // The primitive only views this string, so it must stay alive until Emit returns, which it
    // does because both are in this scope.
    const std::string written = context_.Text().TextValue(shape.text);
    text.text = written;
    context_.Emit(text, entity_.kind);
  }

  // Decoded values are never the drawing's own numbers: they name the entity's line.
  void Computed(Primitive& primitive) const {
    // All five slots are set, the unused ones included, so a failure on any value names the
    // entity's line.
    for (auto& line : primitive.lines) line = entity_.line;
    primitive.computed = true;
  }

  DrawContext& context_;
  const Entity& entity_;
  const Frame& frame_;
  std::string_view layer_;
  std::string_view recordLayer_;
  std::string_view pen_;
};

}  // namespace

std::vector<unsigned char> ProxyGraphicsBytes(const Entity& entity) {
  std::vector<unsigned char> bytes;
  const auto& groups = entity.groups;
  for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
    // Only a size group (92 or 160) followed directly by a 310 group starts the data. Every other
    // pair is passed by.
    if ((groups[k].code != 92 && groups[k].code != 160) || groups[k + 1].code != 310) continue;
    double declared = 0;
    try {
      // A size that cannot be read as a number gives no bytes at all.
      declared = NumberOf(groups[k]);
    } catch (...) {
      return {};
    }
    // A size of zero, a negative size or NaN gives no bytes.
    if (!(declared > 0)) return {};
    // Reads consecutive 310 groups, two hex characters per byte, and stops once the declared count
    // is reached: a size of 5 takes 5 bytes even if the group holds more. A group of odd length or
    // with a non-hex character discards everything.
    for (std::size_t j = k + 1; j < groups.size() && groups[j].code == 310; ++j) {
      const std::string& hex = groups[j].value;
      if (hex.size() % 2 != 0) return {};
      for (std::size_t at = 0; at < hex.size(); at += 2) {
        if (static_cast<double>(bytes.size()) >= declared) return bytes;
        const int high = HexDigit(hex[at]);
        const int low = HexDigit(hex[at + 1]);
        if (high < 0 || low < 0) return {};
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
      }
    }
    // Only the first size group is used. When the 310 data runs out early, the shorter byte run is
    // returned as it is.
    return bytes;
  }
  return bytes;
}

bool ShownByProxyGraphics(std::string_view kind) {
  static constexpr std::string_view kPassedOver[] = {
      "HATCH",       "MPOLYGON",    "POINT",       "WIPEOUT", "IMAGE",     "REGION",
      "3DSOLID",     "BODY",        "XLINE",       "RAY",     "OLE2FRAME", "OLEFRAME",
      "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY", "LIGHT",   "VIEWPORT",  "SUN"};
  for (const std::string_view passed : kPassedOver)
    if (kind == passed) return false;
  // Every kind of surface (PLANESURFACE, EXTRUDEDSURFACE, ...) is a solid's skin.
  return !kind.ends_with("SURFACE");
}

bool DrawProxyGraphics(DrawContext& context, const Entity& entity, const Frame& frame,
                       std::string_view layer) {
  const std::vector<unsigned char> bytes = ProxyGraphicsBytes(entity);
  // No bytes means false, with nothing drawn and nothing counted.
  if (bytes.empty()) return false;
  const ProxyDecodeResult decoded = DecodeProxyGraphics(bytes);
  ShapeDrawer drawer(context, entity, frame, layer);
  // Shapes decoded before a break are still drawn. Each reason is then added once for the entity,
  // however many pieces were skipped.
  for (const ProxyShape& shape : decoded.shapes) drawer.Draw(shape);
  if (decoded.malformed) context.passedOver.Add(kProxyBroken, entity.kind);
  if (decoded.skipped > 0) context.passedOver.Add(kProxyPart, entity.kind);
  return true;
}

}  // namespace plenvo
