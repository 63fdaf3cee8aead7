#pragma once

#include <cstdint>
#include <string_view>

#include "dxf/drawing_context.h"

namespace plenvo {

void DrawLine(DrawContext& context, const Entity& entity, const Frame& frame,
              std::string_view layer);
void DrawCircleOrArc(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer, bool isArc);
// An arc (degrees) in the entity's coordinates, drawn through the transform. line: the drawing
// line of the arc's values when they were computed from a vertex, or 0 for the entity's own.
void DrawArcPrimitive(DrawContext& context, double cx, double cy, double r, double start,
                      double end, const Affine& transform, std::string_view layer,
                      std::int64_t line, const Entity& entity);

}  // namespace plenvo
