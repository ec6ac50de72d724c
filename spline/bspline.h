#pragma once

// The camera path: a clamped uniform B-spline sampled at evenly spaced
// parameter values.

#include <span>
#include <vector>

#include "common/point.h"

// Samples the B-spline of order `t` (degree + 1) over control[0..n] at
// `num_output` (at least 1) evenly spaced parameters from 0 to n - t + 2; the
// last position is control[n] itself. Requires 1 <= t <= n + 1.
std::vector<point> bspline(int n, int t, std::span<const point> control, int num_output);
