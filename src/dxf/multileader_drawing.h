#pragma once

#include <string_view>

#include "dxf/drawing_context.h"

namespace plenvo {

// MULTILEADER (MLEADER): from its context data, each leader line with its arrowhead and the
// landing (dog-leg) to the content, and the content: its MTEXT drawn as MTEXT is, or its block.
// A multileader whose context data cannot be read is drawn through its proxy graphics.
void DrawMultiLeader(DrawContext& context, const Entity& entity, const Frame& frame,
                     std::string_view layer);

}  // namespace plenvo
