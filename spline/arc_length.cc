#include "spline/arc_length.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <type_traits>

namespace {

// Basis functions below this fraction of the largest are left out of a
// Bernstein sum: all 32767 of them together weigh less than 1e-16 of it.
constexpr double bernstein_cutoff = 1e-21;

// A sample of the speed is within about (p + 1) epsilon of the largest
// derivative Bezier point of its exact value (the Bernstein sum's rounding);
// each Chebyshev coefficient computed from such samples within twice that, so
// the last two together cannot be told from noise below four times it.
constexpr double noise_factor = 4.0;

// Halving a piece shrinks the tail of a resolved smooth speed by about 2^16,
// of one with a kink (where C' vanishes) by about 2; when the tail is within
// noise_reach of the noise bound (which rounding that grows with the distance
// from the largest basis function can exceed a few times) and neither half's
// tail is below stagnation times the whole's, the tail is rounding noise and
// the halves are accepted. Far above the noise a wide piece may not shrink
// yet, so there halving goes on.
constexpr double stagnation = 0.75;
constexpr double noise_reach = 256.0;

// A piece with a kink in its speed (where C' vanishes) converges slowly; no
// piece is halved more often than this.
constexpr int max_halvings = 48;

// The curve is measured unscaled while its largest coordinate is within
// 2^400 of 1: the squares of the speed (derivative points up to 2 * 32766
// times the coordinates) then stay far inside the range of doubles.
constexpr int unscaled_range = 400;

// However the speed's rounding defeats the rules above, no knot span is
// halved more often than this: far more than any span needs (a few hundred
// halvings at most, at degree 32766), so that measuring a span always ends
// within some 280000 evaluations of its speed.
constexpr int max_span_halvings = 1 << 14;

// An extraction keeps the knots around its span on the stack up to this many.
constexpr std::size_t stack_knots = 64;

// An extraction tells its progress every this many de Boor steps (about a
// millisecond of work), so that only spans of a high degree report inside.
constexpr long long extraction_report_steps = 1 << 18;

// A lookup leaves out the trailing coefficients of a piece's series that
// together stay within this share of the lookup tolerance: they move no
// length by more than that, and at a low degree they are a third of the series.
constexpr double negligible_share = 1e-3;

// A lookup evaluates a piece's length in powers of x (Estrin's scheme, a
// third of the depth of Clenshaw's recurrence) when the rounding of the
// powers stays within this share of the lookup tolerance, else in Chebyshev form.
constexpr double powers_share = 1e-2;

// Newton steps allowed per lookup before the bracket's middle is taken.
constexpr int max_lookup_steps = 100;

// The degree of the interpolant.
constexpr int top = chebyshev_points - 1;

using samples = std::array<double, chebyshev_points>;

point mix(const point& a, const point& b, double alpha) {
  const double keep = 1.0 - alpha;
  return {keep * a.x + alpha * b.x, keep * a.y + alpha * b.y, keep * a.z + alpha * b.z};
}

// The value at x of the Chebyshev series c[0] T0 + c[1] T1 + ..., by Clenshaw's recurrence.
template <std::size_t count>
double chebyshev_sum(const std::array<double, count>& c, double x) {
  double b1 = 0.0;
  double b2 = 0.0;
  for (std::size_t m = count - 1; m >= 1; --m) {
    const double b0 = 2.0 * x * b1 - b2 + c[m];
    b2 = b1;
    b1 = b0;
  }
  return x * b1 - b2 + c[0];
}

// The discrete cosine transform of samples at the Chebyshev-Lobatto points
// x_j = cos(pi j / top), folded: cos(pi m (top - j) / top) is (-1)^m
// cos(pi m j / top), so the even coefficients take the sums f_j + f_(top-j)
// and the odd ones the differences, each over half the points (the middle
// point counts for the even ones alone). Rows are padded to an even length
// so that each row's update is whole pairs of doubles.
static_assert(top % 2 == 0, "the folded transform pairs the points about the middle one");
constexpr int half_top = top / 2;
constexpr std::size_t even_count = half_top + 1;  // coefficients 0, 2, .., top
constexpr std::size_t odd_count = half_top;       // coefficients 1, 3, .., top - 1
constexpr std::size_t even_slots = even_count + even_count % 2;

struct cosine_table {
  std::array<double, chebyshev_points> point{};  // x_j
  // even[j][k] = cos(pi 2k j / top) for j <= half_top; odd[j][k] = cos(pi (2k + 1) j / top).
  std::array<std::array<double, even_slots>, half_top + 1> even{};
  std::array<std::array<double, odd_count>, half_top> odd{};

  cosine_table() {
    // cos(pi i / top) for i < 2 top: the cosine of every multiple needed.
    std::array<double, 2 * static_cast<std::size_t>(top)> turn{};
    for (int i = 0; i < 2 * top; ++i) {
      turn[static_cast<std::size_t>(i)] = std::cos(std::numbers::pi * i / top);
    }
    const auto cosine = [&](int m, int j) {
      return turn[static_cast<std::size_t>(m * j % (2 * top))];
    };
    for (int j = 0; j <= top; ++j) point[static_cast<std::size_t>(j)] = cosine(1, j);
    for (int j = 0; j <= half_top; ++j) {
      for (int k = 0; k < static_cast<int>(even_count); ++k) {
        even[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = cosine(2 * k, j);
      }
      if (j == half_top) break;
      for (int k = 0; k < static_cast<int>(odd_count); ++k) {
        odd[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = cosine(2 * k + 1, j);
      }
    }
  }
};

// The Chebyshev coefficients of the interpolant through f[j] at x_j.
samples chebyshev_coefficients(const samples& f, const cosine_table& cosine) {
  std::array<double, even_slots> even{};
  std::array<double, odd_count> odd{};
  for (int j = 0; j < half_top; ++j) {
    const double a = f[static_cast<std::size_t>(j)];
    const double b = f[static_cast<std::size_t>(top - j)];
    // The end points weigh half.
    const double sum = j == 0 ? 0.5 * (a + b) : a + b;
    const double difference = j == 0 ? 0.5 * (a - b) : a - b;
    const auto& even_row = cosine.even[static_cast<std::size_t>(j)];
    const auto& odd_row = cosine.odd[static_cast<std::size_t>(j)];
    for (std::size_t k = 0; k < even_slots; ++k) even[k] += sum * even_row[k];
    for (std::size_t k = 0; k < odd_count; ++k) odd[k] += difference * odd_row[k];
  }
  const double middle = f[static_cast<std::size_t>(half_top)];
  const auto& middle_row = cosine.even[static_cast<std::size_t>(half_top)];
  for (std::size_t k = 0; k < even_slots; ++k) even[k] += middle * middle_row[k];
  samples c{};
  constexpr double scale = 2.0 / top;
  for (std::size_t k = 0; k < even_count; ++k) c[2 * k] = scale * even[k];
  for (std::size_t k = 0; k < odd_count; ++k) c[2 * k + 1] = scale * odd[k];
  c[0] *= 0.5;
  c[top] *= 0.5;
  return c;
}

// The coefficients of half times the integral from -1 of the series `c`
// (integral of T_m: T_{m+1} / 2(m+1) - T_{m-1} / 2(m-1)).
std::array<double, chebyshev_points + 1> integral_of(const samples& c, double half) {
  std::array<double, chebyshev_points + 1> g{};
  const auto at = [&](int m) { return m <= top ? c[static_cast<std::size_t>(m)] : 0.0; };
  g[1] = c[0] - 0.5 * at(2);
  for (int m = 2; m <= chebyshev_points; ++m) {
    g[static_cast<std::size_t>(m)] = (at(m - 1) - at(m + 1)) / (2.0 * m);
  }
  double at_minus_one = 0.0;
  for (int m = 1; m <= chebyshev_points; ++m) {
    at_minus_one += m % 2 == 0 ? g[static_cast<std::size_t>(m)] : -g[static_cast<std::size_t>(m)];
  }
  g[0] = -at_minus_one;
  for (double& v : g) v *= half;
  return g;
}

// The mean over [-1, 1] of the Chebyshev series `c`: the integral of T_m
// there is 2 / (1 - m^2) for even m and 0 for odd m.
double mean_of(const samples& c) {
  double mean = 0.0;
  for (std::size_t m = 0; m < c.size(); m += 2) {
    mean += c[m] / (1.0 - static_cast<double>(m * m));
  }
  return mean;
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

// The power of two that brings the largest coordinate of `points` into [1, 2)
// (2^1023 at most, the largest power of two a double holds).
int scale_exponent(const std::vector<point>& points) {
  double largest = 0.0;
  for (const point& p : points) {
    largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  }
  return largest > 0.0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
}

// The knot spans of `c` that hold part of its range.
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

// The Bezier points of knot span s of `c` (of order 2 at least) and of its
// derivative; `progress`, when set, is told what fraction is done.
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

// Where u lies in the span: 0 at its start, 1 at its end. A span too narrow
// for its width's reciprocal is divided by.
double span_fraction(const span_bezier& b, double u) {
  const double offset = u - b.begin;
  const double x =
      std::isfinite(b.inverse_width) ? offset * b.inverse_width : offset / (b.end - b.begin);
  return std::clamp(x, 0.0, 1.0);
}

// The point of the span's curve at u.
point span_point(const span_bezier& b, double u) {
  return bernstein_sum(b.points, span_fraction(b, u));
}

// The speed of the span's curve at each of the span's own parameters x[j]
// (0 to 1), the Bernstein sum's degree chosen once for all the points.
samples span_speeds(const span_bezier& b, const samples& x) {
  samples f{};
  if (b.derivative.empty()) return f;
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
  return f;
}

// The accepted pieces of one knot span, halved from the whole span.
struct span_builder {
  const span_bezier& span;
  const cosine_table& cosine;
  std::vector<speed_piece>& pieces;
  double& length;  // the running length in the measuring scale
  double tolerance = 0.0;
  double noise = 0.0;  // the bound on the samples' rounding
  int halvings_left = max_span_halvings;

  samples coefficients(double from, double to) const {
    // The Chebyshev points of [from, to] in the span's own parameter (0 to
    // 1), placed there: placed in the curve's parameter first, far along a
    // long curve they would be off by the rounding of its large values, many
    // times what a piece's tolerance allows, and the pieces would not settle.
    const double width = span.end - span.begin;
    const double middle = (0.5 * (from + to) - span.begin) / width;
    const double half = 0.5 * (to - from) / width;
    samples x{};
    for (std::size_t j = 0; j < x.size(); ++j) {
      x[j] = std::clamp(middle + half * cosine.point[j], 0.0, 1.0);
    }
    return chebyshev_coefficients(span_speeds(span, x), cosine);
  }

  static double tail_of(const samples& c) { return std::abs(c[top - 1]) + std::abs(c[top]); }

  // Adds [from, to], whose interpolant has the coefficients `c`, as accepted pieces.
  void add(double from, double to, const samples& c, int halvings) {
    const double middle = 0.5 * (from + to);
    const double tail = tail_of(c);
    // A sample that is not a number accepts the piece: the length is then no number either.
    const bool settled = !(tail > tolerance);
    if (settled || halvings >= max_halvings || halvings_left == 0 ||
        !(middle > from && middle < to)) {
      record(from, to, c);
      return;
    }
    --halvings_left;
    const samples left = coefficients(from, middle);
    const samples right = coefficients(middle, to);
    if (tail <= noise_reach * noise &&
        std::max(tail_of(left), tail_of(right)) > stagnation * tail) {
      // Near the noise, halving no longer shrinks the tail: it is rounding noise.
      record(from, middle, left);
      record(middle, to, right);
      return;
    }
    add(from, middle, left, halvings + 1);
    add(middle, to, right, halvings + 1);
  }

  void record(double from, double to, const samples& c) {
    speed_piece piece{from, to, length, 0.0, integral_of(c, 0.5 * (to - from))};
    piece.length = chebyshev_sum(piece.integral, 1.0);
    length += piece.length;
    pieces.push_back(piece);
  }
};

// The index of the last entry of `pieces` whose `key` is at or below `value`.
template <typename key>
std::size_t piece_of(const std::vector<speed_piece>& pieces, double value, key of) {
  const auto above = std::upper_bound(pieces.begin(), pieces.end(), value,
                                      [&](double v, const speed_piece& p) { return v < of(p); });
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(above - pieces.begin() - 1, 0));
}

// The coefficients of the derivative in x of the Chebyshev series `g`, zero
// from `terms` on (d[m-1] = d[m+1] + 2 m g[m], d[0] halved).
std::array<double, chebyshev_points + 1> derivative_series(
    const std::array<double, chebyshev_points + 1>& g, std::size_t terms) {
  std::array<double, chebyshev_points + 2> d{};
  for (std::size_t m = terms - 1; m >= 1; --m) {
    d[m - 1] = d[m + 1] + 2.0 * static_cast<double>(m) * g[m];
  }
  d[0] *= 0.5;
  std::array<double, chebyshev_points + 1> out{};
  std::copy(d.begin(), d.begin() + chebyshev_points + 1, out.begin());
  return out;
}

// The monomial coefficients of T_0 .. T_top+1 (T_{m+1} = 2x T_m - T_{m-1}),
// integers and exact in doubles.
using monomial_table = std::array<std::array<double, chebyshev_points + 1>, chebyshev_points + 1>;

constexpr monomial_table make_chebyshev_monomials() {
  monomial_table t{};
  t[0][0] = 1.0;
  t[1][1] = 1.0;
  for (std::size_t m = 1; m + 1 < t.size(); ++m) {
    for (std::size_t j = 0; j < t.size(); ++j) {
      t[m + 1][j] = (j > 0 ? 2.0 * t[m][j - 1] : 0.0) - t[m - 1][j];
    }
  }
  return t;
}

constexpr monomial_table chebyshev_monomials = make_chebyshev_monomials();

// The sum of the absolute monomial coefficients of each T_m.
constexpr std::array<double, chebyshev_points + 1> chebyshev_monomials_weight = [] {
  std::array<double, chebyshev_points + 1> w{};
  for (std::size_t m = 0; m < w.size(); ++m) {
    for (double c : chebyshev_monomials[m]) w[m] += c < 0.0 ? -c : c;
  }
  return w;
}();

// The polynomial a[0] + a[1] x + ... + a[n-1] x^(n-1) by Estrin's scheme,
// with powers[i] = x^(2^i): its depth is log2 n multiplications and additions.
template <std::size_t n>
inline __attribute__((always_inline)) double estrin(const double* a,
                                                    const std::array<double, 5>& powers) {
  if constexpr (n == 1) {
    return a[0];
  } else {
    constexpr std::size_t half = n / 2;
    constexpr std::size_t level = std::bit_width(half) - 1;
    return estrin<half>(a, powers) + powers[level] * estrin<half>(a + half, powers);
  }
}

// x, x^2, x^4, x^8 and x^16, for Estrin's scheme.
std::array<double, 5> powers_of(double x) {
  std::array<double, 5> p{x};
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * p[i - 1];
  return p;
}

// f(std::integral_constant<n>) for `slots` n, a power of two from 2 to 32
// (32 for any other), so that each size of Estrin's scheme is unrolled.
template <typename function>
auto by_slots(std::size_t slots, const function& f) {
  switch (slots) {
    case 2:
      return f(std::integral_constant<std::size_t, 2>{});
    case 4:
      return f(std::integral_constant<std::size_t, 4>{});
    case 8:
      return f(std::integral_constant<std::size_t, 8>{});
    case 16:
      return f(std::integral_constant<std::size_t, 16>{});
    default:
      return f(std::integral_constant<std::size_t, 32>{});
  }
}

}  // namespace

measured_curve measure_curve(bspline_curve curve, const spline_progress& progress) {
  measured_curve m;
  m.velocity = derivative_curve(curve);
  m.curve = std::move(curve);
  // Coordinates within 2^unscaled_range of 1 are measured as they are, so
  // that the positions keep every digit of the smaller ones.
  int exponent = scale_exponent(m.curve.control);
  if (std::abs(exponent) <= unscaled_range) exponent = 0;
  m.unit = std::ldexp(1.0, exponent);
  m.scaled = m.curve;
  for (point& p : m.scaled.control) {
    p = {std::ldexp(p.x, -exponent), std::ldexp(p.y, -exponent), std::ldexp(p.z, -exponent)};
  }
  if (m.curve.order < 2) return m;
  const std::vector<int> spans = nonempty_spans(m.scaled);
  const bool keep = static_cast<long long>(spans.size()) * m.curve.order <= kept_bezier_points;
  m.pieces.reserve(2 * spans.size());  // most spans of a smooth path take one or two
  const cosine_table cosine;
  const double epsilon = std::numeric_limits<double>::epsilon();
  if (keep) m.spans.reserve(spans.size());
  span_bezier scratch;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const double done = static_cast<double>(i) / static_cast<double>(spans.size());
    const double share = 1.0 / static_cast<double>(spans.size());
    std::function<void(double)> level;
    if (progress) level = [&](double f) { progress(0, done + share * f); };
    span_bezier& bezier = keep ? m.spans.emplace_back() : scratch;
    extract_span(m.scaled, spans[i], bezier, level);
    const double from = std::max(bezier.begin, m.curve.begin);
    const double to = std::min(bezier.end, m.curve.end);
    span_builder builder{bezier, cosine, m.pieces, m.scaled_length};
    const samples whole = builder.coefficients(from, to);
    const double mean_speed = mean_of(whole);
    double largest = 0.0;
    for (const point& d : bezier.derivative) largest = std::max(largest, length(d));
    largest *= bezier.speed_unit;
    builder.noise = noise_factor * m.curve.order * epsilon * largest;
    builder.tolerance = std::max(length_tolerance * std::abs(mean_speed), builder.noise);
    builder.add(from, to, whole, 0);
  }
  return m;
}

double total_length(const measured_curve& m) { return m.scaled_length * m.unit; }

double length_at(const measured_curve& m, double u) { return arc_cursor(m).length_at(u); }

double parameter_at(const measured_curve& m, double s) { return arc_cursor(m).parameter_at(s); }

arc_cursor::arc_cursor(const measured_curve& curve)
    : m(curve), inverse_unit(1.0 / curve.unit), tolerance(lookup_tolerance * curve.scaled_length) {}

template <typename key>
std::size_t arc_cursor::piece_holding(double value, key of) {
  const std::size_t count = m.pieces.size();
  const auto below_next = [&](std::size_t k) {
    return k + 1 >= count || value < of(m.pieces[k + 1]);
  };
  if (piece < count && of(m.pieces[piece]) <= value) {
    if (below_next(piece)) return piece;
    if (below_next(piece + 1)) return ++piece;
  }
  piece = piece_of(m.pieces, value, of);
  return piece;
}

double arc_cursor::length_at(double u) {
  if (m.pieces.empty()) return 0.0;
  u = std::clamp(u, m.curve.begin, m.curve.end);
  const std::size_t k = piece_holding(u, [](const speed_piece& q) { return q.begin; });
  const speed_piece& p = m.pieces[k];
  if (entered != k) enter(k);
  const double x = std::clamp((2.0 * u - p.begin - p.end) / (p.end - p.begin), -1.0, 1.0);
  return (p.start + length_in_piece(x)) * m.unit;
}

void arc_cursor::enter(std::size_t k) {
  entered = k;
  // The series without its trailing coefficients that together stay within
  // negligible_share of the lookup tolerance.
  const std::array<double, chebyshev_points + 1>& g = m.pieces[k].integral;
  terms = g.size();
  double tail = 0.0;
  while (terms > 1 && tail + std::abs(g[terms - 1]) <= negligible_share * tolerance) {
    tail += std::abs(g[--terms]);
  }
  series.fill(0.0);
  std::copy(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(terms), series.begin());
  // The same polynomial in powers of x, where its rounding (conversion and
  // evaluation, each within `terms` epsilon of the sum of the absolute
  // terms) stays within powers_share of the tolerance. T_i has the powers
  // of i's parity alone.
  power_length.fill(0.0);
  double weight = 0.0;
  for (std::size_t i = 0; i < terms; ++i) {
    for (std::size_t j = i % 2; j <= i; j += 2) {
      power_length[j] += series[i] * chebyshev_monomials[i][j];
    }
    weight += std::abs(series[i]) * chebyshev_monomials_weight[i];
  }
  const double rounding =
      2.0 * static_cast<double>(terms) * std::numeric_limits<double>::epsilon() * weight;
  by_powers = rounding <= powers_share * tolerance;
  power_slots = 2;
  while (power_slots < terms) power_slots *= 2;
  // What the last piece prepared and evaluated belongs to it alone.
  solving_ready = false;
  guess_ready = false;
  guess_tried = false;
  last_x = std::nullopt;
}

void arc_cursor::prepare_solving() {
  solving_ready = true;
  rate = derivative_series(series, terms);
  bend_rate = derivative_series(rate, terms);
  second_bound = 0.0;
  for (double v : bend_rate) second_bound += std::abs(v);
  third_bound = 0.0;
  for (double v : derivative_series(bend_rate, terms)) third_bound += std::abs(v);
  std::fill_n(power_rate.begin(), power_slots, 0.0);
  std::fill_n(power_bend.begin(), power_slots, 0.0);
  for (std::size_t j = 1; j < terms; ++j) {
    power_rate[j - 1] = static_cast<double>(j) * power_length[j];
    if (j >= 2) power_bend[j - 2] = static_cast<double>(j * (j - 1)) * power_length[j];
  }
}

namespace {

// The quintic in t on [0, 1] with value x, first derivative d and second
// derivative b at t = 0 (the first of each pair) and at t = 1, in powers of t.
std::array<double, 6> quintic_hermite(const std::array<double, 2>& x,
                                      const std::array<double, 2>& d,
                                      const std::array<double, 2>& b) {
  const double rise = x[1] - x[0];
  return {x[0],
          d[0],
          0.5 * b[0],
          10.0 * rise - 6.0 * d[0] - 4.0 * d[1] - 1.5 * b[0] + 0.5 * b[1],
          -15.0 * rise + 8.0 * d[0] + 7.0 * d[1] + 1.5 * b[0] - b[1],
          6.0 * rise - 3.0 * d[0] - 3.0 * d[1] - 0.5 * b[0] + 0.5 * b[1]};
}

}  // namespace

void arc_cursor::prepare_guess() {
  const double piece_length = m.pieces[*entered].length;
  // The length's first and second derivative in x at the piece's ends
  // (T_m(1) = 1, T_m(-1) = (-1)^m).
  double rate_start = 0.0, rate_end = 0.0, bend_start = 0.0, bend_end = 0.0;
  for (std::size_t j = 0; j < terms; ++j) {
    const double sign = j % 2 == 0 ? 1.0 : -1.0;
    rate_end += rate[j];
    rate_start += sign * rate[j];
    bend_end += bend_rate[j];
    bend_start += sign * bend_rate[j];
  }
  // The mean rate is half the length (x runs over 2); where the speed at an
  // end falls far below it the inverse bends too sharply for the guess.
  const double least_rate = guess_least_rate * 0.5 * piece_length;
  if (!(rate_start >= least_rate && rate_end >= least_rate)) return;
  // The middle x = 0: the length there, and the rates.
  evaluate(0.0);
  const double split = last_length;
  if (!(last_rate >= least_rate) || !(split > 0.0 && split < piece_length)) return;
  // x as a function of the length on each half (dx/ds = 1 / L', d2x/ds2 =
  // -L'' / L'^3), with its value, first and second derivative at the half's
  // ends, in the half's own t = (s - the half's start) / the half's length.
  const auto half = [&](double x_from, double x_to, double half_length,
                        const std::array<double, 2>& r, const std::array<double, 2>& bend) {
    const auto slope = [&](int i) { return half_length / r[i]; };
    const auto curl = [&](int i) {
      return -half_length * half_length * bend[i] / (r[i] * r[i] * r[i]);
    };
    return quintic_hermite({x_from, x_to}, {slope(0), slope(1)}, {curl(0), curl(1)});
  };
  guess_left = half(-1.0, 0.0, split, {rate_start, last_rate}, {bend_start, last_bend});
  guess_right = half(0.0, 1.0, piece_length - split, {last_rate, rate_end}, {last_bend, bend_end});
  guess_split = split;
  inverse_left_length = 1.0 / split;
  inverse_right_length = 1.0 / (piece_length - split);
  last_x = std::nullopt;
  // A half too short for its reciprocal (or rates that overflow) leaves the
  // lookups to the steps from the last evaluation.
  const auto finite = [](const std::array<double, 6>& c) {
    return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
  };
  guess_ready = std::isfinite(inverse_left_length) && std::isfinite(inverse_right_length) &&
                finite(guess_left) && finite(guess_right);
}

double arc_cursor::guessed_x(double wanted) const {
  const bool right = wanted >= guess_split;
  const std::array<double, 6>& c = right ? guess_right : guess_left;
  const double h =
      right ? (wanted - guess_split) * inverse_right_length : wanted * inverse_left_length;
  const double h2 = h * h;
  // Estrin's scheme over the six coefficients.
  const double low = c[0] + h * c[1];
  const double mid = c[2] + h * c[3];
  const double high = c[4] + h * c[5];
  const double x = low + h2 * (mid + h2 * high);
  return x > -1.0 ? std::min(x, 1.0) : -1.0;  // also when x is not a number
}

double arc_cursor::length_in_piece(double x) const {
  if (by_powers) {
    const std::array<double, 5> powers = powers_of(x);
    return by_slots(power_slots, [&]<std::size_t n>(std::integral_constant<std::size_t, n>) {
      return estrin<n>(power_length.data(), powers);
    });
  }
  const double twice = 2.0 * x;
  double a1 = 0.0;
  double a2 = 0.0;
  for (std::size_t k = terms - 1; k >= 1; --k) {
    const double a0 = (series[k] - a2) + twice * a1;
    a2 = a1;
    a1 = a0;
  }
  return (series[0] - a2) + x * a1;
}

void arc_cursor::evaluate(double x) {
  last_x = x;
  if (by_powers) {
    // Estrin's scheme: pairs, then pairs of pairs, with x, x^2, x^4, ...
    const std::array<double, 5> powers = powers_of(x);
    const auto all = [&]<std::size_t n>(std::integral_constant<std::size_t, n>) {
      last_length = estrin<n>(power_length.data(), powers);
      last_rate = estrin<n>(power_rate.data(), powers);
      last_bend = estrin<n>(power_bend.data(), powers);
    };
    by_slots(power_slots, all);
  } else {
    // Clenshaw's recurrence over the three series at once, each step
    // b = (c - b'') + 2x b' so that its product and difference overlap.
    const double twice = 2.0 * x;
    double a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0, c1 = 0.0, c2 = 0.0;
    for (std::size_t k = terms - 1; k >= 1; --k) {
      const double a0 = (series[k] - a2) + twice * a1;
      const double b0 = (rate[k] - b2) + twice * b1;
      const double c0 = (bend_rate[k] - c2) + twice * c1;
      a2 = a1;
      a1 = a0;
      b2 = b1;
      b1 = b0;
      c2 = c1;
      c1 = c0;
    }
    last_length = (series[0] - a2) + x * a1;
    last_rate = (rate[0] - b2) + x * b1;
    last_bend = (bend_rate[0] - c2) + x * c1;
  }
  inverse_rate = 1.0 / last_rate;
}

bool arc_cursor::newton_from(double& x, double wanted) const {
  const std::array<double, 5> powers = powers_of(x);
  double length = 0.0;
  double slope = 0.0;
  by_slots(power_slots, [&]<std::size_t n>(std::integral_constant<std::size_t, n>) {
    length = estrin<n>(power_length.data(), powers);
    slope = estrin<n>(power_rate.data(), powers);
  });
  const double error = length - wanted;
  if (std::abs(error) <= tolerance) return true;
  if (!(slope > 0.0)) return false;
  // Taylor: the length after the step is off by at most the second
  // derivative's bound times the step squared over 2.
  const double step = -error / slope;
  const double to = x + step;
  if (!(to >= -1.0 && to <= 1.0) || 0.5 * second_bound * step * step > tolerance) return false;
  x = to;
  return true;
}

double arc_cursor::solve_from_last(double wanted) {
  double low = -1.0;
  double high = 1.0;
  double x = *last_x;
  for (int step = 0; step < max_lookup_steps; ++step) {
    const double error = last_length - wanted;
    if (std::abs(error) <= tolerance) break;
    if (error > 0.0) {
      high = x;
    } else {
      low = x;
    }
    double next = 0.5 * (low + high);
    if (last_rate > 0.0) {
      // Chebyshev's method: the Newton step corrected by the curvature of
      // the length, a root of its second-order Taylor model to third order.
      const double newton = -error * inverse_rate;
      const double step_x = newton - 0.5 * last_bend * newton * newton * inverse_rate;
      const double to = x + step_x;
      if (to > low && to < high) {
        // The model's own residual plus Taylor's remainder (the third
        // derivative's bound times the step cubed over 6) bounds the error.
        const double model = 0.5 * last_bend * (step_x * step_x - newton * newton);
        const double cube = std::abs(step_x) * step_x * step_x;
        if (std::abs(model) + third_bound * cube / 6.0 <= tolerance) {
          x = to;
          break;
        }
        next = to;
      }
    }
    if (next == x) break;
    x = next;
    evaluate(x);
  }
  return x;
}

double arc_cursor::parameter_at(double s) {
  const double whole = total_length(m);
  if (!(whole >= min_measurable_length) || !std::isfinite(whole)) {
    return m.curve.begin;
  }
  s = std::clamp(s, 0.0, whole);
  if (s == whole) return m.curve.end;
  const double scaled = s * inverse_unit;  // exact: the unit is a power of two
  const std::size_t k = piece_holding(scaled, [](const speed_piece& q) { return q.start; });
  const speed_piece& p = m.pieces[k];
  const double wanted = scaled - p.start;
  const double half = 0.5 * (p.end - p.begin);
  if (!(p.length > 0.0)) return p.begin;
  if (entered != k) enter(k);
  if (!solving_ready) prepare_solving();
  // A piece looked up in once is not worth its guess; from its second lookup on it is.
  if (!guess_tried && last_x) {
    guess_tried = true;
    if (by_powers) prepare_guess();
  }
  const auto parameter_of = [&](double x) {
    return std::clamp(p.begin + (x + 1.0) * half, p.begin, p.end);
  };
  // One Newton step from the guess, where the bound on the length's second
  // derivative over the piece shows it close enough. Otherwise the steps
  // below: from the guess, else from the last evaluation in this piece (that
  // of the lookup before), else from where the length is in proportion.
  if (guess_ready) {
    const double guessed = guessed_x(wanted);
    double x = guessed;
    if (newton_from(x, wanted)) return parameter_of(x);
    evaluate(guessed);
  } else if (!last_x) {
    evaluate(std::clamp(-1.0 + 2.0 * wanted / p.length, -1.0, 1.0));
  }
  const double x = solve_from_last(wanted);
  return parameter_of(x);
}

curve_walker::curve_walker(const measured_curve& curve) : m(curve) {}

point curve_walker::at(double u, const std::function<void(double)>& progress) {
  u = std::clamp(u, m.curve.begin, m.curve.end);
  if (m.curve.order < 2 || m.curve.control.empty()) return curve_point(m.curve, u);
  const auto holds = [&](const span_bezier* b) { return u >= b->begin && u <= b->end; };
  // Ascending parameters go on to the next span: the one the search below
  // finds when u is inside it.
  const span_bezier* next = current != nullptr && current != &extracted ? current + 1 : nullptr;
  if (next != nullptr && next < m.spans.data() + m.spans.size() && !holds(current) &&
      u >= next->begin && u < next->end) {
    current = next;
  }
  if (current == nullptr || !holds(current)) {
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
  }
  const point p = span_point(*current, u);
  return {p.x * m.unit, p.y * m.unit, p.z * m.unit};
}
