#pragma once

namespace plenvo::win32 {

// Where the bar stands, 0 to steps, for value within min to max (single precision, as the run
// hands them). Values outside the range are held at its ends; an empty or reversed range
// shows an empty bar. With steps the bar's width in pixels, two values that give the same
// position draw the same bar, so only a new position needs to be sent.
inline int ProgressPosition(float min, float max, float value, int steps) {
  if (steps <= 0 || !(max > min)) return 0;
  const double fraction = (static_cast<double>(value) - static_cast<double>(min)) /
                          (static_cast<double>(max) - static_cast<double>(min));
  if (!(fraction > 0.0)) return 0;  // also NaN
  if (fraction >= 1.0) return steps;
  return static_cast<int>(fraction * steps);
}

}  // namespace plenvo::win32
