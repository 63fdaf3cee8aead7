#pragma once

#include <cstdint>
#include <string_view>

#include "dxf/drawing_context.h"

namespace plenvo {

// A point of a shape's outline and the drawing lines its coordinates came from (0: computed).
struct OutlinePoint {
  double x = 0, y = 0;
  std::int64_t lineX = 0, lineY = 0;
};

// One edge as a Line primitive, through the transform; an edge of no length is left out.
// layer: already in the records' code page.
void DrawEdge(DrawContext& context, const Entity& entity, const Affine& transform,
              std::string_view layer, std::string_view pen, const OutlinePoint& from,
              const OutlinePoint& to);

// SOLID and TRACE: the outline through corners 1-2-4-3, in the entity's own plane.
void DrawSolidOutline(DrawContext& context, const Entity& entity, const Frame& frame,
                      std::string_view layer);
// 3DFACE: its visible edges 1-2-3-4, projected onto the drawing plane.
void DrawFaceOutline(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer);

}  // namespace plenvo
