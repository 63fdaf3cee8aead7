/*
 * Turns a TextPose into a text primitive's record. The point, reading direction and up direction
 * go through the transform, and the height scales with the up vector. The rotation comes from the
 * up direction, and left and right alignment are swapped when the reading direction comes out
 * reversed.
 */
#include "dxf/text_placement.h"

#include <cmath>

namespace plenvo {

void MiddleToBottom(TextPose& pose) {
  const double length = std::hypot(pose.upX, pose.upY);
  if (length == 0) return;
  // Dividing by the up vector's length moves the point one half height whatever that vector's
  // scale: with up (0,2) and height 10, half is 2.5 and the point moves down by 5.
  const double half = pose.height / 2 / length;
  pose.x -= pose.upX * half;
  pose.y -= pose.upY * half;
  pose.vertical = 1;
}

void PlaceText(const Affine& transform, const TextPose& pose, Primitive& text) {
  text.x1 = pose.x;
  text.y1 = pose.y;
  text.height = pose.height;
  text.horizontal = pose.horizontal;
  text.vertical = pose.vertical;
  text.rotation = pose.rotation;
  // Apply skips the identity, so an untransformed point keeps its read values bit for bit.
  transform.Apply(text.x1, text.y1);
  double dirX = pose.dirX, dirY = pose.dirY;
  double upX = pose.upX, upY = pose.upY;
  transform.ApplyVector(dirX, dirY);
  transform.ApplyVector(upX, upY);
  if (!transform.IsIdentity()) {
    // Height scales by the stretch of the up vector: under Scaling(2,2) a height of 10 becomes 20.
    text.height *= std::hypot(upX, upY) / std::hypot(pose.upX, pose.upY);
  }
  // The up direction a quarter turn clockwise. A text that is neither mirrored nor flipped
  // keeps its own angle as it was read.
  const double readX = upY, readY = -upX;
  const double dot = dirX * readX + dirY * readY;
  double cosine = 1, sine = 0;
  CosSinDegrees(pose.rotation, cosine, sine);
  const double length = std::hypot(readX, readY);
  // Keeping the read angle avoids atan2 rounding, so a rotation of 30 stays exactly 30 when
  // nothing turns it.
  const bool kept = transform.IsIdentity() && length > 0 &&
                    std::fabs(readX / length - cosine) <= 1e-12 &&
                    std::fabs(readY / length - sine) <= 1e-12;
  if (!kept) text.rotation = DirectionDegrees(readX, readY);
  // A backward left-aligned text has direction (-1,0) and read direction (1,0), so dot is -1 and 0
  // becomes 2; centre (1) never changes.
  if (dot < 0 && text.horizontal != 1) text.horizontal = 2 - text.horizontal;
}

}  // namespace plenvo
