#pragma once

// Evaluation of a measured curve (spline/arc_measure.h) along ascending
// parameters, span by span from the spans' Bezier form (spline/bezier_span.h).

#include "common/point.h"
#include "spline/arc_measure.h"
#include "spline/bezier_span.h"

#include <functional>

// Evaluates a measured curve span by span, keeping the Bezier points of the
// span last evaluated, so that ascending parameters extract each span once
// (O(p^2)) and cost O(p) at most each.
class curve_walker {
 public:
  explicit curve_walker(const measured_curve& curve);

  // The point at `u` (clamped to the curve's range); `progress`, when set, is
  // told what fraction of the extraction of a new span is done.
  point at(double u, const std::function<void(double)>& progress = {});

 private:
  // The span that holds u (within the curve's range, of order 2 at least),
  // from the one last evaluated on, extracted when the curve keeps none.
  const span_bezier& span_holding(double u, const std::function<void(double)>& progress);

  // The kept span after the one last evaluated; none when that one was extracted.
  const span_bezier* next_kept() const;

  const measured_curve& m;
  const span_bezier* current = nullptr;  // the span last evaluated
  span_bezier extracted;                 // its Bezier points, when the curve keeps none
};
