#include "spline/bezier_span.h"

#include "common/scale.h"
#include "spline/bernstein.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace {

// An extraction keeps the knots around its span on the stack up to this many.
constexpr std::size_t stack_knots = 64;

// An extraction tells its progress every this many de Boor steps (about a
// millisecond of work), so that only spans of a high degree report inside.
constexpr long long extraction_report_steps = 1 << 18;

}  // namespace

std::vector<int> nonempty_spans(const bspline_curve& c) {
  std::vector<int> spans;
  if (c.order < 1) return spans;
  const int n = static_cast<int>(c.control.size()) - 1;
  for (int s = c.order - 1; s <= n; ++s) {
    const auto k = static_cast<std::size_t>(s);
    if (c.knots[k] < c.knots[k + 1] && c.knots[k + 1] > c.begin && c.knots[k] < c.end) {
      spans.push_back(s);
    }
  }
  return spans;
}

void extract_span(const bspline_curve& c, int s, span_bezier& out,
                  const std::function<void(double)>& progress) {
  const int p = c.order - 1;
  const auto first = c.control.begin() + (s - p);
  std::vector<point>& d = out.points;
  d.assign(first, first + p + 1);
  // The 2p knots around the span, on the stack when they are few.
  std::array<double, stack_knots> few_knots;
  std::vector<double> many_knots;
  double* k = few_knots.data();
  const auto window = c.knots.begin() + (s - p + 1);
  if (2 * p > static_cast<int>(stack_knots)) {
    many_knots.assign(window, window + 2 * p);
    k = many_knots.data();
  } else {
    std::copy(window, window + 2 * p, k);
  }
  out.span = s;
  out.begin = c.knots[static_cast<std::size_t>(s)];
  out.end = c.knots[static_cast<std::size_t>(s) + 1];
  out.inverse_width = 1.0 / (out.end - out.begin);
  // The derivative's points are made last: until then they hold a triangle's edge.
  std::vector<point>& edge = out.derivative;
  edge.resize(static_cast<std::size_t>(p) + 1);
  // Both triangles take p (p + 1) de Boor steps.
  const double steps = static_cast<double>(p) * (p + 1);
  long long done = 0;
  long long unreported = 0;
  // A de Boor triangle at x over the window d with local knots k: after level
  // r, d[r] .. d[p] hold blossoms with r arguments x; `edge` records the first or last.
  const auto triangle = [&](double x, bool right_edge) {
    edge[0] = right_edge ? d[static_cast<std::size_t>(p)] : d[0];
    for (int r = 1; r <= p; ++r) {
      for (int j = p; j >= r; --j) {
        const double low = k[j - 1];
        const double high = k[j + p - r];
        const auto i = static_cast<std::size_t>(j);
        d[i] = mix(d[i - 1], d[i], (x - low) / (high - low));
      }
      edge[static_cast<std::size_t>(r)] = d[static_cast<std::size_t>(right_edge ? p : r)];
      unreported += p - r + 1;
      if (progress && unreported >= extraction_report_steps) {
        done += unreported;
        unreported = 0;
        progress(static_cast<double>(done) / steps);
      }
    }
  };
  // Inserting the span's start p times: the right edge, reversed, is the
  // curve from the start on (blossoms f(a^(p-i), u[s+1] .. u[s+i])).
  triangle(out.begin, true);
  for (int i = 0; i <= p; ++i)
    d[static_cast<std::size_t>(i)] = edge[static_cast<std::size_t>(p - i)];
  std::fill(k, k + p, out.begin);
  // Inserting its end p times: the left edge is the Bezier points f(a^(p-i), b^i).
  triangle(out.end, false);
  d = edge;
  edge.clear();
  const double scale = p / (out.end - out.begin);
  for (int i = 0; i < p; ++i) {
    const point& a = d[static_cast<std::size_t>(i)];
    const point& b = d[static_cast<std::size_t>(i) + 1];
    out.derivative.push_back({scale * (b.x - a.x), scale * (b.y - a.y), scale * (b.z - a.z)});
  }
  // A span far smaller than the curve keeps the squares of its speed away
  // from the subnormal numbers, whose rounding no noise bound foresees.
  const int exponent = scale_exponent(out.derivative);
  out.speed_unit = std::ldexp(1.0, exponent);
  for (point& v : out.derivative) {
    v = {std::ldexp(v.x, -exponent), std::ldexp(v.y, -exponent), std::ldexp(v.z, -exponent)};
  }
}

void span_speeds(const span_bezier& b, std::span<const double> x, std::span<double> f) {
  if (b.derivative.empty()) {
    std::fill(f.begin(), f.end(), 0.0);
    return;
  }
  by_degree(
      static_cast<int>(b.derivative.size()) - 1,
      [&]<int q>(std::integral_constant<int, q>) {
        for (std::size_t j = 0; j < f.size(); ++j) {
          f[j] = length(de_casteljau<q>(b.derivative.data(), x[j])) * b.speed_unit;
        }
      },
      [&] {
        for (std::size_t j = 0; j < f.size(); ++j) {
          f[j] = length(bernstein_sum_by_ratios(b.derivative, x[j])) * b.speed_unit;
        }
      });
}
