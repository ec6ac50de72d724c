#pragma once

// Arc length along a B-spline curve, and its inverse.
//
// Length: the integral of the speed |C'(u)| over the parameter, by adaptive
// 8-point Gauss-Legendre quadrature. Each knot span is one polynomial piece,
// so its speed is smooth wherever C' does not vanish; a piece is halved until
// the 8-point rule on it and the sum of the rule on its two halves agree
// within the piece's share (by parameter width) of a total tolerance of
// length_tolerance times the curve's length. The rule's error falls with the
// 16th power of the width, so the accepted halves are far more accurate than
// that difference, and the summed length is within that tolerance.
//
// Inverse: the parameter at which the length reaches s, by Newton's method on
// length(u) - s inside the accepted piece that holds s (speed as derivative),
// with a bisection step whenever Newton would leave the piece's bracket or the
// speed is zero, until the length is within lookup_tolerance of the path's
// length of s. With both tolerances the point found is within 2e-12 of the
// path's length of the exact arc-length point, far inside 1e-9.

#include "spline/curve.h"

#include <vector>

// Relative tolerance of the whole length (see above).
inline constexpr double length_tolerance = 1e-13;
// Relative tolerance of an inverse lookup, as a fraction of the whole length.
inline constexpr double lookup_tolerance = 1e-12;

// A curve with its speed and the cumulative length at the boundaries of its
// accepted quadrature pieces.
struct measured_curve {
  bspline_curve curve;
  bspline_curve speed;            // the derivative curve; its length is the speed
  std::vector<double> parameter;  // piece boundaries, from curve.begin to curve.end
  std::vector<double> length;     // arc length from curve.begin to each boundary
};

// Measures `curve`: zero length for an order below 2 (a curve of isolated points).
measured_curve measure_curve(bspline_curve curve);

// The length of the whole curve.
double total_length(const measured_curve& m);

// The arc length from the curve's start to parameter `u`.
double length_at(const measured_curve& m, double u);

// The parameter at which the arc length from the start is `s`, clamped to
// [0, total_length]; the start of the range for a curve of no length.
double parameter_at(const measured_curve& m, double s);
