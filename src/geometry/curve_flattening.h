#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/affine.h"

namespace plenvo {

// Curves as polylines: pure geometry in double precision, in drawing units. The tolerance is the
// largest distance allowed between any point of the curve and the polyline (the caller passes one
// record unit expressed in drawing units).

struct CurvePoint {
  double x = 0;
  double y = 0;
};

enum class FlattenStatus {
  kOk,       // every point of the curve lies within the tolerance of the polyline
  kCapped,   // the tolerance would need more than the segment cap (a tolerance of 0, a huge
             // curve): the polyline has exactly the cap's segments, evenly spaced in the
             // curve's parameter, and may stray further than the tolerance
  kInvalid,  // the data describes no curve (a NaN, no knots that fit, ...): no points
};

struct FlatCurve {
  std::vector<CurvePoint> points;
  FlattenStatus status = FlattenStatus::kOk;
  const char* problem = "";  // for kInvalid: what is wrong, in a few English words
};

// The most segments one curve becomes.
inline constexpr std::size_t kMaxCurveSegments = 1'000'000;

// An elliptical arc as DXF's ELLIPSE has it: point(t) = center + majorAxis cos t + minorAxis sin t,
// minorAxis = ratio x majorAxis turned 90 degrees counter-clockwise, t running counter-clockwise
// from startParameter to endParameter (radians; an end below the start runs through 2 pi, equal
// parameters or a difference of 2 pi give the whole ellipse).
struct EllipticalArc {
  CurvePoint center;
  CurvePoint majorAxis;  // from the centre to one end of the major axis
  double ratio = 1;      // minor / major
  double startParameter = 0;
  double endParameter = 6.283185307179586;
};

// The arc as a polyline from point(start) to point(end), with the fewest segments the tolerance
// allows up to a few per cent (each step is the longest whose exact distance from its chord stays
// within the tolerance). A ratio of 0 (a flat ellipse) or a negative ratio is drawn as the
// formula says. Invalid: a value that is not finite, a major axis of length 0, a tolerance that
// is NaN. A tolerance of 0 or less gives kCapped.
FlatCurve FlattenEllipticalArc(const EllipticalArc& arc, double tolerance,
                               std::size_t maxSegments = kMaxCurveSegments);

// The image of a circular arc (angles in radians, counter-clockwise from start to end) under an
// affine transform, as an elliptical arc over the same points. Under a mirroring transform it
// runs the other way (an elliptical arc always runs counter-clockwise): from the image of the
// end to the image of the start. nullopt when a value is not finite or the transform squashes the
// circle to a point.
std::optional<EllipticalArc> TransformCircularArc(CurvePoint center, double radius,
                                                  double startAngle, double endAngle,
                                                  const Affine& transform);

// A SPLINE as DXF has it.
struct SplineCurve {
  int degree = 3;                          // 71
  std::vector<double> knots;               // 40
  std::vector<CurvePoint> controlPoints;   // 10/20
  std::vector<double> weights;             // 41; empty: all 1
  std::vector<CurvePoint> fitPoints;       // 11/21
  std::optional<CurvePoint> startTangent;  // 12/22
  std::optional<CurvePoint> endTangent;    // 13/23
  int flags = 0;                           // 70: 1 closed, 2 periodic, 4 rational
};

inline constexpr int kMaxSplineDegree = 11;

// The spline as a polyline within the tolerance. With control points: the B-spline over its knots'
// valid range [knots[degree], knots[count]] (this covers clamped, closed and periodic splines as
// DXF writes them, all control points and knots given); no knots at all: clamped uniform knots.
// With no control points, from the fit points: a C2 cubic through them, parametrised by chord
// length, clamped to the start and end tangents where given (their direction only) and natural
// (no curvature) at an end without one; closed (flag 1): the first point repeated at the end and
// both ends given the tangent of the chord through its neighbours. Steps are the longest whose
// Bezier control points (the curve lies in their convex hull) stay within the tolerance of the
// chord. Invalid: a value that is not finite, a degree outside 1 to 11, too few control points
// for the degree, knots that decrease or do not number control points + degree + 1, weights
// that are not positive or do not number the control points, neither control nor fit points.
FlatCurve FlattenSpline(const SplineCurve& spline, double tolerance,
                        std::size_t maxSegments = kMaxCurveSegments);

}  // namespace plenvo
