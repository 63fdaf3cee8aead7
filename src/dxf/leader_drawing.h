#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_context.h"

namespace plenvo {

struct LeaderPoint {
  double x = 0, y = 0;
  // The drawing lines of x and y; 0 when computed.
  std::int64_t xLine = 0, yLine = 0;
};

// A leader's arrowhead at tip, pointing away from the point before it: the block the style
// names (inserted at the tip, scaled by size, turned along the leader), or CAD's closed filled
// arrow as its outline, a triangle size long and size / 3 wide.
void DrawArrowhead(DrawContext& context, const Entity& entity, const Frame& frame,
                   std::string_view layer, LeaderPoint tip, LeaderPoint before, double size,
                   const std::string& block);

// The lines through the points, in the drawing's coordinates, with the pen.
void DrawLeaderPath(DrawContext& context, const Entity& entity, const Frame& frame,
                    std::string_view layer, std::string_view pen,
                    const std::vector<LeaderPoint>& points);

// LEADER: its path (straight, or a spline through its vertices), the hook line under its text
// where the style puts the text above the line, and its arrowhead.
void DrawLeader(DrawContext& context, const Entity& entity, const Frame& frame,
                std::string_view layer);

}  // namespace plenvo
