#include "dxf/mline_drawing.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "dxf/outline_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

struct MLineVertex {
  double x = 0, y = 0;
  double miterX = 0, miterY = 0;
  // Per element, the first of its parameters (74 then 41s): how far along the miter its line
  // passes the vertex, the style's offset with the scale, justification and miter applied.
  std::vector<double> offsets;
};

// The vertices in the order of their groups: 11 starts one, its 13 and 74/41 follow it.
std::vector<MLineVertex> Vertices(const Entity& entity) {
  std::vector<MLineVertex> vertices;
  bool firstParameter = false;  // the next 41 is an element's first
  for (const StoredGroup& group : entity.groups) {
    if (group.code == 11) {
      vertices.emplace_back();
      vertices.back().x = NumberOf(group);
      continue;
    }
    if (vertices.empty()) continue;
    MLineVertex& vertex = vertices.back();
    switch (group.code) {
      case 21: vertex.y = NumberOf(group); break;
      case 13: vertex.miterX = NumberOf(group); break;
      case 23: vertex.miterY = NumberOf(group); break;
      case 74:
        // An element without parameters lies on the vertex.
        vertex.offsets.push_back(0);
        firstParameter = true;
        break;
      case 41:
        if (firstParameter && !vertex.offsets.empty()) vertex.offsets.back() = NumberOf(group);
        firstParameter = false;
        break;
      default: break;
    }
  }
  return vertices;
}

OutlinePoint ElementPoint(const MLineVertex& vertex, std::size_t element) {
  const double offset = vertex.offsets[element];
  OutlinePoint point;
  point.x = vertex.x + vertex.miterX * offset;
  point.y = vertex.y + vertex.miterY * offset;
  return point;
}

}  // namespace

void DrawMLine(DrawContext& context, const Entity& entity, const Frame& frame,
               std::string_view layer) {
  const std::vector<MLineVertex> vertices = Vertices(entity);
  if (vertices.size() < 2) return;
  const bool closed = (IntegerOr(entity, 71, 0) & 2) != 0;
  const std::string_view pen = context.properties.LinePen(entity, frame, layer);
  const std::string_view name = context.LayerName(layer);
  std::size_t elements = vertices.front().offsets.size();
  for (const auto& vertex : vertices) elements = std::min(elements, vertex.offsets.size());
  if (elements == 0) {
    // Without its element parameters the lines' places are unknown.
    context.passedOver.Add(pass_reasons::kNoRecordForm, entity.kind);
    return;
  }
  const std::size_t segments = closed ? vertices.size() : vertices.size() - 1;
  for (std::size_t element = 0; element < elements; ++element) {
    for (std::size_t i = 0; i < segments; ++i) {
      DrawEdge(context, entity, frame.transform, name, pen, ElementPoint(vertices[i], element),
               ElementPoint(vertices[(i + 1) % vertices.size()], element));
    }
  }
}

}  // namespace plenvo
