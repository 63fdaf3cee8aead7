#pragma once

#include "dxf/drawing_context.h"
#include "dxf/entity_cursor.h"

namespace plenvo {

// Draws one entity of the cursor by its kind, or counts why it is not drawn. An entity that
// owns followers (a POLYLINE's vertices, an INSERT's attributes) takes them from the cursor.
void DrawEntity(DrawContext& context, const Entity& entity, EntityCursor& cursor,
                const Frame& frame);

// Moves the cursor past the followers of an entity that is not drawn.
void SkipFollowers(const Entity& entity, EntityCursor& cursor);

}  // namespace plenvo
