#pragma once

// The camera path: a clamped uniform B-spline sampled at evenly spaced
// parameter values.
//
// At each parameter only the t basis functions that can be nonzero there are
// computed: those of the knot span holding the parameter, order by order in a
// triangular table updated in place (the arrangement of de Boor's algorithm and
// of The NURBS Book's A2.2 BasisFuns), each value by the Cox-de Boor formula
// exactly as `blend` in spline/bspline_literal.h forms it. Every other basis
// function is an exact zero there, so for finite control points the positions
// equal those of `bspline_literal` bit for bit, at O(t^2) instead of
// O(n 2^t) work per position.

#include <span>
#include <vector>

#include "common/point.h"

// Samples the B-spline of order `t` (degree + 1) over control[0..n] at
// `num_output` (at least 1) evenly spaced parameters from 0 to n - t + 2; the
// last position is control[n] itself. Requires 1 <= t <= n + 1.
std::vector<point> bspline(int n, int t, std::span<const point> control, int num_output);
