#pragma once

#include <string_view>

#include "dxf/drawing_context.h"
#include "geometry/curve_flattening.h"

namespace plenvo {

// ELLIPSE and SPLINE, flattened to lines within one record unit.
void DrawEllipse(DrawContext& context, const Entity& entity, const Frame& frame,
                 std::string_view layer);
void DrawSpline(DrawContext& context, const Entity& entity, const Frame& frame,
                std::string_view layer);
// A circular arc (radians) under a transform that does not keep circles: drawn as lines.
void DrawEllipticalImage(DrawContext& context, double cx, double cy, double r, double start,
                         double end, const Affine& transform, const Entity& entity,
                         std::string_view layer);

// A spline made by another entity (a LEADER's spline path), flattened within one record unit and
// drawn through the transform with the pen.
void DrawSplineCurve(DrawContext& context, const SplineCurve& spline, const Affine& transform,
                     const Entity& entity, std::string_view layer, std::string_view pen);

}  // namespace plenvo
