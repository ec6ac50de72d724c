#pragma once

// A B-spline curve in its general form (order, knot vector, control points,
// parameter range), evaluated by de Boor's algorithm: the clamped uniform
// spline of the default path, and the periodic uniform spline of a loop.

#include "common/point.h"

#include <span>
#include <vector>

// The path's accuracy: every position is within this fraction of the path's
// length (of the control polygon's, for a curve through the points) of where
// it belongs. The stages that place positions (interpolation, arc-length
// lookups) each keep to a small share of it.
inline constexpr double path_accuracy = 1e-9;

// Fills u[0..n+order] with the clamped uniform knot vector of order `order` over
// control[0..n]: order zeros, then 1 .. n-order+1, then order copies of n-order+2.
void clamped_uniform_knots(std::span<int> u, int n, int order);

struct bspline_curve {
  int order = 0;               // degree + 1; an order below 1 is a curve of no length
  std::vector<double> knots;   // control.size() + order values, non-decreasing
  std::vector<point> control;  // the curve's control points
  double begin = 0.0;          // the parameter range the curve is evaluated over
  double end = 0.0;
};

// The clamped uniform B-spline of order `t` over `control`, with the knots of
// clamped_uniform_knots (t zeros, 1 .. n-t+1, t copies of n-t+2): the default
// path's curve, from control.front() to control.back().
bspline_curve clamped_curve(std::span<const point> control, int t);

// The periodic uniform B-spline of `degree` (at least 0) through the closed
// polygon `distinct` (no point repeated at the end; more points than the
// degree): the points followed by the first `degree` again, uniform knots
// 0, 1, 2, ..., evaluated over [degree, degree + distinct.size()]. Position,
// direction and curvature (every derivative below the degree) join across the
// seam, since the curve there is the same piece as anywhere else.
bspline_curve periodic_curve(std::span<const point> distinct, int degree);

// The derivative curve: order one lower, control points
// (t - 1) (P[i+1] - P[i]) / (u[i+t] - u[i+1]). An order below 2 gives a curve
// that is zero everywhere.
bspline_curve derivative_curve(const bspline_curve& curve);

// The knot span s (order - 1 <= s <= n, n + 1 control points) with
// knots[s] <= u < knots[s+1]: the last one that starts at or before `u`, the
// last nonempty one for `u` at the end of the range.
int span_of(const bspline_curve& curve, double u);

// The point at parameter `u` (clamped to the curve's range) by de Boor's
// algorithm on the last knot span that starts at or before `u`; (0, 0, 0) for
// an order below 1.
point curve_point(const bspline_curve& curve, double u);
