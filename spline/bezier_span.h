#pragma once

// One knot span of a B-spline curve as a Bezier curve, and its points and
// speeds from that form.
//
// Each knot span is one polynomial piece. Its Bezier points come from
// inserting the span's end knots to full multiplicity (two de Boor triangles,
// O(p^2) for degree p), and a point of the span, or the speed |C'(u)| there
// (the length of the Bernstein sum of the derivative's Bezier points), is a
// Bernstein sum (spline/bernstein.h).

#include "common/point.h"
#include "spline/bernstein.h"
#include "spline/curve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

// One knot span of a curve as a Bezier curve.
struct span_bezier {
  int span = -1;  // the knot span s: knots[s] <= u < knots[s+1]
  double begin = 0.0;
  double end = 0.0;
  double inverse_width = 0.0;     // 1 / (end - begin)
  std::vector<point> points;      // the span's Bezier points (degree p)
  std::vector<point> derivative;  // the derivative's Bezier points (degree p - 1), over speed_unit
  double speed_unit = 1.0;        // a power of two that brings their largest coordinate into [1, 2)
};

// The knot spans of `c` that hold part of its range.
std::vector<int> nonempty_spans(const bspline_curve& c);

// The Bezier points of knot span s of `c` (of order 2 at least) and of its
// derivative, into `out`; `progress`, when set, is told what fraction is done.
void extract_span(const bspline_curve& c, int s, span_bezier& out,
                  const std::function<void(double)>& progress = {});

// Where u lies in the span: 0 at its start, 1 at its end. A span too narrow
// for its width's reciprocal is divided by.
inline __attribute__((always_inline)) double span_fraction(const span_bezier& b, double u) {
  const double offset = u - b.begin;
  const double x =
      std::isfinite(b.inverse_width) ? offset * b.inverse_width : offset / (b.end - b.begin);
  return std::clamp(x, 0.0, 1.0);
}

// The point of the span's curve at u (clamped to the span), inline for the
// walker's loop.
inline __attribute__((always_inline)) point span_point(const span_bezier& b, double u) {
  return bernstein_sum(b.points, span_fraction(b, u));
}

// The speed of the span's curve at each of the span's own parameters x[j]
// (0 to 1), into f[j] (as many as x), the Bernstein sum's degree chosen once
// for all of them.
void span_speeds(const span_bezier& b, std::span<const double> x, std::span<double> f);
