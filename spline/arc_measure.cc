#include "spline/arc_measure.h"

#include "common/scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace {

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

// However the speed's rounding defeats the rules above, no knot span is
// halved more often than this: far more than any span needs (a few hundred
// halvings at most, at degree 32766), so that measuring a span always ends
// within some 280000 evaluations of its speed.
constexpr int max_span_halvings = 1 << 14;

// The degree of the interpolant.
constexpr int top = chebyshev_points - 1;

using samples = std::array<double, chebyshev_points>;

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
    samples f{};
    span_speeds(span, x, f);
    return chebyshev_coefficients(f, cosine);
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
