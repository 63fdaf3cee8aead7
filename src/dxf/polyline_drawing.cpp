/*
 * Turns polyline vertices into Line primitives or, for segments with a bulge, into arcs.
 * PolylineDrawer takes vertices one at a time through Add, drawing each segment from the previous
 * vertex, and Finish closes the shape when asked. LWPOLYLINE is drawn from stored vertices or
 * streamed through StreamedLwPolyline, whose Begin must succeed before its Finish. The older
 * POLYLINE gathers its VERTEX entities up to SEQEND, or hands meshes to DrawMeshPolyline.
 */
#include "dxf/polyline_drawing.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dxf/entity_drawing.h"
#include "dxf/line_arc_drawing.h"
#include "dxf/mesh_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {

using namespace pass_reasons;

// The layer is converted to the records' code page once here and reused for every segment.
PolylineDrawer::PolylineDrawer(DrawContext& context, const Entity& entity, const Affine& transform,
                               std::string_view layer, std::string_view pen, bool closed,
                               bool useBulges)
    : context_(context),
      entity_(entity),
      transform_(transform),
      layer_(context.LayerName(layer)),
      pen_(pen),
      closed_(closed),
      useBulges_(useBulges) {}

// The first vertex is kept so Finish can close back to it; each later vertex draws the segment
// from the previous one.
void PolylineDrawer::Add(const Vertex& vertex) {
  if (count_ == 0) {
    first_ = vertex;
  } else {
    Segment(previous_, vertex);
  }
  previous_ = vertex;
  ++count_;
}

void PolylineDrawer::Finish() {
  // A single vertex draws nothing, even when the shape is closed.
  if (closed_ && count_ > 1) Segment(previous_, first_);
}

void PolylineDrawer::Segment(const Vertex& from, const Vertex& to) {
  // 3D polylines pass useBulges false, so every segment is straight.
  const double bulge = useBulges_ ? from.bulge : 0.0;
  // A zero or non-finite bulge, or coincident endpoints (where no arc is defined), gives a
  // straight line.
  if (bulge == 0.0 || !std::isfinite(bulge) || (from.x == to.x && from.y == to.y)) {
    Primitive line;
    line.kind = PrimitiveKind::Line;
    line.layer = layer_;
    line.pen = pen_;
    line.x1 = from.x;
    line.y1 = from.y;
    line.x2 = to.x;
    line.y2 = to.y;
    transform_.Apply(line.x1, line.y1);
    transform_.Apply(line.x2, line.y2);
    const bool exact = transform_.IsIdentity();
    line.lines[0] = line.lines[1] = exact ? from.line : entity_.line;
    line.lines[2] = line.lines[3] = exact ? to.line : entity_.line;
    line.lines[4] = entity_.line;
    line.computed = !exact;
    context_.Emit(line, entity_.kind);
    return;
  }
  // The bulge is the tangent of a quarter of the included angle; positive turns
  // counter-clockwise from the start vertex to the end vertex.
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double chord = std::hypot(dx, dy);
  // For example, bulge 1 from (0,0) to (2,0) gives offset 0, centre (1,0) and radius 2*2/4 = 1, a
  // half circle.
  const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);  // centre from the midpoint
  const double cx = (from.x + to.x) / 2.0 - dy * offset;
  const double cy = (from.y + to.y) / 2.0 + dx * offset;
  const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  double start = DirectionDegrees(from.x - cx, from.y - cy);
  double end = DirectionDegrees(to.x - cx, to.y - cy);
  // Swapping start and end describes a clockwise sweep as the counter-clockwise arc from end to
  // start.
  if (bulge < 0) std::swap(start, end);
  // The layer goes through the records' code page once more, as every arc's does.
  DrawArcPrimitive(context_, cx, cy, radius, start, end, transform_, layer_, from.line, entity_);
}

void DrawLwPolyline(DrawContext& context, const Entity& entity, const Frame& frame,
                    std::string_view layer) {
  bool mirror = false;
  if (!context.OwnPlane(entity, mirror)) return;
  const Affine transform = DrawContext::EntityTransform(frame, mirror);
  const bool closed = (IntegerOr(entity, 70, 0) & 1) != 0;
  PolylineDrawer drawer(context, entity, transform, layer,
                        context.properties.LinePen(entity, frame, layer), closed, true);
  for (const auto& vertex : entity.vertices) drawer.Add(vertex);
  drawer.Finish();
}

// Returns false, with no drawer, when the entity is hidden or its plane is rejected. Streamed
// entities use the default top-level frame.
bool StreamedLwPolyline::Begin(const Entity& entity) {
  drawer_.reset();
  // The plane is fixed here, so the code records whether the extrusion was known before any vertex
  // was drawn.
  extrusionKnown_ = entity.Find(230) != nullptr;
  const Frame top;
  std::string_view layer;
  if (!context_.Visible(entity, top, layer)) return false;
  bool mirror = false;
  if (!context_.OwnPlane(entity, mirror)) return false;
  const Affine transform = DrawContext::EntityTransform(top, mirror);
  const bool closed = (IntegerOr(entity, 70, 0) & 1) != 0;
  drawer_.emplace(context_, entity, transform, layer,
                  context_.properties.LinePen(entity, top, layer), closed, true);
  return true;
}

void StreamedLwPolyline::Finish(const Entity& entity) {
  // Requires a Begin that returned true, since drawer_ is used unchecked.
  drawer_->Finish();
  drawer_.reset();
  const StoredGroup* z = entity.Find(230);
  // A negative extrusion that arrives only after the vertices were drawn could not be applied, so
  // the entity is counted as passed over.
  if (!extrusionKnown_ && z && NumberOf(*z) < 0)
    context_.passedOver.Add(kLateExtrusion, entity.kind);
}

void DrawPolyline(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                  const Frame& frame, std::string_view layer) {
  const std::int32_t flags = IntegerOr(entity, 70, 0);
  // Flag bits 16 and 64 go to mesh drawing instead.
  if ((flags & (16 | 64)) != 0) {
    DrawMeshPolyline(context, entity, cursor, frame, layer);
    return;
  }
  // Bit 8 marks a 3D polyline: it skips the own-plane check and ignores bulges.
  const bool is3d = (flags & 8) != 0;
  bool mirror = false;
  // Even when nothing is drawn, the vertices up to SEQEND must be consumed so the cursor lands on
  // the next entity.
  if (!is3d && !context.OwnPlane(entity, mirror)) {
    SkipFollowers(entity, cursor);
    return;
  }
  // The header's groups, before the cursor moves on to the vertices.
  const Entity header = entity;
  // The layer is copied as well, since the view may refer into data the cursor moves past.
  const std::string layerName(layer);
  const Affine transform = DrawContext::EntityTransform(frame, mirror);
  const std::string_view pen = context.properties.LinePen(header, frame, layerName);
  std::vector<Vertex> vertices;
  const bool ended = TakeVertices(cursor, [&](const Entity& next) {
    // Spline frame control points are not on the curve.
    if ((IntegerOr(next, 70, 0) & 16) != 0) return;
    Vertex vertex;
    vertex.x = NumberOr(next, 10, 0);
    vertex.y = NumberOr(next, 20, 0);
    vertex.bulge = is3d ? 0.0 : NumberOr(next, 42, 0);
    vertex.line = next.LineOf(10);
    vertices.push_back(vertex);
  });
  // Without SEQEND nothing is drawn; the vertices gathered so far are dropped and the polyline is
  // counted as passed over.
  if (!ended) {
    context.passedOver.Add(kNoSeqend, header.kind);
    return;
  }
  PolylineDrawer drawer(context, header, transform, layerName, pen, (flags & 1) != 0, !is3d);
  for (const auto& vertex : vertices) drawer.Add(vertex);
  drawer.Finish();
}

}  // namespace plenvo
