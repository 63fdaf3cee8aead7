/*
 * Implements the transform operations and degree trigonometry. Angles on the axes are
 * special-cased to give exact 0 and ±1 instead of rounding residue. Composition skips work on an
 * identity, so values that need no computing stay bit-exact.
 */
#include "geometry/affine.h"

#include <cmath>

namespace plenvo {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool Affine::IsConformal() const {
  const double first = a * a + b * b;
  const double second = c * c + d * d;
  // The tolerance is relative to the columns' size. Columns (a,b) and (c,d) must be orthogonal and
  // equal in squared length: Scaling(2,2) passes, while Scaling(2,3) fails on 4 against 9.
  const double tolerance = 1e-9 * (first + second);
  return std::fabs(a * c + b * d) <= tolerance && std::fabs(first - second) <= tolerance;
}

Affine Affine::Compose(const Affine& outer, const Affine& inner) {
  // Returns the other operand unchanged, so composing with the identity adds no rounding.
  if (inner.IsIdentity()) return outer;
  if (outer.IsIdentity()) return inner;
  Affine r;
  r.a = outer.a * inner.a + outer.c * inner.b;
  r.b = outer.b * inner.a + outer.d * inner.b;
  r.c = outer.a * inner.c + outer.c * inner.d;
  r.d = outer.b * inner.c + outer.d * inner.d;
  r.e = outer.a * inner.e + outer.c * inner.f + outer.e;
  r.f = outer.b * inner.e + outer.d * inner.f + outer.f;
  return r;
}

void CosSinDegrees(double degrees, double& cosine, double& sine) {
  // fmod keeps the sign, so -90 reduces to -90, then to 270, giving (0,-1).
  double reduced = std::fmod(degrees, 360.0);
  if (reduced < 0) reduced += 360.0;
  if (reduced == 0.0) {
    cosine = 1;
    sine = 0;
  } else if (reduced == 90.0) {
    cosine = 0;
    sine = 1;
  } else if (reduced == 180.0) {
    cosine = -1;
    sine = 0;
  } else if (reduced == 270.0) {
    cosine = 0;
    sine = -1;
  } else {
    cosine = std::cos(reduced * kPi / 180.0);
    sine = std::sin(reduced * kPi / 180.0);
  }
}

Affine Affine::Rotation(double degrees) {
  double cosine = 1, sine = 0;
  CosSinDegrees(degrees, cosine, sine);
  return Affine{cosine, sine, -sine, cosine, 0, 0};
}

double DirectionDegrees(double x, double y) {
  // Axis cases are exact, with (0,-3) giving 270. Elsewhere atan2 is used: (-1,-1) gives -135,
  // which becomes 225.
  if (y == 0) return x < 0 ? 180.0 : 0.0;
  if (x == 0) return y > 0 ? 90.0 : 270.0;
  double degrees = std::atan2(y, x) * 180.0 / kPi;
  if (degrees < 0) degrees += 360.0;
  // Adding 360 to a tiny negative angle can round to exactly 360, which wraps to 0 here.
  if (degrees >= 360.0) degrees -= 360.0;
  return degrees;
}

}  // namespace plenvo
