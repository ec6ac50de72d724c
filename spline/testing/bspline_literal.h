#pragma once

// The B-spline path evaluated directly by the Cox-de Boor recursion: every
// basis function of every control point, recomputed at each parameter. It costs
// up to 2^order - 1 calls of `blend` per control point and position, and is kept as
// the reference that `bspline` must reproduce bit for bit.

#include "common/point.h"
#include "spline/curve.h"

#include <span>
#include <vector>

// The value at v of the basis function of index k and order `order` over the knots u,
// by the Cox-de Boor recursion; a term whose knot difference is zero is dropped.
double blend(int k, int order, std::span<const int> u, double v);

// The position at v: the sum over ascending k of control[k] times blend(k, order, u, v).
point compute_point(std::span<const int> u, int n, int order, double v,
                    std::span<const point> control);

// Samples the spline like `bspline`, over the knots of clamped_uniform_knots,
// evaluating every position but the last by compute_point (the last is
// control[n]). Requires 1 <= order <= n + 1 and num_output >= 1.
std::vector<point> bspline_literal(int n, int order, std::span<const point> control,
                                   int num_output);
