/*
 * Builds clamped, periodic and derivative B-splines as plain curve data and evaluates them. A
 * curve with order of at least 1 has control.size() + order knots, and the index arithmetic here
 * relies on that count. To evaluate, curve_point clamps the parameter, asks span_of for the knot
 * span, then blends the control points that act on that span.
 */
#include "spline/curve.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// de Boor's triangle for orders up to this size lives on the stack.
constexpr int stack_order = 32;

}  // namespace

// With n = 4 and order = 3 this gives 0 0 0 1 2 3 3 3.
void clamped_uniform_knots(std::span<int> u, int n, int order) {
  for (int j = 0; j <= n + order; ++j) {
    int knot = 0;
    if (j < order) {
      knot = 0;
    } else if (j <= n) {
      knot = j - order + 1;
    } else {
      knot = n - order + 2;
    }
    u[static_cast<std::size_t>(j)] = knot;
  }
}

bspline_curve clamped_curve(std::span<const point> control, int order) {
  bspline_curve c;
  c.order = order;
  c.control.assign(control.begin(), control.end());
  const int n = static_cast<int>(control.size()) - 1;
  // Too few points leave no nonempty span, so order 0 marks the curve and curve_point returns the
  // origin without reading the empty knots.
  if (order < 1 || n + 1 < order) {
    c.order = 0;
    return c;
  }
  std::vector<int> knots(static_cast<std::size_t>(n + order + 1));
  clamped_uniform_knots(knots, n, order);
  c.knots.assign(knots.begin(), knots.end());
  c.begin = 0.0;
  c.end = n - order + 2;
  return c;
}

bspline_curve periodic_curve(std::span<const point> distinct, int degree) {
  bspline_curve c;
  const int m = static_cast<int>(distinct.size());
  c.order = degree + 1;
  c.control.assign(distinct.begin(), distinct.end());
  // Four points of degree 3 become 7 control points with knots 0 to 10, evaluated over [3, 7].
  for (int i = 0; i < degree; ++i) c.control.push_back(distinct[static_cast<std::size_t>(i % m)]);
  const int knot_count = static_cast<int>(c.control.size()) + c.order;
  for (int j = 0; j < knot_count; ++j) c.knots.push_back(j);
  c.begin = degree;
  c.end = degree + m;
  return c;
}

bspline_curve derivative_curve(const bspline_curve& curve) {
  bspline_curve d;
  d.begin = curve.begin;
  d.end = curve.end;
  if (curve.order < 2) {
    d.order = 1;
    d.control.assign(1, point{});
    d.knots = {curve.begin, curve.end};
    return d;
  }
  const int order = curve.order;
  const int n = static_cast<int>(curve.control.size()) - 1;
  d.order = order - 1;
  // Controls and order each drop by one, so two knots must go to keep the count.
  d.knots.assign(curve.knots.begin() + 1, curve.knots.end() - 1);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double width = curve.knots[k + static_cast<std::size_t>(order)] - curve.knots[k + 1];
    // Zero width comes from repeated knots; that basis function has no support, so a zero control
    // point avoids the division without changing the curve.
    const double scale = width > 0.0 ? (order - 1) / width : 0.0;
    const point& a = curve.control[k];
    const point& b = curve.control[k + 1];
    d.control.push_back(scale * (b - a));
  }
  return d;
}

point curve_point(const bspline_curve& c, double u) {
  if (c.order < 1 || c.control.empty()) return {};
  u = std::clamp(u, c.begin, c.end);
  const int p = c.order - 1;
  const int s = span_of(c, u);
  std::array<point, stack_order> small;
  std::vector<point> large;
  point* d = small.data();
  if (c.order > stack_order) {
    large.resize(static_cast<std::size_t>(c.order));
    d = large.data();
  }
  for (int j = 0; j <= p; ++j) d[j] = c.control[static_cast<std::size_t>(j + s - p)];
  for (int r = 1; r <= p; ++r) {
    // Descending j keeps d[j - 1] at the previous round's value; ascending would blend points
    // already overwritten.
    for (int j = p; j >= r; --j) {
      const auto i = static_cast<std::size_t>(j + s - p);
      const double low = c.knots[i];
      // Here low is at or before knots[s] and high at or after knots[s + 1], so a nonempty span
      // keeps the divisor positive.
      const double high = c.knots[i + static_cast<std::size_t>(p - r + 1)];
      d[j] = mix(d[j - 1], d[j], (u - low) / (high - low));
    }
  }
  return d[p];
}

int span_of(const bspline_curve& c, double u) {
  const int n = static_cast<int>(c.control.size()) - 1;
  // Leaving out the knots past index n keeps the end in the last span: for 0 0 0 1 2 3 3 3, u = 3
  // gives s = 4.
  const auto first = c.knots.begin() + c.order;
  const auto last = c.knots.begin() + n + 1;
  const int s = static_cast<int>(std::upper_bound(first, last, u) - c.knots.begin()) - 1;
  return std::clamp(s, c.order - 1, n);
}
