/*
 * Evaluates one cubic piece between two keys, and computes a slope for a key where two pieces
 * meet.
 */
#include "spline/hermite.h"

#include <algorithm>

double harmonic_slope(double h0, double d0, double h1, double d1) {
  // The narrower piece's secant weighs more: widths 1 and 3 give weights 7 and 5.
  const double w0 = 2.0 * h1 + h0;
  const double w1 = h1 + 2.0 * h0;
  return (w0 + w1) / (w0 / d0 + w1 / d1);
}

double hermite_piece(double f0, double v0, double m0, double f1, double v1, double m1,
                     double frame) {
  const double h = f1 - f0;
  const double t = (frame - f0) / h;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double value = (2.0 * t3 - 3.0 * t2 + 1.0) * v0 + (t3 - 2.0 * t2 + t) * h * m0 +
                       (-2.0 * t3 + 3.0 * t2) * v1 + (t3 - t2) * h * m1;
  return std::clamp(value, std::min(v0, v1), std::max(v0, v1));
}
