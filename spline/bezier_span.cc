#include "spline/bezier_span.h"

#include "common/scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace {

// Basis functions below this fraction of the largest are left out of a
// Bernstein sum: all 32767 of them together weigh less than 1e-16 of it.
constexpr double bernstein_cutoff = 1e-21;

// An extraction keeps the knots around its span on the stack up to this many.
constexpr std::size_t stack_knots = 64;

// An extraction tells its progress every this many de Boor steps (about a
// millisecond of work), so that only spans of a high degree report inside.
constexpr long long extraction_report_steps = 1 << 18;

point mix(const point& a, const point& b, double alpha) {
  const double keep = 1.0 - alpha;
  return {keep * a.x + alpha * b.x, keep * a.y + alpha * b.y, keep * a.z + alpha * b.z};
}

// The Bernstein sum of the q + 1 points `b` at x in [0, 1] by de Casteljau's
// algorithm: q (q + 1) / 2 convex combinations, in registers.
template <int q>
inline __attribute__((always_inline)) point de_casteljau(const point* b, double x) {
  const double keep = 1.0 - x;
  std::array<double, q + 1> px;
  std::array<double, q + 1> py;
  std::array<double, q + 1> pz;
#pragma GCC unroll 8
  for (int i = 0; i <= q; ++i) {
    px[i] = b[i].x;
    py[i] = b[i].y;
    pz[i] = b[i].z;
  }
#pragma GCC unroll 8
  for (int r = q; r >= 1; --r) {
#pragma GCC unroll 8
    for (int i = 0; i < r; ++i) {
      px[i] = keep * px[i] + x * px[i + 1];
      py[i] = keep * py[i] + x * py[i + 1];
      pz[i] = keep * pz[i] + x * pz[i + 1];
    }
  }
  return {px[0], py[0], pz[0]};
}

// The Bernstein sum of `b` (degree q = b.size() - 1) at x in [0, 1]: the
// basis functions formed outward from the largest by their ratios,
// divided by their sum, those below bernstein_cutoff of the largest left out.
point bernstein_sum_by_ratios(const std::vector<point>& b, double x) {
  const int q = static_cast<int>(b.size()) - 1;
  const int mode = std::clamp(static_cast<int>(std::floor((q + 1) * x)), 0, q);
  point sum = b[static_cast<std::size_t>(mode)];
  double weights = 1.0;
  const auto add = [&](double w, int i) {
    const point& p = b[static_cast<std::size_t>(i)];
    sum = {sum.x + w * p.x, sum.y + w * p.y, sum.z + w * p.z};
    weights += w;
  };
  if (mode < q) {
    // B_{i+1} / B_i = (q - i) / (i + 1) * x / (1 - x), with x < 1 here.
    const double ratio = x / (1.0 - x);
    double w = 1.0;
    for (int i = mode; i < q; ++i) {
      w *= (q - i) / (i + 1.0) * ratio;
      if (!(w >= bernstein_cutoff)) break;
      add(w, i + 1);
    }
  }
  if (mode > 0) {
    // B_{i-1} / B_i = i / (q - i + 1) * (1 - x) / x, with x > 0 here.
    const double ratio = (1.0 - x) / x;
    double w = 1.0;
    for (int i = mode; i > 0; --i) {
      w *= i / (q - i + 1.0) * ratio;
      if (!(w >= bernstein_cutoff)) break;
      add(w, i - 1);
    }
  }
  return {sum.x / weights, sum.y / weights, sum.z / weights};
}

// f(std::integral_constant<int, q>) for a degree q up to max_casteljau_degree
// (where de Casteljau's q (q + 1) / 2 convex combinations cost less than the
// ratios and divisions of bernstein_sum_by_ratios, and round no worse: within
// q epsilon of the largest point), else beyond().
constexpr int max_casteljau_degree = 6;

template <typename small, typename large>
auto by_degree(int q, const small& f, const large& beyond) {
  switch (q) {
    case 0:
      return f(std::integral_constant<int, 0>{});
    case 1:
      return f(std::integral_constant<int, 1>{});
    case 2:
      return f(std::integral_constant<int, 2>{});
    case 3:
      return f(std::integral_constant<int, 3>{});
    case 4:
      return f(std::integral_constant<int, 4>{});
    case 5:
      return f(std::integral_constant<int, 5>{});
    case max_casteljau_degree:
      return f(std::integral_constant<int, max_casteljau_degree>{});
    default:
      return beyond();
  }
}

// The Bernstein sum of `b` (degree b.size() - 1) at x in [0, 1].
inline point bernstein_sum(const std::vector<point>& b, double x) {
  return by_degree(
      static_cast<int>(b.size()) - 1,
      [&]<int q>(std::integral_constant<int, q>) { return de_casteljau<q>(b.data(), x); },
      [&] { return bernstein_sum_by_ratios(b, x); });
}

// Where u lies in the span: 0 at its start, 1 at its end. A span too narrow
// for its width's reciprocal is divided by.
double span_fraction(const span_bezier& b, double u) {
  const double offset = u - b.begin;
  const double x =
      std::isfinite(b.inverse_width) ? offset * b.inverse_width : offset / (b.end - b.begin);
  return std::clamp(x, 0.0, 1.0);
}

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

point span_point(const span_bezier& b, double u) {
  return bernstein_sum(b.points, span_fraction(b, u));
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
