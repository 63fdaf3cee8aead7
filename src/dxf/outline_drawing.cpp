/*
 * Draws SOLID, TRACE and 3DFACE entities as outlines made of Line primitives, emitted edge by edge
 * through DrawEdge. Corner reads each corner from groups 10-13 and 20-23, together with the lines
 * those groups came from. SOLID and TRACE are drawn in the entity's own plane, while 3DFACE uses
 * the frame's transform directly and honours its hidden-edge bits.
 */
#include "dxf/outline_drawing.h"

namespace plenvo {
namespace {

// Corner n (0-3) of a SOLID, TRACE or 3DFACE: groups 10-13; a missing fourth repeats the third.
OutlinePoint Corner(const Entity& entity, int n) {
  // With no fourth corner, the shape becomes a triangle. The repeated corner makes an edge of zero
  // length, which DrawEdge leaves out.
  if (n == 3 && !entity.Find(13) && !entity.Find(23)) return Corner(entity, 2);
  OutlinePoint point;
  point.x = NumberOr(entity, 10 + n, 0);
  point.y = NumberOr(entity, 20 + n, 0);
  point.lineX = entity.LineOf(10 + n);
  point.lineY = entity.LineOf(20 + n);
  return point;
}

}  // namespace

void DrawEdge(DrawContext& context, const Entity& entity, const Affine& transform,
              std::string_view layer, std::string_view pen, const OutlinePoint& from,
              const OutlinePoint& to) {
  if (from.x == to.x && from.y == to.y) return;
  Primitive line;
  line.kind = PrimitiveKind::Line;
  line.layer = layer;
  line.pen = pen;
  line.x1 = from.x;
  line.y1 = from.y;
  line.x2 = to.x;
  line.y2 = to.y;
  // Per-coordinate source lines are kept only when nothing moves the points and all four are
  // known. Otherwise each coordinate points at the entity's line and the line is marked computed.
  const bool exact = transform.IsIdentity() && from.lineX && from.lineY && to.lineX && to.lineY;
  line.lines[0] = exact ? from.lineX : entity.line;
  line.lines[1] = exact ? from.lineY : entity.line;
  line.lines[2] = exact ? to.lineX : entity.line;
  line.lines[3] = exact ? to.lineY : entity.line;
  line.lines[4] = entity.line;
  line.computed = !exact;
  transform.Apply(line.x1, line.y1);
  transform.Apply(line.x2, line.y2);
  context.Emit(line, entity.kind);
}

void DrawSolidOutline(DrawContext& context, const Entity& entity, const Frame& frame,
                      std::string_view layer) {
  bool mirror = false;
  // Nothing is drawn when the entity's plane is rejected.
  if (!context.OwnPlane(entity, mirror)) return;
  const Affine transform = DrawContext::EntityTransform(frame, mirror);
  const std::string_view pen = context.properties.LinePen(entity, frame, layer);
  const std::string_view name = context.LayerName(layer);
  // The third and fourth corners are stored crosswise: the outline runs 1-2-4-3.
  const OutlinePoint ring[4] = {Corner(entity, 0), Corner(entity, 1), Corner(entity, 3),
                                Corner(entity, 2)};
  for (int i = 0; i < 4; ++i)
    DrawEdge(context, entity, transform, name, pen, ring[i], ring[(i + 1) % 4]);
}

void DrawFaceOutline(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer) {
  const std::string_view pen = context.properties.LinePen(entity, frame, layer);
  const std::string_view name = context.LayerName(layer);
  // Bits 1, 2, 4, 8 of group 70 hide the edges 1-2, 2-3, 3-4, 4-1.
  const std::int32_t hidden = IntegerOr(entity, 70, 0);
  const OutlinePoint ring[4] = {Corner(entity, 0), Corner(entity, 1), Corner(entity, 2),
                                Corner(entity, 3)};
  for (int i = 0; i < 4; ++i) {
    if ((hidden & (1 << i)) != 0) continue;
    DrawEdge(context, entity, frame.transform, name, pen, ring[i], ring[(i + 1) % 4]);
  }
}

}  // namespace plenvo
