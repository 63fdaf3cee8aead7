#include "dxf/mesh_drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dxf/outline_drawing.h"
#include "records/pass_reasons.h"

namespace plenvo {
namespace {

using namespace pass_reasons;

// An edge from one vertex to another by their 0-based positions.
using Edge = std::pair<std::size_t, std::size_t>;

class EdgeList {
 public:
  // Each edge once, the way it was first met: faces share their edges.
  void Add(std::size_t a, std::size_t b) {
    if (a == b) return;
    if (seen_.insert(std::minmax(a, b)).second) edges_.emplace_back(a, b);
  }
  const std::vector<Edge>& edges() const { return edges_; }

 private:
  std::set<Edge> seen_;
  std::vector<Edge> edges_;
};

OutlinePoint PointOf(const Entity& vertex) {
  OutlinePoint point;
  point.x = NumberOr(vertex, 10, 0);
  point.y = NumberOr(vertex, 20, 0);
  point.lineX = vertex.LineOf(10);
  point.lineY = vertex.LineOf(20);
  return point;
}

// A face record's edges: from each of its vertices (71-74, 1-based) to the next, closing back to
// the first; a negative index hides the edge that starts at it, an index out of range ends it.
void AddFace(const Entity& face, std::size_t vertexCount, EdgeList& edges) {
  std::vector<std::int32_t> corners;
  for (int code = 71; code <= 74; ++code) {
    const std::int32_t index = IntegerOr(face, code, 0);
    if (index == 0 || static_cast<std::size_t>(std::abs(index)) > vertexCount) break;
    corners.push_back(index);
  }
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (corners[i] < 0) continue;
    const std::int32_t next = corners[(i + 1) % corners.size()];
    edges.Add(static_cast<std::size_t>(corners[i]) - 1,
              static_cast<std::size_t>(std::abs(next)) - 1);
  }
}

// An M x N grid, row by row: each vertex joins its neighbours along N and along M, and around
// where the mesh is closed in that direction.
void AddGrid(std::int32_t m, std::int32_t n, bool closedM, bool closedN, std::size_t vertexCount,
             EdgeList& edges) {
  if (m <= 0 || n <= 0) return;
  const auto at = [n](std::int64_t row, std::int64_t column) {
    return static_cast<std::size_t>(row * n + column);
  };
  const auto add = [&](std::size_t a, std::size_t b) {
    if (a < vertexCount && b < vertexCount) edges.Add(a, b);
  };
  for (std::int64_t row = 0; row < m; ++row) {
    for (std::int64_t column = 0; column < n; ++column) {
      if (column + 1 < n)
        add(at(row, column), at(row, column + 1));
      else if (closedN && n > 2)
        add(at(row, column), at(row, 0));
      if (row + 1 < m)
        add(at(row, column), at(row + 1, column));
      else if (closedM && m > 2)
        add(at(row, column), at(0, column));
    }
  }
}

}  // namespace

void DrawMeshPolyline(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                      const Frame& frame, std::string_view layer) {
  // The header's groups, before the cursor moves on to the vertices.
  const Entity header = entity;
  const std::string layerName(layer);
  const std::int32_t flags = IntegerOr(header, 70, 0);
  const bool polyface = (flags & 64) != 0;
  std::vector<OutlinePoint> points;
  std::vector<Entity> faces;
  const bool ended = TakeVertices(cursor, [&](const Entity& vertex) {
    const std::int32_t vertexFlags = IntegerOr(vertex, 70, 0);
    // In a polyface mesh a position has 128 and 64 set, a face record 128 alone.
    if (polyface && (vertexFlags & 128) != 0 && (vertexFlags & 64) == 0) {
      faces.push_back(vertex);
    } else {
      points.push_back(PointOf(vertex));
    }
  });
  if (!ended) {
    context.passedOver.Add(kNoSeqend, header.kind);
    return;
  }
  EdgeList edges;
  if (polyface) {
    for (const auto& face : faces) AddFace(face, points.size(), edges);
  } else {
    AddGrid(IntegerOr(header, 71, 0), IntegerOr(header, 72, 0), (flags & 1) != 0, (flags & 32) != 0,
            points.size(), edges);
  }
  const std::string_view pen = context.properties.LinePen(header, frame, layerName);
  const std::string_view name = context.LayerName(layerName);
  for (const auto& [a, b] : edges.edges())
    DrawEdge(context, header, frame.transform, name, pen, points[a], points[b]);
}

}  // namespace plenvo
