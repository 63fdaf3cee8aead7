#pragma once

#include <string_view>

#include "dxf/drawing_context.h"

namespace plenvo {

// MLINE: each element's line through the vertices (groups 11), at the element's offset along
// each vertex's miter direction (13), back to the first vertex when closed (71 & 2); projected
// onto the drawing plane.
void DrawMLine(DrawContext& context, const Entity& entity, const Frame& frame,
               std::string_view layer);

}  // namespace plenvo
