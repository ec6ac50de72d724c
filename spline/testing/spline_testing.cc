/*
 * Wraps the program's path calls for callers that keep no state of their own, and multiplies by a
 * band matrix stored by diagonal offset.
 */
#include "spline/testing/spline_testing.h"

#include "spline/bspline.h"

#include <cstddef>

std::vector<point> bspline(int n, int order, std::span<const point> control, int num_output) {
  return bspline(n, order, control, num_output, spline_progress{});
}

point point_along(const camera_path& path, double s) {
  arc_cursor cursor(path.measured);
  curve_walker walker(path.measured);
  return point_along(path, s, cursor, walker);
}

std::vector<point> multiply_band(const band_matrix& a, std::span<const point> x) {
  std::vector<point> y(static_cast<std::size_t>(a.size));
  for (int i = 0; i < a.size; ++i) {
    for (int d = -a.lower; d <= a.upper; ++d) {
      int column = i + d;
      if (a.cyclic) {
        // In C++ the remainder keeps the sign of the column, so a size is added: with size 5,
        // column -1 gives (-1 + 5) % 5 = 4.
        column = ((column % a.size) + a.size) % a.size;
      } else if (column < 0 || column >= a.size) {
        continue;
      }
      const auto c = static_cast<std::size_t>(column);
      y[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] + a.at(i, d) * x[c];
    }
  }
  return y;
}
