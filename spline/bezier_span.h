#pragma once

// One knot span of a B-spline curve as a Bezier curve, and its points and
// speeds from that form.
//
// Each knot span is one polynomial piece. Its Bezier points come from
// inserting the span's end knots to full multiplicity (two de Boor triangles,
// O(p^2) for degree p), and a point of the span, or the speed |C'(u)| there
// (the length of the Bernstein sum of the derivative's Bezier points), is a
// Bernstein sum: up to degree 6 by de Casteljau's algorithm, beyond with its
// basis functions formed outward from the largest by their ratios and divided
// by their sum (they sum to 1), leaving out those below a cutoff of the
// largest: O(p) at most, about 20 sqrt(p) at high degree.

#include "common/point.h"
#include "spline/curve.h"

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

// The point of the span's curve at u (clamped to the span).
point span_point(const span_bezier& b, double u);

// The speed of the span's curve at each of the span's own parameters x[j]
// (0 to 1), into f[j] (as many as x), the Bernstein sum's degree chosen once
// for all of them.
void span_speeds(const span_bezier& b, std::span<const double> x, std::span<double> f);
