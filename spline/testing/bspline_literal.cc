/*
 * Samples the curve by stepping a parameter from zero; compute_point weights the control points at
 * each step, and blend recurses from the wanted order down to order 1, keeping nothing between
 * calls.
 */
#include "spline/testing/bspline_literal.h"

#include <cstddef>

double blend(int k, int order, std::span<const int> u, double v) {
  const auto at = [&u](int j) { return u[static_cast<std::size_t>(j)]; };
  const int a = at(k);
  const int c = at(k + 1);
  if (order == 1) {
    // Half open, so a knot belongs to the span that starts there and a repeated knot gives an
    // empty span.
    return (static_cast<double>(a) <= v && v < static_cast<double>(c)) ? 1.0 : 0.0;
  }
  const int b = at(k + order - 1);
  const int d = at(k + order);
  double value = 0.0;
  // With u = 0 0 0 1, k = 0 and order 3, a and b are both 0, so just the right term is left and
  // nothing is divided by zero.
  if (b == a && d == c) {
    value = 0.0;
  } else if (b == a) {
    value = (d - v) / static_cast<double>(d - c) * blend(k + 1, order - 1, u, v);
  } else if (d == c) {
    value = (v - a) / static_cast<double>(b - a) * blend(k, order - 1, u, v);
  } else {
    const double left = (v - a) / static_cast<double>(b - a) * blend(k, order - 1, u, v);
    const double right = (d - v) / static_cast<double>(d - c) * blend(k + 1, order - 1, u, v);
    value = left + right;
  }
  return value;
}

point compute_point(std::span<const int> u, int n, int order, double v,
                    std::span<const point> control) {
  point output{0.0, 0.0, 0.0};
  for (int k = 0; k <= n; ++k) {
    const double temp = blend(k, order, u, v);
    const point& c = control[static_cast<std::size_t>(k)];
    output.x = output.x + c.x * temp;
    output.y = output.y + c.y * temp;
    output.z = output.z + c.z * temp;
  }
  return output;
}

std::vector<point> bspline_literal(int n, int order, std::span<const point> control,
                                   int num_output) {
  if (num_output < 1) return {};
  std::vector<int> u(static_cast<std::size_t>(n + order + 1));
  clamped_uniform_knots(u, n, order);
  // For n = 3, order 3 and five outputs the step is 2 / 4 = 0.5; a single output would divide by
  // zero.
  const double increment =
      num_output > 1 ? static_cast<double>(n - order + 2) / static_cast<double>(num_output - 1)
                     : 0.0;
  double interval = 0.0;
  std::vector<point> output(static_cast<std::size_t>(num_output));
  for (int output_index = 0; output_index <= num_output - 2; ++output_index) {
    const point calcxyz = compute_point(u, n, order, interval, control);
    output[static_cast<std::size_t>(output_index)] = calcxyz;
    interval = interval + increment;
  }
  // At the top knot the half-open spans make every blend zero, which would put the end at the
  // origin.
  output[static_cast<std::size_t>(num_output - 1)] = control[static_cast<std::size_t>(n)];
  return output;
}
