#include "geometry/curve_flattening.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace plenvo {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A step is taken once the longest acceptable one is known to within this fraction.
constexpr double kStepPrecision = 1e-6;
// The most spans one step of a spline covers.
constexpr std::size_t kMaxSpansPerStep = 4096;

bool Finite(double value) { return std::isfinite(value); }
bool Finite(CurvePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double DistanceToSegment(CurvePoint p, CurvePoint a, CurvePoint b) {
  const double ux = b.x - a.x;
  const double uy = b.y - a.y;
  const double vx = p.x - a.x;
  const double vy = p.y - a.y;
  const double length2 = ux * ux + uy * uy;
  double along = length2 > 0 ? (ux * vx + uy * vy) / length2 : 0;
  along = std::clamp(along, 0.0, 1.0);
  return std::hypot(vx - along * ux, vy - along * uy);
}

FlatCurve Invalid(const char* problem) {
  FlatCurve curve;
  curve.status = FlattenStatus::kInvalid;
  curve.problem = problem;
  return curve;
}

// Walks the parameter range [start, end] in steps, each about the longest (within
// kStepPrecision) whose bound(u0, u1) on the curve's distance from the chord stays within the
// tolerance. false when the segments would pass maxSegments or no step makes progress (the
// tolerance is 0 or below what double precision resolves); `out` is then to be replaced.
template <class Reach, class Bound, class Point>
bool Walk(double start, double end, double tolerance, std::size_t maxSegments, const Reach& reach,
          const Bound& bound, const Point& point, std::vector<CurvePoint>& out) {
  out.push_back(point(start));
  double u = start;
  double guess = end - start;
  while (u < end) {
    if (out.size() > maxSegments) return false;
    const double limit = std::min(end, reach(u)) - u;
    const auto at = [&](double step) { return step >= end - u ? end : u + step; };
    double step = std::min(guess, limit);
    double good = 0;
    double bad = kInfinity;
    for (int round = 0; round < 80; ++round) {
      const double deviation = bound(u, at(step));
      if (deviation <= tolerance) {
        good = step;
        if (good >= limit) break;
      } else {
        bad = step;
      }
      if (bad != kInfinity && bad - good <= kStepPrecision * bad) break;
      // The deviation grows about as the square of the step: aim just inside the tolerance,
      // and bisect where that aim falls outside what is known.
      double next = deviation > 0 && Finite(deviation)
                        ? step * std::sqrt(tolerance / deviation) * (1 - kStepPrecision / 2)
                        : 2 * step;
      if (!(next > good && next < bad)) next = bad == kInfinity ? 2 * good : (good + bad) / 2;
      step = std::min(next, limit);
    }
    const double next = at(good);
    if (!(good > 0) || !(next > u)) return false;
    out.push_back(next == end ? point(end) : point(next));
    u = next;
    guess = good;
  }
  return out.size() <= maxSegments + 1;
}

template <class Point>
std::vector<CurvePoint> EvenlySpaced(double start, double end, std::size_t segments,
                                     const Point& point) {
  std::vector<CurvePoint> points;
  points.reserve(segments + 1);
  for (std::size_t k = 0; k <= segments; ++k) {
    const double u =
        k == segments
            ? end
            : start + (end - start) * (static_cast<double>(k) / static_cast<double>(segments));
    points.push_back(point(u));
  }
  return points;
}

// reach(u): the farthest parameter one step from u may go.
template <class Reach, class Bound, class Point>
FlatCurve Flatten(double start, double end, double tolerance, std::size_t maxSegments,
                  const Reach& reach, bool hopeless, const Bound& bound, const Point& point) {
  FlatCurve curve;
  maxSegments = std::max<std::size_t>(maxSegments, 1);
  if (!hopeless && tolerance > 0 &&
      Walk(start, end, tolerance, maxSegments, reach, bound, point, curve.points)) {
    return curve;
  }
  curve.points = EvenlySpaced(start, end, maxSegments, point);
  curve.status = FlattenStatus::kCapped;
  return curve;
}

}  // namespace

FlatCurve FlattenEllipticalArc(const EllipticalArc& arc, double tolerance,
                               std::size_t maxSegments) {
  if (!Finite(arc.center) || !Finite(arc.majorAxis) || !Finite(arc.ratio) ||
      !Finite(arc.startParameter) || !Finite(arc.endParameter)) {
    return Invalid("a value of the ellipse is not a finite number");
  }
  if (std::isnan(tolerance)) return Invalid("the tolerance is not a number");
  const double a = std::hypot(arc.majorAxis.x, arc.majorAxis.y);
  const double b = std::abs(arc.ratio) * a;
  if (!(a > 0) || !Finite(a) || !Finite(b)) return Invalid("the ellipse has no usable size");
  const CurvePoint major = arc.majorAxis;
  const CurvePoint minor{-arc.ratio * major.y, arc.ratio * major.x};

  // The sweep: equal parameters or 2 pi apart (as written, to a few digits) is the whole curve.
  const double start = std::fmod(arc.startParameter, kTwoPi);
  const double difference = arc.endParameter - arc.startParameter;
  double sweep = std::fmod(difference, kTwoPi);
  if (sweep < 0) sweep += kTwoPi;
  if (sweep == 0 || std::abs(difference) >= kTwoPi - 1e-9) sweep = kTwoPi;
  const double end = start + sweep;

  const auto point = [&](double t) {
    const double c = std::cos(t);
    const double s = std::sin(t);
    return CurvePoint{arc.center.x + major.x * c + minor.x * s,
                      arc.center.y + major.y * c + minor.y * s};
  };
  const auto tangent = [&](double t) {
    const double c = std::cos(t);
    const double s = std::sin(t);
    return CurvePoint{-major.x * s + minor.x * c, -major.y * s + minor.y * c};
  };
  // The arc over [t0, t1] is the affine image of a circular arc, whose points lie at most
  // 1 - cos(h/2) = 2 sin^2(h/4) (radius 1) from its chord, farthest at the middle parameter.
  // Distances from one line keep their ratios under an affine map, so the ellipse's farthest
  // point from the chord's line is at the middle too: sagitta x (a b / |tangent at the middle|).
  // That is the distance from the chord itself when every point's foot falls on the chord,
  // which holds when both end tangents point along the chord (the curve turns monotonically).
  // Otherwise the foot along the circle's mapped normal does fall on it: sagitta x |radius
  // vector at the middle| bounds the distance.
  const auto bound = [&](double t0, double t1) {
    const double h = t1 - t0;
    const double middle = t0 + h / 2;
    const double quarter = std::sin(h / 4);
    const double sagitta = 2 * quarter * quarter;
    const CurvePoint p0 = point(t0);
    const CurvePoint p1 = point(t1);
    const CurvePoint chord{p1.x - p0.x, p1.y - p0.y};
    const CurvePoint d0 = tangent(t0);
    const CurvePoint d1 = tangent(t1);
    const double c = std::cos(middle);
    const double s = std::sin(middle);
    if (d0.x * chord.x + d0.y * chord.y > 0 && d1.x * chord.x + d1.y * chord.y > 0) {
      const double speed = std::hypot(a * s, b * c);
      return speed > 0 ? sagitta * a * (b / speed) : 0.0;
    }
    return sagitta * std::hypot(a * c, b * s);
  };
  // Every step satisfies sagitta x min(a, b) <= tolerance: a count beyond the cap shows at once.
  const double smallest = std::min(a, b);
  const double longest =
      smallest > 0 ? 4 * std::asin(std::min(1.0, std::sqrt(tolerance / (2 * smallest)))) : kPi;
  const bool hopeless =
      !(tolerance > 0) || sweep / std::min(longest, kPi) > static_cast<double>(maxSegments);
  // Steps of at most pi: the bound above needs them.
  const auto reach = [](double t) { return t + kPi; };
  FlatCurve curve = Flatten(start, end, tolerance, maxSegments, reach, hopeless, bound, point);
  if (sweep == kTwoPi && !curve.points.empty()) curve.points.back() = curve.points.front();
  return curve;
}

std::optional<EllipticalArc> TransformCircularArc(CurvePoint center, double radius,
                                                  double startAngle, double endAngle,
                                                  const Affine& m) {
  if (!Finite(center) || !Finite(radius) || !Finite(startAngle) || !Finite(endAngle) ||
      !Finite(m.a) || !Finite(m.c) || !Finite(m.b) || !Finite(m.d) || !Finite(m.e) ||
      !Finite(m.f)) {
    return std::nullopt;
  }
  // point(theta) = c' + u cos theta + v sin theta with u, v the images of the radius vectors.
  const CurvePoint u{m.a * radius, m.b * radius};
  const CurvePoint v{m.c * radius, m.d * radius};
  // The parameter shift to the major axis: where |point - c'| is largest.
  const double shift = 0.5 * std::atan2(2 * (u.x * v.x + u.y * v.y),
                                        (u.x * u.x + u.y * u.y) - (v.x * v.x + v.y * v.y));
  const double c = std::cos(shift);
  const double s = std::sin(shift);
  const CurvePoint major{u.x * c + v.x * s, u.y * c + v.y * s};
  const CurvePoint other{-u.x * s + v.x * c, -u.y * s + v.y * c};  // at shift + 90 degrees
  const double majorLength = std::hypot(major.x, major.y);
  const double minorLength = std::hypot(other.x, other.y);
  if (!(majorLength > 0) || !Finite(majorLength)) return std::nullopt;
  EllipticalArc arc;
  arc.center = {m.a * center.x + m.c * center.y + m.e, m.b * center.x + m.d * center.y + m.f};
  arc.majorAxis = major;
  arc.ratio = minorLength / majorLength;
  // point(theta) = c' + major cos(theta - shift) + other sin(theta - shift). other is the minor
  // axis turned counter-clockwise from major unless the transform mirrors; then the parameter
  // runs the other way: t = shift - theta, and the arc from start to end runs from t(end) to
  // t(start) counter-clockwise.
  const bool mirrored = major.x * other.y - major.y * other.x < 0;
  if (!mirrored) {
    arc.startParameter = startAngle - shift;
    arc.endParameter = endAngle - shift;
  } else {
    arc.startParameter = shift - endAngle;
    arc.endParameter = shift - startAngle;
  }
  return arc;
}

namespace {

struct Homogeneous {
  double x;
  double y;
  double w;
};

// A B-spline with valid data (see Validate): points, blossoms and the hull bound of a stretch.
class BSpline {
 public:
  BSpline(int degree, const std::vector<double>& knots, const std::vector<CurvePoint>& points,
          const std::vector<double>& weights)
      : p_(static_cast<std::size_t>(degree)), knots_(knots), points_(points), weights_(weights) {}

  double begin() const { return knots_[p_]; }
  double end() const { return knots_[points_.size()]; }

  // The span i (p <= i < count) with knots[i] <= u < knots[i + 1]; at the end, the last
  // non-empty span.
  std::size_t SpanOf(double u) const {
    const std::size_t count = points_.size();
    // The walk moves forward: the span of the last call or one just after it, without a search
    // through a huge knot vector.
    for (std::size_t span = hint_; span < std::min(hint_ + 4, count); ++span) {
      if (knots_[span] <= u && u < knots_[span + 1]) return hint_ = span;
    }
    const auto first = knots_.begin() + static_cast<std::ptrdiff_t>(p_);
    const auto last = knots_.begin() + static_cast<std::ptrdiff_t>(count);
    auto it = std::upper_bound(first, last, u);
    std::size_t span = static_cast<std::size_t>(it - knots_.begin());
    span = span == 0 ? 0 : span - 1;
    span = std::clamp(span, p_, count - 1);
    while (span > p_ && knots_[span] >= knots_[span + 1]) --span;  // empty spans at the end
    return hint_ = span;
  }

  // The blossom of span i at the p arguments (de Boor's algorithm with one argument per level).
  Homogeneous Blossom(std::size_t span, const double* arguments) const {
    std::array<Homogeneous, kMaxSplineDegree + 1> d{};
    for (std::size_t k = 0; k <= p_; ++k) {
      const std::size_t index = span - p_ + k;
      const double w = weights_.empty() ? 1.0 : weights_[index];
      d[k] = {points_[index].x * w, points_[index].y * w, w};
    }
    for (std::size_t r = 1; r <= p_; ++r) {
      const double x = arguments[r - 1];
      for (std::size_t k = p_; k >= r; --k) {
        const double left = knots_[span - p_ + k];
        const double right = knots_[span + 1 + k - r];
        const double alpha = (x - left) / (right - left);
        d[k] = {(1 - alpha) * d[k - 1].x + alpha * d[k].x,
                (1 - alpha) * d[k - 1].y + alpha * d[k].y,
                (1 - alpha) * d[k - 1].w + alpha * d[k].w};
      }
    }
    return d[p_];
  }

  CurvePoint At(double u) const {
    std::array<double, kMaxSplineDegree> arguments{};
    arguments.fill(u);
    return Project(Blossom(SpanOf(u), arguments.data()));
  }

  // How far one step from u may go: over kMaxSpansPerStep spans at most, so that a step over a
  // huge number of tiny spans costs bounded time (it is split instead).
  double Reach(double u) const {
    return knots_[std::min(SpanOf(u) + kMaxSpansPerStep, points_.size())];
  }

  // The largest distance from the chord P(u0) P(u1) of the Bezier control points of the curve
  // over [u0, u1], span by span: the curve lies in their convex hull (weights are positive).
  double Bound(double u0, double u1) const {
    const CurvePoint a = At(u0);
    const CurvePoint b = At(u1);
    double largest = 0;
    for (std::size_t i = SpanOf(u0); i < points_.size() && knots_[i] < u1; ++i) {
      const double from = std::max(u0, knots_[i]);
      const double to = std::min(u1, knots_[i + 1]);
      if (!(to > from)) continue;
      std::array<double, kMaxSplineDegree> arguments{};
      for (std::size_t j = 0; j <= p_; ++j) {
        for (std::size_t k = 0; k < p_; ++k) arguments[k] = k < p_ - j ? from : to;
        largest = std::max(largest, DistanceToSegment(Project(Blossom(i, arguments.data())), a, b));
      }
    }
    return largest;
  }

 private:
  static CurvePoint Project(Homogeneous h) { return {h.x / h.w, h.y / h.w}; }

  std::size_t p_;
  mutable std::size_t hint_ = p_;
  const std::vector<double>& knots_;
  const std::vector<CurvePoint>& points_;
  const std::vector<double>& weights_;
};

// The cubic through the fit points as a B-spline whose spans are the Bezier pieces (interior
// knots of multiplicity 3).
struct Interpolated {
  std::vector<double> knots;
  std::vector<CurvePoint> points;
};

CurvePoint Unit(CurvePoint v) {
  const double length = std::hypot(v.x, v.y);
  if (!(length > 0) || !Finite(length)) return {0, 0};
  return {v.x / length, v.y / length};
}

Interpolated InterpolateFitPoints(const SplineCurve& spline) {
  std::vector<CurvePoint> fit;
  fit.reserve(spline.fitPoints.size() + 1);
  for (const CurvePoint& p : spline.fitPoints) {
    if (fit.empty() || p.x != fit.back().x || p.y != fit.back().y) fit.push_back(p);
  }
  const bool closed = (spline.flags & 1) != 0;
  if (closed && fit.size() > 2 &&
      (fit.front().x != fit.back().x || fit.front().y != fit.back().y)) {
    fit.push_back(fit.front());
  }
  Interpolated result;
  if (fit.size() < 2) {
    result.points = fit;
    return result;
  }
  const std::size_t n = fit.size() - 1;  // pieces
  std::vector<double> h(n);
  for (std::size_t k = 0; k < n; ++k)
    h[k] = std::hypot(fit[k + 1].x - fit[k].x, fit[k + 1].y - fit[k].y);

  // The end derivatives (with chord-length parameters a unit tangent is the natural size).
  std::optional<CurvePoint> first;
  std::optional<CurvePoint> last;
  const auto given = [](const std::optional<CurvePoint>& t) -> std::optional<CurvePoint> {
    if (!t) return std::nullopt;
    const CurvePoint unit = Unit(*t);
    if (unit.x == 0 && unit.y == 0) return std::nullopt;
    return unit;
  };
  if (closed && fit.front().x == fit.back().x && fit.front().y == fit.back().y && n >= 2) {
    const CurvePoint through{fit[1].x - fit[n - 1].x, fit[1].y - fit[n - 1].y};
    const double span = h[0] + h[n - 1];
    first = last = CurvePoint{through.x / span, through.y / span};
  } else {
    first = given(spline.startTangent);
    last = given(spline.endTangent);
  }

  // Tridiagonal system for the derivatives D (Thomas algorithm; diagonally dominant).
  std::vector<double> lower(n + 1, 0), diagonal(n + 1, 0), upper(n + 1, 0);
  std::vector<CurvePoint> right(n + 1);
  const auto difference = [&](std::size_t k) {
    return CurvePoint{fit[k + 1].x - fit[k].x, fit[k + 1].y - fit[k].y};
  };
  if (first) {
    diagonal[0] = 1;
    right[0] = *first;
  } else {  // natural: 2 D0 + D1 = 3 (P1 - P0) / h0
    diagonal[0] = 2;
    upper[0] = 1;
    right[0] = {3 * difference(0).x / h[0], 3 * difference(0).y / h[0]};
  }
  for (std::size_t k = 1; k < n; ++k) {
    lower[k] = h[k];
    diagonal[k] = 2 * (h[k - 1] + h[k]);
    upper[k] = h[k - 1];
    const CurvePoint before = difference(k - 1);
    const CurvePoint after = difference(k);
    right[k] = {3 * (h[k] / h[k - 1] * before.x + h[k - 1] / h[k] * after.x),
                3 * (h[k] / h[k - 1] * before.y + h[k - 1] / h[k] * after.y)};
  }
  if (last) {
    diagonal[n] = 1;
    right[n] = *last;
  } else {  // natural: D(n-1) + 2 Dn = 3 (Pn - Pn-1) / h(n-1)
    lower[n] = 1;
    diagonal[n] = 2;
    right[n] = {3 * difference(n - 1).x / h[n - 1], 3 * difference(n - 1).y / h[n - 1]};
  }
  for (std::size_t k = 1; k <= n; ++k) {
    const double factor = lower[k] / diagonal[k - 1];
    diagonal[k] -= factor * upper[k - 1];
    right[k] = {right[k].x - factor * right[k - 1].x, right[k].y - factor * right[k - 1].y};
  }
  std::vector<CurvePoint> derivative(n + 1);
  derivative[n] = {right[n].x / diagonal[n], right[n].y / diagonal[n]};
  for (std::size_t k = n; k-- > 0;) {
    derivative[k] = {(right[k].x - upper[k] * derivative[k + 1].x) / diagonal[k],
                     (right[k].y - upper[k] * derivative[k + 1].y) / diagonal[k]};
  }

  result.points.reserve(3 * n + 1);
  result.knots.reserve(3 * n + 5);
  double parameter = 0;
  result.knots.insert(result.knots.end(), 4, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    const double third = h[k] / 3;
    result.points.push_back(fit[k]);
    result.points.push_back(
        {fit[k].x + third * derivative[k].x, fit[k].y + third * derivative[k].y});
    result.points.push_back(
        {fit[k + 1].x - third * derivative[k + 1].x, fit[k + 1].y - third * derivative[k + 1].y});
    parameter += h[k];
    result.knots.insert(result.knots.end(), k + 1 < n ? 3 : 4, parameter);
  }
  result.points.push_back(fit[n]);
  return result;
}

const char* Validate(int degree, const std::vector<double>& knots,
                     const std::vector<CurvePoint>& points, const std::vector<double>& weights) {
  if (degree < 1 || degree > kMaxSplineDegree) return "the spline's degree is not 1 to 11";
  if (points.size() < static_cast<std::size_t>(degree) + 1) {
    return "the spline has too few control points for its degree";
  }
  if (knots.size() != points.size() + static_cast<std::size_t>(degree) + 1) {
    return "the spline's knots do not fit its control points";
  }
  for (std::size_t i = 0; i < knots.size(); ++i) {
    if (!Finite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) {
      return "the spline's knots are not ascending numbers";
    }
  }
  if (!(knots[points.size()] > knots[static_cast<std::size_t>(degree)])) {
    return "the spline's knots leave it no length";
  }
  for (const CurvePoint& p : points) {
    if (!Finite(p)) return "a control point of the spline is not a finite number";
  }
  if (!weights.empty()) {
    if (weights.size() != points.size())
      return "the spline's weights do not fit its control points";
    for (const double w : weights) {
      if (!(w > 0) || !Finite(w)) return "a weight of the spline is not a positive number";
    }
  }
  return nullptr;
}

}  // namespace

FlatCurve FlattenSpline(const SplineCurve& spline, double tolerance, std::size_t maxSegments) {
  if (std::isnan(tolerance)) return Invalid("the tolerance is not a number");
  int degree = spline.degree;
  const std::vector<double>* knots = &spline.knots;
  const std::vector<CurvePoint>* points = &spline.controlPoints;
  const std::vector<double>* weights = &spline.weights;
  Interpolated interpolated;
  std::vector<double> uniform;
  const std::vector<double> noWeights;
  if (points->empty()) {
    if (spline.fitPoints.empty()) return Invalid("the spline has neither control nor fit points");
    for (const CurvePoint& p : spline.fitPoints) {
      if (!Finite(p)) return Invalid("a fit point of the spline is not a finite number");
    }
    for (const auto& tangent : {spline.startTangent, spline.endTangent}) {
      if (tangent && !Finite(*tangent)) return Invalid("a tangent of the spline is not finite");
    }
    interpolated = InterpolateFitPoints(spline);
    if (interpolated.points.size() < 2) {
      FlatCurve single;  // all fit points in one place
      single.points = interpolated.points;
      return single;
    }
    degree = 3;
    knots = &interpolated.knots;
    points = &interpolated.points;
    weights = &noWeights;
  } else if (knots->empty() && degree >= 1 && degree <= kMaxSplineDegree &&
             points->size() > static_cast<std::size_t>(degree)) {
    // No knots written: clamped and uniform, the common default.
    const std::size_t count = points->size();
    const auto p = static_cast<std::size_t>(degree);
    for (std::size_t i = 0; i < count + p + 1; ++i) {
      uniform.push_back(static_cast<double>(std::clamp(i, p, count) - p));
    }
    knots = &uniform;
  }
  if (const char* problem = Validate(degree, *knots, *points, *weights)) return Invalid(problem);

  const BSpline curve(degree, *knots, *points, *weights);
  const auto bound = [&](double u0, double u1) { return curve.Bound(u0, u1); };
  const auto point = [&](double u) { return curve.At(u); };
  const auto reach = [&](double u) { return curve.Reach(u); };
  return Flatten(curve.begin(), curve.end(), tolerance, maxSegments, reach, false, bound, point);
}

}  // namespace plenvo
