/*
 * Evaluates a measured curve while remembering the span used last, so nearby parameters skip the
 * search. A lookup tries the current span, then the next kept one, then a binary search, and
 * extracts only when the curve keeps no such span. The walker holds a reference and a pointer into
 * the curve's spans, so the curve must outlive it and its spans must stay in place.
 */
#include "spline/curve_walker.h"

#include <algorithm>

curve_walker::curve_walker(const measured_curve& curve) : m(curve) {}

point curve_walker::at(double u, const std::function<void(double)>& progress) {
  u = std::clamp(u, m.curve.begin, m.curve.end);
  if (m.curve.order < 2 || m.curve.control.empty()) return curve_point(m.curve, u);
  const point p = span_point(span_holding(u, progress), u);
  return {p.x * m.unit, p.y * m.unit, p.z * m.unit};
}

const span_bezier* curve_walker::next_kept() const {
  // The extracted span is not an element of m.spans, so stepping past it would point nowhere
  // useful.
  if (current == nullptr || current == &extracted) return nullptr;
  const span_bezier* next = current + 1;
  return next < m.spans.data() + m.spans.size() ? next : nullptr;
}

const span_bezier& curve_walker::span_holding(double u,
                                              const std::function<void(double)>& progress) {
  if (current != nullptr && u >= current->begin && u <= current->end) return *current;
  // Ascending parameters go on to the next span: the one the search below
  // finds when u is inside it.
  const span_bezier* next = next_kept();
  // The end is excluded so that a joint goes to the search, which picks the span starting there.
  if (next != nullptr && u >= next->begin && u < next->end) {
    current = next;
    return *current;
  }
  // The span curve_point takes.
  const int s = span_of(m.scaled, u);
  const auto kept = std::lower_bound(m.spans.begin(), m.spans.end(), s,
                                     [](const span_bezier& b, int v) { return b.span < v; });
  if (kept != m.spans.end() && kept->span == s) {
    current = &*kept;
  } else {
    extract_span(m.scaled, s, extracted, progress);
    current = &extracted;
  }
  return *current;
}
