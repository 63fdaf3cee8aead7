#pragma once

#include <cstdint>
#include <string_view>

#include "geometry/affine.h"
#include "rules/pen_codes.h"

namespace plenvo {

// The frame a block's entities are drawn in: the transform to the drawing and what an INSERT
// passes to its block's layer 0, BYBLOCK colour and BYBLOCK linetype. Those are the INSERT's
// own, resolved through its layer and the frames around it; outside any block BYBLOCK means
// colour 7 and CONTINUOUS.
struct Frame {
  Affine transform;
  bool inBlock = false;
  std::string_view layer;
  std::int32_t colour = 7;
  std::string_view linetypePen = PenCode(PenStyle::Solid);
  int depth = 0;
};

}  // namespace plenvo
