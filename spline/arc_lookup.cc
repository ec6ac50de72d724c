#include "spline/arc_lookup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace {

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
  if (!(p.length > 0.0)) return p.begin;
  const double x = x_in_piece(k, scaled - p.start);
  return std::clamp(p.begin + (x + 1.0) * (0.5 * (p.end - p.begin)), p.begin, p.end);
}

double arc_cursor::x_in_piece(std::size_t k, double wanted) {
  const speed_piece& p = m.pieces[k];
  if (entered != k) enter(k);
  if (!solving_ready) prepare_solving();
  // A piece looked up in once is not worth its guess; from its second lookup on it is.
  if (!guess_tried && last_x) {
    guess_tried = true;
    if (by_powers) prepare_guess();
  }
  // One Newton step from the guess, where the bound on the length's second
  // derivative over the piece shows it close enough. Otherwise the steps
  // below: from the guess, else from the last evaluation in this piece (that
  // of the lookup before), else from where the length is in proportion.
  if (guess_ready) {
    const double guessed = guessed_x(wanted);
    double x = guessed;
    if (newton_from(x, wanted)) return x;
    evaluate(guessed);
  } else if (!last_x) {
    evaluate(std::clamp(-1.0 + 2.0 * wanted / p.length, -1.0, 1.0));
  }
  return solve_from_last(wanted);
}
