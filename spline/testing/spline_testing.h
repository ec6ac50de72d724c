#pragma once

// What the tests and benchmarks of the path use beyond the program's own
// functions: shorter forms of its calls and independent checks of its results.
// Linked by tests and benchmarks only.

#include "common/point.h"
#include "spline/band_solve.h"
#include "spline/camera_path.h"

#include <span>
#include <vector>

// bspline without a progress callback: the same positions, bit for bit.
std::vector<point> bspline(int n, int order, std::span<const point> control, int num_output);

// point_along with a cursor and a walker of its own.
point point_along(const camera_path& path, double s);

// A times x, entry by entry (for residuals).
std::vector<point> multiply_band(const band_matrix& a, std::span<const point> x);
