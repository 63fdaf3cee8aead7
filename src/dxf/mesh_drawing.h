#pragma once

#include <string_view>

#include "dxf/drawing_context.h"
#include "dxf/entity_cursor.h"

namespace plenvo {

// A polyface (70 & 64) or polygon-mesh (70 & 16) POLYLINE and the VERTEX entities after it in
// the cursor, up to its SEQEND: its visible edges, each once, projected onto the drawing plane.
void DrawMeshPolyline(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                      const Frame& frame, std::string_view layer);

}  // namespace plenvo
