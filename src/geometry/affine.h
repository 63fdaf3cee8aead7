#pragma once

namespace plenvo {

// A plane transform x' = a x + c y + e, y' = b x + d y + f. The identity leaves values
// untouched, so an entity that needs no computing keeps the numbers it was read with.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  double Determinant() const { return a * d - b * c; }
  void Apply(double& x, double& y) const {
    if (IsIdentity()) return;
    const double nx = a * x + c * y + e;
    const double ny = b * x + d * y + f;
    x = nx;
    y = ny;
  }
  void ApplyVector(double& x, double& y) const {
    const double nx = a * x + c * y;
    const double ny = b * x + d * y;
    x = nx;
    y = ny;
  }
  // Equal scale on both axes, no shear: circles stay circles.
  bool IsConformal() const;

  // outer after inner: (outer * inner)(p) = outer(inner(p)).
  static Affine Compose(const Affine& outer, const Affine& inner);
  static Affine Translation(double x, double y) { return Affine{1, 0, 0, 1, x, y}; }
  static Affine Scaling(double sx, double sy) { return Affine{sx, 0, 0, sy, 0, 0}; }
  // Exact for multiples of 90 degrees.
  static Affine Rotation(double degrees);
};

// cos and sin of an angle in degrees, exact at multiples of 90.
void CosSinDegrees(double degrees, double& cosine, double& sine);
// The direction of (x, y) in degrees, in [0, 360), exact along the axes.
double DirectionDegrees(double x, double y);

}  // namespace plenvo
