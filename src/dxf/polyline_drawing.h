#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dxf/drawing_context.h"
#include "dxf/entity_cursor.h"
#include "dxf/entity_reader.h"

namespace plenvo {

// Draws a polyline's segments as its vertices arrive: lines, and arcs where a bulge is set.
class PolylineDrawer {
 public:
  PolylineDrawer(DrawContext& context, const Entity& entity, const Affine& transform,
                 std::string_view layer, std::string_view pen, bool closed, bool useBulges);

  void Add(const Vertex& vertex);
  void Finish();

 private:
  void Segment(const Vertex& from, const Vertex& to);

  DrawContext& context_;
  const Entity& entity_;
  Affine transform_;
  std::string_view layer_;
  std::string_view pen_;
  bool closed_;
  bool useBulges_;
  Vertex first_, previous_;
  std::int64_t count_ = 0;
};

void DrawLwPolyline(DrawContext& context, const Entity& entity, const Frame& frame,
                    std::string_view layer);
// A POLYLINE and the VERTEX entities after it in the cursor, up to its SEQEND.
void DrawPolyline(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                  const Frame& frame, std::string_view layer);

// An LWPOLYLINE of the ENTITIES section drawn while it is read: the checks DrawEntity makes come
// when its held vertices are handed over.
class StreamedLwPolyline final : public VertexSink {
 public:
  explicit StreamedLwPolyline(DrawContext& context) : context_(context) {}

  bool Begin(const Entity& entity) override;
  void Add(const Vertex& vertex) override { drawer_->Add(vertex); }
  void Finish(const Entity& entity) override;

 private:
  DrawContext& context_;
  std::optional<PolylineDrawer> drawer_;
  bool extrusionKnown_ = false;
};

}  // namespace plenvo
