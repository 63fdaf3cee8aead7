/*
 * Turns LINE, CIRCLE and ARC entities into Line, Circle and Arc primitives and hands each one to
 * the DrawContext, which emits it or records why it was passed over. DrawCircleOrArc first checks
 * the entity's own plane through the context and builds the transform it is drawn with. Arcs whose
 * angles make a whole turn become circles. A transform that does not keep circles sends the shape
 * to DrawEllipticalImage to be drawn as lines. Otherwise circles are drawn here and arcs are drawn
 * by DrawArcPrimitive. A primitive keeps the input lines of its own groups only when no transform
 * changed its values; otherwise it carries the entity's line and is marked computed.
 */
#include "dxf/line_arc_drawing.h"

#include <cmath>

#include "dxf/curve_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Reduces to [0, 360) because std::fmod keeps the sign of its argument: -30 gives -30 here and 330
// after the correction, and 725 gives 5.
double NormalDegrees(double degrees) {
  double reduced = std::fmod(degrees, 360.0);
  if (reduced < 0) reduced += 360.0;
  return reduced;
}

// Two different angles that name the same direction, within what their texts can tell apart.
bool WholeTurn(double start, double end) {
  // A sweep this small, or this close to a full turn, counts as zero. With start 90 and end 450,
  // NormalDegrees(360) is 0, so it is a whole turn.
  constexpr double kSameDirection = 1e-9;  // degrees
  const double sweep = NormalDegrees(end - start);
  return sweep < kSameDirection || 360.0 - sweep < kSameDirection;
}

}  // namespace

using namespace pass_reasons;

void DrawLine(DrawContext& context, const Entity& entity, const Frame& frame,
              std::string_view layer) {
  Primitive line;
  line.kind = PrimitiveKind::Line;
  line.layer = context.LayerName(layer);
  line.pen = context.properties.LinePen(entity, frame, layer);
  line.x1 = NumberOr(entity, 10, 0);
  line.y1 = NumberOr(entity, 20, 0);
  line.x2 = NumberOr(entity, 11, 0);
  line.y2 = NumberOr(entity, 21, 0);
  // Only an untransformed line keeps each coordinate's own group line; any transform makes every
  // value derived, so all slots point at the entity.
  const bool exact = frame.transform.IsIdentity();
  line.lines[0] = exact ? entity.LineOf(10) : entity.line;
  line.lines[1] = exact ? entity.LineOf(20) : entity.line;
  line.lines[2] = exact ? entity.LineOf(11) : entity.line;
  line.lines[3] = exact ? entity.LineOf(21) : entity.line;
  line.lines[4] = entity.line;
  line.computed = !exact;
  // The source line slots are chosen first, from the untransformed values; the transform moves
  // both ends after that.
  frame.transform.Apply(line.x1, line.y1);
  frame.transform.Apply(line.x2, line.y2);
  context.Emit(line, entity.kind);
}

void DrawCircleOrArc(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer, bool isArc) {
  bool mirror = false;
  // A tilted entity is passed over inside OwnPlane. An extrusion that looks from below sets
  // mirror, which EntityTransform folds into the transform.
  if (!context.OwnPlane(entity, mirror)) return;
  const Affine transform = DrawContext::EntityTransform(frame, mirror);
  const double cx = NumberOr(entity, 10, 0);
  const double cy = NumberOr(entity, 20, 0);
  // With no radius group, the radius defaults to 1.
  const double r = NumberOr(entity, 40, 1);
  if (isArc) {
    const double start = NumberOr(entity, 50, 0);
    const double end = NumberOr(entity, 51, 0);
    // The angles are compared as written, before any whole-turn test, so an arc from 30 to 30 is
    // passed over while one from 0 to 360 becomes a circle.
    if (start == end) {
      context.passedOver.Add(kEmptyArc, entity.kind);
      return;
    }
    // Some writers save a circle as an arc from 0 to 360 degrees (or 90 to 450): a whole turn,
    // not an arc that ends where it starts.
    if (WholeTurn(start, end)) isArc = false;
  }
  // isArc may already be false for a whole turn, which then draws as the full 0 to 2π image. The
  // angles are converted from degrees to radians only here.
  if (!transform.IsConformal()) {
    double start = 0, end = 2 * kPi;
    if (isArc) {
      start = NumberOr(entity, 50, 0) * kPi / 180;
      end = NumberOr(entity, 51, 0) * kPi / 180;
    }
    DrawEllipticalImage(context, cx, cy, r, start, end, transform, entity, layer);
    return;
  }
  if (!isArc) {
    Primitive circle;
    circle.kind = PrimitiveKind::Circle;
    circle.layer = context.LayerName(layer);
    circle.x1 = cx;
    circle.y1 = cy;
    circle.radius = r;
    const bool exact = transform.IsIdentity();
    circle.lines[0] = exact ? entity.LineOf(10) : entity.line;
    circle.lines[1] = exact ? entity.LineOf(20) : entity.line;
    circle.lines[4] = exact ? entity.LineOf(40) : entity.line;
    if (!exact) {
      transform.Apply(circle.x1, circle.y1);
      // For a conformal transform the square root of |determinant| is its scale factor: a uniform
      // scale of 2 has determinant 4, so the radius doubles.
      circle.radius = r * std::sqrt(std::fabs(transform.Determinant()));
      circle.computed = true;
    }
    context.Emit(circle, entity.kind);
    return;
  }
  const double start = NumberOr(entity, 50, 0);
  const double end = NumberOr(entity, 51, 0);
  DrawArcPrimitive(context, cx, cy, r, start, end, transform, layer, 0, entity);
}

// A conformal transform moves, scales and turns the arc (a mirror also reverses it); any other
// draws its elliptical image as lines.
void DrawArcPrimitive(DrawContext& context, double cx, double cy, double r, double start,
                      double end, const Affine& transform, std::string_view layer,
                      std::int64_t line, const Entity& entity) {
  Primitive arc;
  arc.kind = PrimitiveKind::Arc;
  arc.layer = context.LayerName(layer);
  arc.x1 = cx;
  arc.y1 = cy;
  arc.radius = r;
  arc.startAngle = start;
  arc.endAngle = end;
  // A nonzero line means the values were derived from a vertex, so even an identity transform does
  // not make them exact.
  const bool exact = transform.IsIdentity() && line == 0;
  arc.lines[0] = exact ? entity.LineOf(10) : (line ? line : entity.line);
  arc.lines[1] = exact ? entity.LineOf(20) : (line ? line : entity.line);
  arc.lines[4] = exact ? entity.LineOf(40) : (line ? line : entity.line);
  arc.computed = !exact;
  if (!transform.IsIdentity()) {
    if (!transform.IsConformal()) {
      DrawEllipticalImage(context, cx, cy, r, start * kPi / 180, end * kPi / 180, transform, entity,
                          layer);
      return;
    }
    transform.Apply(arc.x1, arc.y1);
    arc.radius = r * std::sqrt(std::fabs(transform.Determinant()));
    // turn is the direction the transform gives the x axis; it is added to both angles when
    // orientation is kept.
    const double turn = DirectionDegrees(transform.a, transform.b);
    if (transform.Determinant() > 0) {
      arc.startAngle = NormalDegrees(start + turn);
      arc.endAngle = NormalDegrees(end + turn);
    } else {
      // A reflection reverses the sweep, so the ends swap and are negated: with turn 180, an arc
      // from 10 to 80 becomes 100 to 170.
      arc.startAngle = NormalDegrees(turn - end);
      arc.endAngle = NormalDegrees(turn - start);
    }
  }
  context.Emit(arc, entity.kind);
}

}  // namespace plenvo
