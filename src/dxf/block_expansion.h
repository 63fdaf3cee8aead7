#pragma once

#include <string_view>

#include "dxf/drawing_context.h"
#include "dxf/entity_cursor.h"

namespace plenvo {

// An INSERT: its block, once or as an array, in the insert's frame; then its attributes, which
// follow it in the cursor.
void DrawInsert(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                const Frame& frame, std::string_view layer);
// A DIMENSION: its block, which already stands where the dimension is drawn, moved by group 12.
void DrawDimension(DrawContext& context, const Entity& entity, const Frame& frame,
                   std::string_view layer);
// An ACAD_TABLE: its block (group 2) moved to the table's insertion point.
void DrawTable(DrawContext& context, const Entity& entity, const Frame& frame,
               std::string_view layer);

}  // namespace plenvo
