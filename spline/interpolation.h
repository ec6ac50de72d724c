#pragma once

// Interpolating B-splines: the curve of a given degree that passes through
// every point, in order.
//
// Parameters by the centripetal rule (E. T. Y. Lee, "Choosing nodes in
// parametric curve interpolation", 1989): t_0 = 0 and t_{k+1} = t_k +
// sqrt|P_{k+1} - P_k|, which keeps the curve from overshooting at sharp turns.
// Knots by averaging (de Boor; The NURBS Book, eq. 9.8): a clamped curve has
// degree + 1 knots at each end and the interior knot u_{j+p} = (t_j + ... +
// t_{j+p-1}) / p; a periodic curve has every knot so, the parameters continued
// round the loop (t_{k+m} = t_k + the lap's parameter length). With averaged
// knots every basis function is nonzero at its own point's parameter, so the
// collocation system is nonsingular (Schoenberg-Whitney) and banded, and it is
// solved by spline/band_solve.h. The control points are then improved by
// iterative refinement (the residual at every point, solved again and added)
// until every point is within interpolation_tolerance of the points' polygon
// length, which is at most the curve's length.

#include "common/point.h"
#include "spline/curve.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// How close the curve is brought to every point, as a fraction of the
// polygon's length: a thousand times tighter than path_accuracy, so that
// measuring and sampling the curve afterwards cannot use up the promise. A
// curve whose points still miss by more than path_accuracy after refinement
// is no interpolation (at high degrees the system is too ill-conditioned for
// doubles).
inline constexpr double interpolation_tolerance = 1e-3 * path_accuracy;

// The highest degree tried: the condition of the B-spline basis grows about
// like 2^degree, so beyond this no double-precision solve keeps any digit of
// the points (and the band's work, which grows with the square of the
// degree, is spent for nothing). Below it the refinement decides.
inline constexpr int max_interpolation_degree = 48;

struct interpolating_curve {
  bspline_curve curve;
  std::vector<double> parameter;  // the parameter at which the curve passes each point
};

// The first k whose point is at no distance from the next one (equal, or so
// close that the distance, taken at the points' power-of-two scale of
// common/scale.h, underflows to zero; with `closed`, the last point and the
// first count as neighbours too), or nothing.
std::optional<std::size_t> first_coincident_neighbour(std::span<const point> points, bool closed);

// The centripetal parameters of `points` (from 0, each the one before plus
// the square root of the distance between their points); with `closed`, one
// more: the parameter at which the loop returns to the first point. Points
// whose squares would overflow are taken at a power-of-two scale
// (common/scale.h), so the parameters of finite points are finite.
std::vector<double> centripetal_parameters(std::span<const point> points, bool closed);

// The clamped knot vector of degree `degree` (at least 1) by averaging the
// parameters (at least degree + 1 of them).
std::vector<double> averaged_knots(std::span<const double> parameter, int degree);

// The clamped B-spline of `degree` through `points` (more than `degree`, at
// least 2, no two neighbours equal), from the first point at parameter 0 to
// the last. Nothing above max_interpolation_degree and when the points cannot
// be reached within path_accuracy. Points whose squares would overflow are
// interpolated at a power-of-two scale, the curve multiplied back.
std::optional<interpolating_curve> clamped_interpolation(std::span<const point> points, int degree);

// The periodic B-spline of `degree` through the closed polygon `distinct`
// (more points than the degree, no neighbours equal, the last not equal to
// the first): one lap over [0, T], starting and ending at the first point,
// every derivative below the degree continuous round the seam. Nothing as
// above.
std::optional<interpolating_curve> periodic_interpolation(std::span<const point> distinct,
                                                          int degree);

// The Greville abscissa of control point `i`: the mean of knots i+1 .. i+p,
// the parameter where that control point pulls on the curve most.
double greville_parameter(const bspline_curve& curve, std::size_t i);
