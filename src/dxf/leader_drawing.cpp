/*
 * Draws LEADER entities and supplies the path and arrowhead pieces to other routines. DrawLeader
 * reads the vertices, may add a hook point after the last one, and draws the path as straight
 * segments or as a spline. It then puts an arrowhead at the first vertex, pointing away from the
 * second. Each straight segment goes through PathLine, which keeps the file's line numbers only
 * when the coordinates are used exactly as read. The arrowhead is either a made-up INSERT of the
 * style's block or a triangle of three lines.
 */
#include "dxf/leader_drawing.h"

#include <charconv>
#include <cmath>
#include <string>

#include "dxf/block_expansion.h"
#include "dxf/curve_drawing.h"
#include "dxf/entity_cursor.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

using namespace pass_reasons;

// CAD's closed filled arrow: half as wide on each side as a sixth of its length.
constexpr double kArrowHalfWidth = 1.0 / 6.0;

// The shortest text that reads back as the same double.
std::string Exact(double value) {
  // With no format given, to_chars writes the shortest text that reads back as the same value,
  // which fits in 32 bytes.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void PathLine(DrawContext& context, const Entity& entity, const Frame& frame,
              std::string_view recordLayer, std::string_view pen, LeaderPoint from,
              LeaderPoint to) {
  // Both points equal: the segment would have no length.
  if (from.x == to.x && from.y == to.y) return;  // a landing of length 0 draws nothing
  Primitive line;
  line.kind = PrimitiveKind::Line;
  line.layer = recordLayer;
  line.pen = pen;
  line.x1 = from.x;
  line.y1 = from.y;
  line.x2 = to.x;
  line.y2 = to.y;
  // Exact only when nothing moves the points and both came from the file; computed points such as
  // the hook end or arrow corners have xLine 0.
  const bool exact = frame.transform.IsIdentity() && from.xLine != 0 && to.xLine != 0;
  // Every slot defaults to the entity's own line, and exact points then overwrite them.
  for (auto& slot : line.lines) slot = entity.line;
  if (exact) {
    line.lines[0] = from.xLine;
    line.lines[1] = from.yLine;
    line.lines[2] = to.xLine;
    line.lines[3] = to.yLine;
  }
  line.computed = !exact;
  // The transform is applied after the line numbers are chosen.
  frame.transform.Apply(line.x1, line.y1);
  frame.transform.Apply(line.x2, line.y2);
  context.Emit(line, entity.kind);
}

// The vertices (10, 20) in order; a 20 before any 10 is ignored.
std::vector<LeaderPoint> Vertices(const Entity& entity) {
  std::vector<LeaderPoint> points;
  bool waitingForY = false;
  for (const auto& group : entity.groups) {
    if (group.code == 10) {
      // y stays 0 until its 20 arrives; a second 20 after one is taken is ignored.
      points.push_back({NumberOf(group), 0, group.line, group.line});
      waitingForY = true;
    } else if (group.code == 20 && waitingForY) {
      points.back().y = NumberOf(group);
      points.back().yLine = group.line;
      waitingForY = false;
    }
  }
  return points;
}

}  // namespace

void DrawLeaderPath(DrawContext& context, const Entity& entity, const Frame& frame,
                    std::string_view layer, std::string_view pen,
                    const std::vector<LeaderPoint>& points) {
  const std::string_view recordLayer = context.LayerName(layer);
  for (std::size_t k = 1; k < points.size(); ++k)
    PathLine(context, entity, frame, recordLayer, pen, points[k - 1], points[k]);
}

void DrawArrowhead(DrawContext& context, const Entity& entity, const Frame& frame,
                   std::string_view layer, LeaderPoint tip, LeaderPoint before, double size,
                   const std::string& block) {
  const double dx = tip.x - before.x;
  const double dy = tip.y - before.y;
  const double length = std::hypot(dx, dy);
  // The negated tests also turn away NaN; a first segment of length 0 has no direction, so no
  // arrowhead is drawn.
  if (!(size > 0) || !(length > 0) || !std::isfinite(size)) return;
  const double ux = dx / length, uy = dy / length;
  // The insert is built from text groups, so every number goes through Exact to be read back
  // unchanged; 41 and 42 scale it by size and 50 turns it. The empty cursor means no attributes
  // follow it.
  if (!block.empty() && context.blocks.Find(block)) {
    // The block is drawn as CAD inserts it: one unit long, pointing along +x to its origin.
    Entity insert;
    insert.kind = "INSERT";
    insert.line = entity.line;
    auto add = [&insert, &entity](int code, std::string value) {
      insert.groups.push_back(StoredGroup{code, std::move(value), entity.line});
    };
    add(2, block);
    add(8, std::string(layer));
    add(10, Exact(tip.x));
    add(20, Exact(tip.y));
    add(41, Exact(size));
    add(42, Exact(size));
    add(50, Exact(DirectionDegrees(ux, uy)));
    if (const StoredGroup* colour = entity.Find(62)) add(62, colour->value);
    if (const StoredGroup* linetype = entity.Find(6)) add(6, linetype->value);
    std::vector<Entity> none;
    StoredCursor cursor(none);
    DrawInsert(context, insert, cursor, frame, layer);
    return;
  }
  const std::string upper = UpperCased(block);
  // _NONE, in any case, means no arrowhead; any other name without a block falls through to the
  // triangle.
  if (upper == "_NONE") return;
  const std::string_view pen = context.properties.LinePen(entity, frame, layer);
  const std::string_view recordLayer = context.LayerName(layer);
  const double half = size * kArrowHalfWidth;
  // Example: tip (0,0), before (-10,0) and size 3 give u = (1,0) and half = 0.5, so left is (-3,
  // 0.5) and right is (-3, -0.5).
  const LeaderPoint left{tip.x - ux * size - uy * half, tip.y - uy * size + ux * half};
  const LeaderPoint right{tip.x - ux * size + uy * half, tip.y - uy * size - ux * half};
  const LeaderPoint at{tip.x, tip.y};
  PathLine(context, entity, frame, recordLayer, pen, at, left);
  PathLine(context, entity, frame, recordLayer, pen, left, right);
  PathLine(context, entity, frame, recordLayer, pen, right, at);
}

void DrawLeader(DrawContext& context, const Entity& entity, const Frame& frame,
                std::string_view layer) {
  std::vector<LeaderPoint> points = Vertices(entity);
  if (points.size() < 2) {
    context.passedOver.Add(kNoLeaderPath, entity.kind);
    return;
  }
  const StoredGroup* styleGroup = entity.Find(3);
  // A leader without group 3 uses STANDARD.
  const std::string style = styleGroup ? styleGroup->value : std::string("STANDARD");
  const DimensionStyles& styles = context.dimensionStyles;
  const std::string_view pen = context.properties.LinePen(entity, frame, layer);
  const LeaderPoint tip = points[0];
  const LeaderPoint before = points[1];

  // With text above the line, CAD runs the hook line on under the text: as far as the text is
  // wide and the gap beside it, along the horizontal direction (reversed when 74 is 1).
  const double textWidth = NumberOr(entity, 41, 0);
  // The hook is added only when 73 is 0, 75 is 1, the text width is positive and the style puts
  // the text above. Example: gap 0.09, scale 1 and width 2 give a reach of 2.09 along (211, 221),
  // which defaults to (1, 0).
  if (IntegerOr(entity, 73, 3) == 0 && IntegerOr(entity, 75, 0) == 1 && textWidth > 0 &&
      styles.TextAbove(style)) {
    double hx = NumberOr(entity, 211, 1), hy = NumberOr(entity, 221, 0);
    const double norm = std::hypot(hx, hy);
    // A direction of length 0 adds no hook.
    if (norm > 0) {
      const double sign = IntegerOr(entity, 74, 0) == 1 ? -1.0 : 1.0;
      const double reach = styles.Gap(style) * styles.Scale(style) + textWidth;
      const LeaderPoint last = points.back();
      // This added point has no file lines, so its segment is marked computed.
      points.push_back({last.x + sign * hx / norm * reach, last.y + sign * hy / norm * reach});
    }
  }

  // With only two points the spline flag is ignored and a straight line is drawn. The tangents
  // follow the first and last segments.
  if (IntegerOr(entity, 72, 0) == 1 && points.size() > 2) {
    SplineCurve spline;
    for (const auto& point : points) spline.fitPoints.push_back({point.x, point.y});
    const std::size_t n = points.size();
    spline.startTangent = CurvePoint{points[1].x - points[0].x, points[1].y - points[0].y};
    spline.endTangent =
        CurvePoint{points[n - 1].x - points[n - 2].x, points[n - 1].y - points[n - 2].y};
    DrawSplineCurve(context, spline, frame.transform, entity, layer, pen);
  } else {
    const std::string_view recordLayer = context.LayerName(layer);
    for (std::size_t k = 1; k < points.size(); ++k)
      PathLine(context, entity, frame, recordLayer, pen, points[k - 1], points[k]);
  }
  // Group 71 defaults to 1, which draws the arrowhead. tip and before were copied before the hook
  // was appended.
  if (IntegerOr(entity, 71, 1) == 1)
    DrawArrowhead(context, entity, frame, layer, tip, before, styles.ArrowSize(style),
                  styles.ArrowBlock(style));
}

}  // namespace plenvo
