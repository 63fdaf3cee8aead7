/*
 * Checks curve flattening against independent references: an ellipse evaluated from its parameter,
 * a circle under an affine map, and B-splines evaluated by Cox-de Boor. MaxDeviation measures how
 * far a densely sampled true curve strays from the returned polyline. BestUniformCount and
 * SegmentEstimate give the segment counts that the flattening is held against. The hostile cases
 * check the status contract: kInvalid returns no points and a problem text, kCapped returns
 * exactly cap + 1 points, and kOk returns at least two, all of them finite in those cases.
 */
#include "geometry/curve_flattening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace plenvo {
namespace {

constexpr double kPi = std::numbers::pi;
// kNaN and kInf feed the hostile cases; kInf also starts each search for a nearest segment and
// marks a polyline that has no segment.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Distance from p to segment ab. t projects p onto the line and is clamped to [0, 1], so a point
// beyond either end is measured to that end; a zero-length segment measures to a. For p (1, 1), a
// (0, 0) and b (2, 0): t = 0.5 and the distance is 1.
double SegmentDistance(CurvePoint p, CurvePoint a, CurvePoint b) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = p.x - a.x, vy = p.y - a.y;
  const double length2 = ux * ux + uy * uy;
  const double t = length2 > 0 ? std::clamp((ux * vx + uy * vy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(vx - t * ux, vy - t * uy);
}

// The largest distance from the true curve, sampled densely in order, to the polyline. The
// polyline is followed along with the samples and only nearby segments are measured, so the
// result can only be too large, never too small: a pass is a real pass.
double MaxDeviation(const std::function<CurvePoint(double)>& curve, double start, double end,
                    const std::vector<CurvePoint>& polyline, int samples) {
  // A polyline of fewer than two points has no segment, so it fails any tolerance.
  if (polyline.size() < 2) return kInf;
  std::size_t at = 0;
  double largest = 0;
  // samples + 1 points are taken, so both ends of the curve are measured.
  for (int k = 0; k <= samples; ++k) {
    const CurvePoint p = curve(start + (end - start) * k / samples);
    // Only segments at - 2 through at + 5 are tried. The window follows the curve forward and may
    // step back two segments, which keeps the cost linear in the samples rather than samples times
    // points.
    const std::size_t from = at >= 2 ? at - 2 : 0;
    const std::size_t to = std::min(polyline.size() - 1, at + 6);
    double best = kInf;
    for (std::size_t j = from; j < to; ++j) {
      const double d = SegmentDistance(p, polyline[j], polyline[j + 1]);
      if (d < best) {
        best = d;
        // at follows the nearest segment, so the window moves along with the curve.
        at = j;
      }
    }
    largest = std::max(largest, best);
  }
  return largest;
}

// Segments in a polyline: one fewer than its points.
std::size_t Segments(const FlatCurve& curve) { return curve.points.size() - 1; }

// The point at parameter t is centre + major cos t + minor sin t. The minor axis is the major one
// turned a quarter counter-clockwise and scaled by ratio, so a negative ratio flips it and the
// ellipse runs clockwise. For major (100, 0) and ratio 0.5, minor is (0, 50), and t = pi/2 lands
// at the centre plus (0, 50).
std::function<CurvePoint(double)> EllipsePoint(const EllipticalArc& arc) {
  return [arc](double t) {
    const CurvePoint minor{-arc.ratio * arc.majorAxis.y, arc.ratio * arc.majorAxis.x};
    return CurvePoint{arc.center.x + arc.majorAxis.x * std::cos(t) + minor.x * std::sin(t),
                      arc.center.y + arc.majorAxis.y * std::cos(t) + minor.y * std::sin(t)};
  };
}

// The fewest segments of equal parameter steps that keep the arc within the tolerance,
// measured (a binary search over the count).
std::size_t BestUniformCount(const EllipticalArc& arc, double start, double end, double tolerance) {
  const auto curve = EllipsePoint(arc);
  // Whether n equal parameter steps stay within the tolerance, measured with 64 samples per
  // segment.
  const auto fits = [&](std::size_t n) {
    std::vector<CurvePoint> polyline;
    for (std::size_t k = 0; k <= n; ++k) {
      polyline.push_back(
          curve(start + (end - start) * static_cast<double>(k) / static_cast<double>(n)));
    }
    return MaxDeviation(curve, start, end, polyline, static_cast<int>(n) * 64) <= tolerance;
  };
  // high doubles until it fits; then the search narrows [low, high] while keeping fits(high) true.
  // This yields the least count provided that more segments never fit worse.
  std::size_t low = 1, high = 1;
  while (!fits(high)) high *= 2;
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (fits(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// About the fewest segments any polyline with its corners on the curve needs for a small
// tolerance: the integral of sqrt(curvature / (8 tolerance)) over the length, from samples.
double SegmentEstimate(const std::function<CurvePoint(double)>& curve, double start, double end,
                       double tolerance) {
  // Each triple of consecutive samples gives a turn (the change in chord direction, wrapped into
  // [-pi, pi]) over a length (the mean of the two chords). Since turn / length is the curvature,
  // sqrt(turn * length / (8 tol)) = length * sqrt(curvature / (8 tol)), because a chord of a
  // circle of radius R deviates by length^2 / (8 R). For radius 100 and tolerance 0.01 that is
  // 0.354 segments per unit, about 222 around.
  const int samples = 200000;
  double total = 0;
  CurvePoint a = curve(start), b = curve(start + (end - start) / samples);
  for (int k = 2; k <= samples; ++k) {
    const CurvePoint c = curve(start + (end - start) * k / samples);
    const double turn = std::abs(std::remainder(
        std::atan2(c.y - b.y, c.x - b.x) - std::atan2(b.y - a.y, b.x - a.x), 2 * kPi));
    const double length = (std::hypot(c.x - b.x, c.y - b.y) + std::hypot(b.x - a.x, b.y - a.y)) / 2;
    total += std::sqrt(turn * length / (8 * tolerance));
    a = b;
    b = c;
  }
  return total;
}

TEST(FlattenedCurves, EllipticalArcsStayWithinToleranceWithNoMoreSegmentsThanBestUniform) {
  // Arcs are written as {centre, major axis, ratio, start parameter, end parameter}.
  const struct Case {
    EllipticalArc arc;
    double tolerance;
  } cases[] = {
      {{{0, 0}, {100, 0}, 1, 0, 2 * kPi}, 0.01},   // a circle
      {{{5, -3}, {0, 100}, 1, 0.3, 2.0}, 0.05},    // a circular arc
      {{{1e5, 2e5}, {1e4, 0}, 1, 0, 2 * kPi}, 1},  // far from the origin
      {{{0, 0}, {100, 0}, 0.5, 0, 2 * kPi}, 0.01},
      {{{0, 0}, {30, 40}, 0.3, 1, 4}, 0.01},  // a turned axis
      {{{0, 0}, {100, 0}, 0.1, 0, 2 * kPi}, 0.01},
      {{{0, 0}, {100, 0}, 0.01, -0.5, 0.7}, 0.001},  // across a sharp end
      {{{0, 0}, {100, 0}, 0.02, 0, 2 * kPi}, 0.001},
      {{{0, 0}, {100, 0}, 0.5, 5, 1}, 0.01},          // through 2 pi
      {{{0, 0}, {-60, 80}, -0.5, 0, 2 * kPi}, 0.02},  // a negative ratio runs clockwise
  };
  for (const Case& row : cases) {
    const EllipticalArc& arc = row.arc;
    SCOPED_TRACE("ratio " + std::to_string(arc.ratio) + " from " +
                 std::to_string(arc.startParameter) + " to " + std::to_string(arc.endParameter));
    // Each arc is checked for its ends, its deviation from the true ellipse, and its segment count
    // against both the best uniform division and the curvature estimate.
    const FlatCurve curve = FlattenEllipticalArc(arc, row.tolerance);
    ASSERT_EQ(curve.status, FlattenStatus::kOk);
    const double start = arc.startParameter;
    // Parameters run forward from the start: start 5 with end 1 becomes end 1 + 2 pi, about 7.28,
    // an arc through 2 pi.
    double end = arc.endParameter;
    while (end <= start) end += 2 * kPi;
    const auto point = EllipsePoint(arc);
    // The slack grows with the size of the centre, for the case far from the origin.
    EXPECT_NEAR(curve.points.front().x, point(start).x, 1e-9 * std::abs(arc.center.x) + 1e-9);
    EXPECT_NEAR(curve.points.back().y, point(end).y, 1e-9 * std::abs(arc.center.y) + 1e-9);
    const double deviation = MaxDeviation(point, start, end, curve.points, 400000);
    // The 1e-9 relative slack absorbs rounding in the measurement itself.
    EXPECT_LE(deviation, row.tolerance * (1 + 1e-9));
    const std::size_t uniform = BestUniformCount(arc, start, end, row.tolerance);
    // The flattening may use no more segments than the fewest equal steps that fit.
    EXPECT_LE(Segments(curve), uniform);
    const double estimate = SegmentEstimate(point, start, end, row.tolerance);
    // Within a few per cent of the fewest segments with corners on the curve.
    EXPECT_LE(static_cast<double>(Segments(curve)), 1.05 * estimate + 2);
    if (std::abs(arc.ratio) == 1) {
      // A circle's best division is the uniform one: equal, or one more where the last step is
      // a sliver.
      EXPECT_GE(Segments(curve) + 1, uniform);
    }
  }
}

TEST(FlattenedCurves, ArcsUnderAffineTransformsGiveTheSamePoints) {
  const struct {
    // The affine map is x' = a x + c y + e, y' = b x + d y + f, written as {a, b, c, d, e, f}.
    Affine transform;
    double start, end;
  } cases[] = {
      {{2, 0, 0, 1, 10, 20}, 0.2, 1.5},         // stretched along x
      {{0.5, 0, 0, 3, 0, 0}, 0, 2 * kPi},       // along y: the major axis turns
      {{-1, 0, 0, 1, 0, 0}, 0.2, 1.5},          // mirrored
      {{1.2, -0.4, 0.7, 0.9, 3, 4}, 5.5, 0.5},  // sheared, through 0
      {{-2, 1, 1, 1, 0, 0}, 1, 3},              // sheared and mirrored
  };
  const CurvePoint center{3, -2};
  const double radius = 7;
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.transform.a) + " " + std::to_string(row.transform.c) + " " +
                 std::to_string(row.transform.b) + " " + std::to_string(row.transform.d));
    // Maps a circle of radius 7 about (3, -2), from row.start to row.end, into an elliptical arc.
    const auto arc = TransformCircularArc(center, radius, row.start, row.end, row.transform);
    ASSERT_TRUE(arc.has_value());
    // The ratio is at most 1, so the major axis is the longer one; for {0.5, 0, 0, 3} it turns to
    // y.
    EXPECT_LE(arc->ratio, 1.0);
    const auto image = [&](double angle) {
      const Affine& m = row.transform;
      const double x = center.x + radius * std::cos(angle);
      const double y = center.y + radius * std::sin(angle);
      return CurvePoint{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
    };
    // Wrapped as in the arc test: 5.5 to 0.5 becomes 5.5 to 0.5 + 2 pi, passing through 0.
    double end = row.end;
    while (end <= row.start) end += 2 * kPi;
    const FlatCurve curve = FlattenEllipticalArc(*arc, 0.001);
    ASSERT_EQ(curve.status, FlattenStatus::kOk);
    // The same ends (a mirrored arc runs from the image of the end to that of the start), and
    // the whole image within the tolerance.
    const Affine& m = row.transform;
    // For {-1, 0, 0, 1} the determinant is -1.
    const bool mirrored = m.a * m.d - m.c * m.b < 0;
    const double first = mirrored ? end : row.start;
    const double last = mirrored ? row.start : end;
    EXPECT_NEAR(curve.points.front().x, image(first).x, 1e-9);
    EXPECT_NEAR(curve.points.front().y, image(first).y, 1e-9);
    EXPECT_NEAR(curve.points.back().x, image(last).x, 1e-9);
    EXPECT_NEAR(curve.points.back().y, image(last).y, 1e-9);
    // first may exceed last here; MaxDeviation steps the parameter in either direction.
    EXPECT_LE(MaxDeviation(image, first, last, curve.points, 200000), 0.001 * (1 + 1e-9));
  }
  // A transform of all zeros collapses the circle to a point, and a NaN radius has no image;
  // neither yields an arc.
  EXPECT_FALSE(TransformCircularArc({0, 0}, 1, 0, 1, {0, 0, 0, 0, 0, 0}).has_value());
  EXPECT_FALSE(TransformCircularArc({0, 0}, kNaN, 0, 1, {}).has_value());
}

// An independent evaluation: Cox-de Boor basis functions (the flattening uses blossoms).
CurvePoint CoxDeBoor(const SplineCurve& s, double u) {
  const int p = s.degree;
  const std::size_t count = s.controlPoints.size();
  const std::vector<double>& U = s.knots;
  // span becomes the last knot interval that starts at or before u, kept between p and count - 1,
  // so a u at the end of the domain falls in the last span.
  std::size_t span = static_cast<std::size_t>(p);
  while (span + 1 < count && U[span + 1] <= u) ++span;
  // Sized count + p so that basis[i + 1] can be read for every i the loop visits.
  std::vector<double> basis(count + static_cast<std::size_t>(p), 0.0);
  basis[span] = 1;
  // Raises the degree in place. basis[i] at degree d needs basis[i] and basis[i + 1] at degree d -
  // 1, and ascending i reads i + 1 before overwriting it.
  for (int d = 1; d <= p; ++d) {
    for (std::size_t i = 0; i + static_cast<std::size_t>(d) < U.size() - 1 && i < basis.size();
         ++i) {
      double value = 0;
      const double left = U[i + static_cast<std::size_t>(d)] - U[i];
      const double right = U[i + static_cast<std::size_t>(d) + 1] - U[i + 1];
      // A zero-length interval, from a repeated knot, contributes nothing, so 0/0 is taken as 0.
      if (left > 0) value += (u - U[i]) / left * basis[i];
      if (right > 0 && i + 1 < basis.size())
        value += (U[i + static_cast<std::size_t>(d) + 1] - u) / right * basis[i + 1];
      basis[i] = value;
    }
  }
  // Rational evaluation: the weighted control points are divided by the weighted basis sum. With
  // no weights, every weight is 1 and w is the plain basis sum.
  double x = 0, y = 0, w = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double weight = s.weights.empty() ? 1.0 : s.weights[i];
    x += basis[i] * weight * s.controlPoints[i].x;
    y += basis[i] * weight * s.controlPoints[i].y;
    w += basis[i] * weight;
  }
  return {x / w, y / w};
}

TEST(FlattenedCurves, SplinesStayWithinToleranceWithFewSegments) {
  // A weight of sqrt(2)/2 on each corner point makes each quadratic piece an exact quarter circle.
  const double h = std::numbers::sqrt2 / 2;
  SplineCurve circle;  // the rational quadratic full circle of radius 50
  circle.degree = 2;
  // Knots doubled at the quarters split the curve into four quadratic pieces, one per quadrant.
  circle.knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  circle.controlPoints = {{50, 0},    {50, 50}, {0, 50},   {-50, 50}, {-50, 0},
                          {-50, -50}, {0, -50}, {50, -50}, {50, 0}};
  circle.weights = {1, h, 1, h, 1, h, 1, h, 1};
  circle.flags = 4;

  SplineCurve cubic;  // clamped, uneven knots, a double knot inside
  cubic.degree = 3;
  cubic.controlPoints = {{0, 0},    {10, 30}, {40, 35},  {50, -10},
                         {80, -20}, {90, 40}, {120, 40}, {130, 0}};
  cubic.knots = {0, 0, 0, 0, 0.1, 0.4, 0.4, 0.7, 1, 1, 1, 1};

  SplineCurve rational = cubic;
  rational.weights = {1, 3, 0.5, 1, 2, 0.3, 1, 1};
  rational.flags = 4;

  SplineCurve periodic;  // closed: unclamped uniform knots, the first three points repeated
  periodic.degree = 3;
  periodic.controlPoints = {{0, 0},    {40, -10}, {60, 30},  {20, 60},
                            {-20, 40}, {0, 0},    {40, -10}, {60, 30}};
  // Eight points of degree 3 need 8 + 3 + 1 = 12 knots, here 0 to 11.
  for (int i = 0; i < 12; ++i) periodic.knots.push_back(i);
  periodic.flags = 1 | 2;

  const struct {
    const char* name;
    const SplineCurve* spline;
    double tolerance;
  } cases[] = {
      {"circle", &circle, 0.01},     {"circle coarse", &circle, 1}, {"cubic", &cubic, 0.005},
      {"rational", &rational, 0.01}, {"periodic", &periodic, 0.01},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const SplineCurve& s = *row.spline;
    const FlatCurve curve = FlattenSpline(s, row.tolerance);
    ASSERT_EQ(curve.status, FlattenStatus::kOk) << curve.problem;
    // The valid parameter domain runs from knot[degree] to knot[count]: 0 to 1 for the clamped
    // curves and 3 to 8 for the periodic one.
    const double start = s.knots[static_cast<std::size_t>(s.degree)];
    const double end = s.knots[s.controlPoints.size()];
    const auto truth = [&](double u) { return CoxDeBoor(s, u); };
    EXPECT_LE(MaxDeviation(truth, start, end, curve.points, 400000), row.tolerance * (1 + 1e-9));
    const double estimate = SegmentEstimate(truth, start, end, row.tolerance);
    // Within half as many again as the fewest segments with corners on the curve (the hull of
    // the Bezier points overstates the distance: by up to 2 for a quadratic, 4/3 for a cubic).
    EXPECT_LE(static_cast<double>(Segments(curve)), 1.5 * estimate + 2);
  }
  // The NURBS circle is exactly a circle: measured against the circle itself, and against the
  // best division of a circle.
  const double tolerance = 0.01;
  const FlatCurve flat = FlattenSpline(circle, tolerance);
  const auto round = [](double t) { return CurvePoint{50 * std::cos(t), 50 * std::sin(t)}; };
  EXPECT_LE(MaxDeviation(round, 0, 2 * kPi, flat.points, 400000), tolerance * (1 + 1e-9));
  // A chord of a radius-50 circle deviates by at most tol when it spans 2 acos(1 - tol / 50). For
  // tol 0.01 that is about 0.04, so 158 chords.
  const double best = std::ceil(2 * kPi / (2 * std::acos(1 - tolerance / 50)));
  // The flattening may use up to twice that best division of the circle.
  EXPECT_LE(static_cast<double>(Segments(flat)), 2 * best);
  // The periodic spline closes.
  const FlatCurve loop = FlattenSpline(periodic, 0.01);
  EXPECT_NEAR(loop.points.front().x, loop.points.back().x, 1e-9);
  EXPECT_NEAR(loop.points.front().y, loop.points.back().y, 1e-9);
}

// Direction from one point to another, in (-pi, pi].
double Angle(CurvePoint from, CurvePoint to) { return std::atan2(to.y - from.y, to.x - from.x); }

TEST(FlattenedCurves, FitPointSplinesPassThroughTheirPointsAlongTheirTangents) {
  // Thirteen fit points, from 0 to 180 degrees.
  SplineCurve arc;  // fit points on a half circle of radius 100, every 15 degrees
  for (int degrees = 0; degrees <= 180; degrees += 15) {
    const double t = degrees * kPi / 180;
    arc.fitPoints.push_back({100 * std::cos(t), 100 * std::sin(t)});
  }
  const double tolerance = 0.01;
  // Every fit point must lie within the tolerance of some segment; all segments are scanned, not a
  // window.
  const auto throughAll = [&](const FlatCurve& curve, const std::vector<CurvePoint>& fit) {
    for (const CurvePoint& p : fit) {
      double best = kInf;
      for (std::size_t j = 0; j + 1 < curve.points.size(); ++j) {
        best = std::min(best, SegmentDistance(p, curve.points[j], curve.points[j + 1]));
      }
      EXPECT_LE(best, tolerance * (1 + 1e-9));
    }
  };
  {
    SplineCurve tangents = arc;
    // Up at (100, 0) and down at (-100, 0): the circle's own tangents at those points.
    tangents.startTangent = CurvePoint{0, 5};  // only the direction counts
    tangents.endTangent = CurvePoint{0, -1};
    const FlatCurve curve = FlattenSpline(tangents, tolerance);
    ASSERT_EQ(curve.status, FlattenStatus::kOk);
    throughAll(curve, arc.fitPoints);
    // Close to the circle everywhere (a cubic through points 15 degrees apart).
    double worst = 0;
    for (const CurvePoint& p : curve.points)
      worst = std::max(worst, std::abs(std::hypot(p.x, p.y) - 100));
    EXPECT_LT(worst, 0.05);
    // The first and last segments leave and arrive along the tangents.
    EXPECT_NEAR(Angle(curve.points[0], curve.points[1]), kPi / 2, 0.02);
    const std::size_t n = curve.points.size();
    EXPECT_NEAR(Angle(curve.points[n - 2], curve.points[n - 1]), -kPi / 2, 0.02);
  }
  {
    SplineCurve turned = arc;  // a start tangent at 45 degrees bends the start
    // The circle leaves (100, 0) straight up; this tangent at 45 degrees makes the first segment
    // leave at pi/4 instead.
    turned.startTangent = CurvePoint{1, 1};
    const FlatCurve curve = FlattenSpline(turned, tolerance);
    ASSERT_EQ(curve.status, FlattenStatus::kOk);
    throughAll(curve, arc.fitPoints);
    EXPECT_NEAR(Angle(curve.points[0], curve.points[1]), kPi / 4, 0.05);
  }
  {
    SplineCurve loop;  // closed: back to the first point, with no corner there
    loop.fitPoints = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    loop.flags = 1;
    const FlatCurve curve = FlattenSpline(loop, tolerance);
    ASSERT_EQ(curve.status, FlattenStatus::kOk);
    throughAll(curve, loop.fitPoints);
    const std::size_t n = curve.points.size();
    // The ends are checked for exact equality, not within a tolerance.
    EXPECT_EQ(curve.points.front().x, curve.points.back().x);
    EXPECT_EQ(curve.points.front().y, curve.points.back().y);
    // The leaving and arriving directions, wrapped into [-pi, pi], may differ by at most 0.15.
    EXPECT_NEAR(std::remainder(Angle(curve.points[0], curve.points[1]) -
                                   Angle(curve.points[n - 2], curve.points[n - 1]),
                               2 * kPi),
                0, 0.15);
  }
  {
    SplineCurve two;  // two points, no tangents: a straight line
    // The repeated (10, 5) leaves two distinct points, and the result is exactly one segment
    // ending at the last of them.
    two.fitPoints = {{0, 0}, {10, 5}, {10, 5}};
    const FlatCurve curve = FlattenSpline(two, tolerance);
    ASSERT_EQ(curve.status, FlattenStatus::kOk);
    ASSERT_EQ(curve.points.size(), 2u);
    EXPECT_NEAR(curve.points[1].x, 10, 1e-12);
    EXPECT_NEAR(curve.points[1].y, 5, 1e-12);
  }
}

// True for an empty curve, so kInvalid results pass as well.
bool AllFinite(const FlatCurve& curve) {
  return std::all_of(curve.points.begin(), curve.points.end(),
                     [](CurvePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

TEST(FlattenedCurves, HostileEllipsesGiveBoundedResults) {
  // Every case flattens with a cap of 1000 segments. kCapped returns exactly cap + 1 points, and
  // kOk returns between 2 and cap + 1.
  const std::size_t cap = 1000;
  // In "ratio overflows" the minor axis is 1e300 x 1e300, past the largest double. A zero ratio is
  // a flat but valid ellipse. A zero, negative or 1e-300 tolerance can only end at the cap.
  const struct {
    const char* name;
    EllipticalArc arc;
    double tolerance;
    FlattenStatus status;
  } cases[] = {
      {"NaN centre", {{kNaN, 0}, {1, 0}, 1, 0, 1}, 0.1, FlattenStatus::kInvalid},
      {"infinite axis", {{0, 0}, {kInf, 0}, 1, 0, 1}, 0.1, FlattenStatus::kInvalid},
      {"NaN ratio", {{0, 0}, {1, 0}, kNaN, 0, 1}, 0.1, FlattenStatus::kInvalid},
      {"NaN end", {{0, 0}, {1, 0}, 1, 0, kNaN}, 0.1, FlattenStatus::kInvalid},
      {"no axis", {{0, 0}, {0, 0}, 1, 0, 1}, 0.1, FlattenStatus::kInvalid},
      {"ratio overflows", {{0, 0}, {1e300, 0}, 1e300, 0, 1}, 0.1, FlattenStatus::kInvalid},
      {"NaN tolerance", {{0, 0}, {1, 0}, 1, 0, 1}, kNaN, FlattenStatus::kInvalid},
      {"flat", {{0, 0}, {100, 0}, 0, 0, 2 * kPi}, 0.01, FlattenStatus::kOk},
      {"tolerance 0", {{0, 0}, {100, 0}, 0.5, 0, 2 * kPi}, 0, FlattenStatus::kCapped},
      {"negative tolerance", {{0, 0}, {100, 0}, 0.5, 0, 1}, -1, FlattenStatus::kCapped},
      {"tiny tolerance", {{0, 0}, {1, 0}, 0.5, 0, 2 * kPi}, 1e-300, FlattenStatus::kCapped},
      {"huge", {{0, 0}, {1e300, 0}, 0.5, 0, 2 * kPi}, 1, FlattenStatus::kCapped},
      {"tiny", {{0, 0}, {1e-300, 0}, 0.5, 0, 2 * kPi}, 1, FlattenStatus::kOk},
      {"huge parameters", {{0, 0}, {10, 0}, 0.5, 1e300, -1e300}, 0.01, FlattenStatus::kOk},
      {"infinite tolerance", {{0, 0}, {10, 0}, 0.5, 0, 2 * kPi}, kInf, FlattenStatus::kOk},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const FlatCurve curve = FlattenEllipticalArc(row.arc, row.tolerance, cap);
    EXPECT_EQ(curve.status, row.status);
    EXPECT_TRUE(AllFinite(curve));
    if (row.status == FlattenStatus::kInvalid) {
      EXPECT_TRUE(curve.points.empty());
      EXPECT_STRNE(curve.problem, "");
    } else if (row.status == FlattenStatus::kCapped) {
      EXPECT_EQ(curve.points.size(), cap + 1);
    } else {
      EXPECT_GE(curve.points.size(), 2u);
      EXPECT_LE(curve.points.size(), cap + 1);
    }
  }
  // A flat ellipse is a line there and back: every point within the tolerance.
  const EllipticalArc flat{{0, 0}, {100, 0}, 0, -1, 2};
  const FlatCurve curve = FlattenEllipticalArc(flat, 0.01);
  ASSERT_EQ(curve.status, FlattenStatus::kOk);
  EXPECT_LE(MaxDeviation(EllipsePoint(flat), -1, 2, curve.points, 100000), 0.01 * (1 + 1e-9));
}

TEST(FlattenedCurves, HostileSplinesGiveBoundedResults) {
  SplineCurve good;
  // A quadratic from (0, 0) with control point (1, 1) to (2, 0): three points and six clamped
  // knots.
  good.degree = 2;
  good.controlPoints = {{0, 0}, {1, 1}, {2, 0}};
  good.knots = {0, 0, 0, 1, 1, 1};
  // A copy of good with one change applied.
  const auto with = [&](const std::function<void(SplineCurve&)>& change) {
    SplineCurve s = good;
    change(s);
    return s;
  };
  const struct {
    const char* name;
    SplineCurve spline;
  } invalid[] = {
      {"degree 0", with([](SplineCurve& s) { s.degree = 0; })},
      {"degree 50", with([](SplineCurve& s) { s.degree = 50; })},
      {"too few points", with([](SplineCurve& s) { s.degree = 3; })},
      {"knots short", with([](SplineCurve& s) { s.knots.pop_back(); })},
      {"knots decrease", with([](SplineCurve& s) { s.knots = {0, 0, 1, 0.5, 1, 1}; })},
      {"NaN knot", with([](SplineCurve& s) { s.knots[3] = kNaN; })},
      {"all knots equal", with([](SplineCurve& s) { s.knots = {2, 2, 2, 2, 2, 2}; })},
      {"NaN point", with([](SplineCurve& s) { s.controlPoints[1].y = kNaN; })},
      {"zero weight", with([](SplineCurve& s) {
         s.weights = {1, 0, 1};
       })},
      {"negative weight", with([](SplineCurve& s) {
         s.weights = {1, -2, 1};
       })},
      {"weights short", with([](SplineCurve& s) {
         s.weights = {1, 1};
       })},
      {"nothing", SplineCurve{}},
      {"NaN fit point",
       [] {
         SplineCurve s;
         s.fitPoints = {{0, 0}, {kNaN, 1}};
         return s;
       }()},
  };
  // "too few points": degree 3 needs at least four control points. "knots short": five knots where
  // 3 + 2 + 1 = 6 are needed. "weights short": two weights for three points.
  for (const auto& row : invalid) {
    SCOPED_TRACE(row.name);
    const FlatCurve curve = FlattenSpline(row.spline, 0.01);
    EXPECT_EQ(curve.status, FlattenStatus::kInvalid);
    EXPECT_TRUE(curve.points.empty());
    EXPECT_STRNE(curve.problem, "");
  }
  {
    SCOPED_TRACE("no knots: clamped uniform");
    // With no knots, the result must match good, whose knots {0, 0, 0, 1, 1, 1} are the clamped
    // uniform vector for three points of degree 2.
    const FlatCurve curve = FlattenSpline(with([](SplineCurve& s) { s.knots.clear(); }), 0.001);
    EXPECT_EQ(curve.status, FlattenStatus::kOk);
    EXPECT_LE(
        MaxDeviation([&](double u) { return CoxDeBoor(good, u); }, 0, 1, curve.points, 100000),
        0.001 * (1 + 1e-9));
  }
  {
    SCOPED_TRACE("tolerance 0");
    // The third argument caps the segments at 500, giving 501 points.
    const FlatCurve curve = FlattenSpline(good, 0, 500);
    EXPECT_EQ(curve.status, FlattenStatus::kCapped);
    EXPECT_EQ(curve.points.size(), 501u);
    EXPECT_TRUE(AllFinite(curve));
  }
  // A million control points: bounded points either way.
  SplineCurve huge;
  huge.degree = 3;
  // A fixed-seed linear congruential generator, so every run builds the same points.
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The top 24 of the 32 bits, divided by 2^24, give a value in [0, 1), which is scaled to [0,
    // 1000).
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 1000;
  };
  // huge has no knots, so it flattens through the default knots, as in the no-knots case.
  for (int i = 0; i < 1'000'000; ++i) huge.controlPoints.push_back({next(), next()});
  {
    SCOPED_TRACE("many control points, fine tolerance, a smaller cap");
    SplineCurve many = huge;
    many.controlPoints.resize(200000);
    const FlatCurve curve = FlattenSpline(many, 0.001, 100000);
    EXPECT_EQ(curve.status, FlattenStatus::kCapped);
    EXPECT_EQ(curve.points.size(), 100001u);
    EXPECT_TRUE(AllFinite(curve));
  }
  {
    SCOPED_TRACE("a million control points, a tolerance as large as the drawing");
    // Coordinates lie in [0, 1000), so a tolerance of 2000 covers the whole drawing. No cap is
    // passed, and the points must still stay within kMaxCurveSegments + 1.
    const FlatCurve curve = FlattenSpline(huge, 2000);
    EXPECT_EQ(curve.status, FlattenStatus::kOk);
    EXPECT_LE(curve.points.size(), kMaxCurveSegments + 1);
    EXPECT_TRUE(AllFinite(curve));
  }
  {
    SCOPED_TRACE("many fit points");
    SplineCurve fit;
    // next continues after huge's points, so these fit points differ from them.
    for (int i = 0; i < 200'000; ++i) fit.fitPoints.push_back({next(), next()});
    // 200000 random fit points at tolerance 0.01 hit the cap of 200000 segments, giving 200001
    // points.
    const FlatCurve curve = FlattenSpline(fit, 0.01, 200000);
    EXPECT_EQ(curve.status, FlattenStatus::kCapped);
    EXPECT_EQ(curve.points.size(), 200001u);
  }
}

}  // namespace
}  // namespace plenvo
