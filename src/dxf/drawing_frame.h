#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "geometry/affine.h"

namespace plenvo {

// The frame a block's entities are drawn in: the transform to the drawing and what an INSERT
// passes to its block's layer 0, BYBLOCK colour and BYBLOCK linetype.
struct Frame {
  Affine transform;
  bool inBlock = false;
  std::string_view layer;
  std::optional<std::int32_t> colour;
  std::optional<std::string_view> linetypePen;
  int depth = 0;
};

}  // namespace plenvo
