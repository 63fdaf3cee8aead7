#pragma once

#include <string_view>

#include "dxf/drawing_context.h"

namespace plenvo {

// TEXT, and an INSERT's ATTRIB (isAttrib: its vertical alignment is group 74).
void DrawText(DrawContext& context, const Entity& entity, const Frame& frame,
              std::string_view layer, bool isAttrib);
// MTEXT: one text per line of its decoded text.
void DrawMText(DrawContext& context, const Entity& entity, const Frame& frame,
               std::string_view layer);

}  // namespace plenvo
