#pragma once

#include "dxf/primitive.h"
#include "geometry/affine.h"

namespace plenvo {

// A text as CAD shows it, in its entity's own plane: the point the record is to stand at, the
// reading direction and the glyphs' up direction (both as shown, so a backward text reads
// against its rotation and an upside-down one has its up turned round), its height and the
// alignment the record knows.
struct TextPose {
  double x = 0, y = 0;
  double rotation = 0;        // degrees: the angle of dir, kept exact where nothing turns it
  double dirX = 1, dirY = 0;  // reading direction
  double upX = 0, upY = 1;    // up direction of the glyphs
  double height = 0;
  int horizontal = 0;  // 0 left, 1 centre, 2 right
  int vertical = 0;    // group 73 as the records know it: 0 baseline, 1 bottom, 3 top
};

// Writes the pose, through the transform, into the text: point, height, rotation and alignment.
// The record is always readable: its angle is the shown up direction turned a quarter turn
// clockwise; where the shown reading direction is then the opposite one, left and right are
// swapped so that the record covers the same area. Marks the values computed unless nothing
// changed them.
void PlaceText(const Affine& transform, const TextPose& pose, Primitive& text);

// Moves a middle-aligned pose (its point on the middle of the text) to bottom alignment: the
// point half the height down along the up direction.
void MiddleToBottom(TextPose& pose);

}  // namespace plenvo
