#pragma once

#include <string_view>
#include <vector>

#include "dxf/drawing_context.h"

namespace plenvo {

// An entity's proxy graphics: the 310 groups that follow its size group (92, or 160 from
// AC1024), up to that many bytes. Empty when it has none or the data is not hexadecimal.
std::vector<unsigned char> ProxyGraphicsBytes(const Entity& entity);

// False for the kinds whose proxy graphics show what the records have no form for (fills,
// images, points, solids, infinite lines) and that stay passed over with their reason.
bool ShownByProxyGraphics(std::string_view kind);

// Draws an entity through its proxy graphics, as CAD shows an object whose program is absent:
// its lines, polygons, shell faces, circles, arcs and texts. False, nothing counted, when the
// entity carries no proxy graphics.
bool DrawProxyGraphics(DrawContext& context, const Entity& entity, const Frame& frame,
                       std::string_view layer);

}  // namespace plenvo
