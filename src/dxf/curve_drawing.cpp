/*
 * Turns ELLIPSE and SPLINE entities, circular arcs under transforms that do not keep circles, and
 * splines made by other entities into short lines. Each path builds its curve in the entity's
 * coordinates, flattens it with a tolerance worth one record unit after the transform, and hands
 * the points to DrawCurve. DrawCurve transforms each segment and emits it as a line, stopping at
 * the first one that cannot be emitted. An ELLIPSE tilted out of the drawing plane is passed over,
 * and one seen from below is negated in x and mirrored back by its transform.
 */
#include "dxf/curve_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "geometry/curve_flattening.h"
#include "records/pass_reasons.h"
#include "rules/pen_codes.h"
#include "rules/pen_setup.h"

namespace plenvo {
namespace {

using namespace pass_reasons;

constexpr double kTwoPi = 2 * 3.14159265358979323846;

// One record unit in the entity's coordinates, where the transform scales by up to its largest
// stretch.
double Tolerance(const PenSetup& pens, const Affine& transform) {
  // One record unit is 1/scale drawing units; with no positive scale, 1e-3 is used instead.
  const float scale = std::max(pens.scaleX, pens.scaleY);
  const double unit = scale > 0 ? 1.0 / static_cast<double>(scale) : 1e-3;
  // The largest stretch of the transform: its largest singular value.
  const double sum = transform.a * transform.a + transform.b * transform.b +
                     transform.c * transform.c + transform.d * transform.d;
  const double det = transform.Determinant();
  // Dividing by the stretch keeps the error within one unit after transforming: a uniform scaling
  // by 2 has sum 8 and det 4, giving sqrt((8 + 0) / 2) = 2, so the tolerance halves.
  const double stretch = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
  // A zero or non-finite stretch falls back to the plain unit.
  return stretch > 0 && std::isfinite(stretch) ? unit / stretch : unit;
}

// A curve's polyline in the entity's coordinates, drawn through the transform as lines.
void DrawCurve(DrawContext& context, const FlatCurve& curve, const Affine& transform,
               const Entity& entity, std::string_view layer, std::string_view pen) {
  // An invalid curve is recorded with its problem text and draws nothing; a capped one is recorded
  // but still drawn.
  if (curve.status == FlattenStatus::kInvalid) {
    context.passedOver.Add(std::string(kNotACurve) + curve.problem, entity.kind);
    return;
  }
  if (curve.status == FlattenStatus::kCapped) {
    context.passedOver.Add(kCapped, entity.kind);
  }
  Primitive line;
  line.kind = PrimitiveKind::Line;
  line.layer = context.LayerName(layer);
  line.pen = pen;
  line.computed = true;
  for (auto& slot : line.lines) slot = entity.line;
  // Segment i joins points i - 1 and i, so a curve with fewer than two points draws nothing.
  for (std::size_t i = 1; i < curve.points.size(); ++i) {
    line.x1 = curve.points[i - 1].x;
    line.y1 = curve.points[i - 1].y;
    line.x2 = curve.points[i].x;
    line.y2 = curve.points[i].y;
    transform.Apply(line.x1, line.y1);
    transform.Apply(line.x2, line.y2);
    // The rest of a curve that leaves the records' range is not drawn either.
    if (!context.Emit(line, entity.kind)) return;
  }
}

}  // namespace

void DrawEllipticalImage(DrawContext& context, double cx, double cy, double r, double start,
                         double end, const Affine& transform, const Entity& entity,
                         std::string_view layer) {
  // The arc's image comes back already in output coordinates, hence the identity transform and
  // tolerance below; no image is recorded as an unequal scale.
  const auto arc = TransformCircularArc({cx, cy}, r, start, end, transform);
  if (!arc) {
    context.passedOver.Add(kUnequalScale, entity.kind);
    return;
  }
  // Arcs and circles keep the solid pen their records always carry.
  DrawCurve(context, FlattenEllipticalArc(*arc, Tolerance(context.pens, Affine{})), Affine{},
            entity, layer, PenCode(PenStyle::Solid));
}

void DrawEllipse(DrawContext& context, const Entity& entity, const Frame& frame,
                 std::string_view layer) {
  bool mirror = false;
  if (!context.OwnPlane(entity, mirror)) return;
  // The points are in the drawing's coordinates; seen from below the minor axis turns the other
  // way, which is the mirror image of the ellipse with x negated.
  const double sign = mirror ? -1.0 : 1.0;
  EllipticalArc arc;
  arc.center = {sign * NumberOr(entity, 10, 0), NumberOr(entity, 20, 0)};
  arc.majorAxis = {sign * NumberOr(entity, 11, 1), NumberOr(entity, 21, 0)};
  arc.ratio = NumberOr(entity, 40, 1);
  arc.startParameter = NumberOr(entity, 41, 0);
  // Without group 42 the ellipse is whole, parameters 0 to 2π.
  arc.endParameter = NumberOr(entity, 42, kTwoPi);
  // For an entity seen from below this adds the x mirror that undoes the negation by sign above.
  const Affine transform = DrawContext::EntityTransform(frame, mirror);
  DrawCurve(context, FlattenEllipticalArc(arc, Tolerance(context.pens, transform)), transform,
            entity, layer, context.properties.LinePen(entity, frame, layer));
}

void DrawSpline(DrawContext& context, const Entity& entity, const Frame& frame,
                std::string_view layer) {
  SplineCurve spline;
  spline.degree = IntegerOr(entity, 71, 3);
  spline.flags = IntegerOr(entity, 70, 0);
  std::optional<CurvePoint> startTangent, endTangent;
  // Groups pair by order: each 20 sets the y of the last 10 seen, and a 20 before any 10 is
  // dropped; a 22 or 23 without its 12 or 13 is likewise ignored.
  for (const auto& group : entity.groups) {
    switch (group.code) {
      case 40: spline.knots.push_back(NumberOf(group)); break;
      case 41: spline.weights.push_back(NumberOf(group)); break;
      case 10: spline.controlPoints.push_back({NumberOf(group), 0}); break;
      case 20:
        if (!spline.controlPoints.empty()) spline.controlPoints.back().y = NumberOf(group);
        break;
      case 11: spline.fitPoints.push_back({NumberOf(group), 0}); break;
      case 21:
        if (!spline.fitPoints.empty()) spline.fitPoints.back().y = NumberOf(group);
        break;
      case 12: startTangent = CurvePoint{NumberOf(group), 0}; break;
      case 22:
        if (startTangent) startTangent->y = NumberOf(group);
        break;
      case 13: endTangent = CurvePoint{NumberOf(group), 0}; break;
      case 23:
        if (endTangent) endTangent->y = NumberOf(group);
        break;
      default: break;
    }
  }
  spline.startTangent = startTangent;
  spline.endTangent = endTangent;
  // The same transform both sets the tolerance and carries the flattened points.
  const Affine& transform = frame.transform;
  DrawCurve(context, FlattenSpline(spline, Tolerance(context.pens, transform)), transform, entity,
            layer, context.properties.LinePen(entity, frame, layer));
}

}  // namespace plenvo

namespace plenvo {

void DrawSplineCurve(DrawContext& context, const SplineCurve& spline, const Affine& transform,
                     const Entity& entity, std::string_view layer, std::string_view pen) {
  // The caller supplies the transform and the pen, unlike DrawSpline, which takes them from the
  // frame and the entity.
  DrawCurve(context, FlattenSpline(spline, Tolerance(context.pens, transform)), transform, entity,
            layer, pen);
}

}  // namespace plenvo
