#pragma once

// Arc length along a B-spline curve, and its inverse.
//
// Scale: a curve whose largest coordinate is beyond 2^400 or below 2^-400 is
// measured with its control points multiplied by a power of two (exact) that
// brings that coordinate into [1, 2), so no square in the speed overflows;
// lengths are multiplied back on the way out, and a length beyond the largest
// double comes out infinite. Each span's speed is formed at a scale of its
// own in the same way, so that a span far smaller than the curve keeps its
// digits.
//
// Speed: each knot span is one polynomial piece. Its Bezier points come from
// inserting the span's end knots to full multiplicity (two de Boor triangles,
// O(p^2) for degree p), and the speed |C'(u)| at a point of the span is the
// length of the Bernstein sum of the derivative's Bezier points: up to degree
// 6 by de Casteljau's algorithm, beyond with its basis functions formed
// outward from the largest by their ratios and divided by their sum (they sum
// to 1), leaving out those below bernstein_cutoff of the largest: O(p) at
// most, about 20 sqrt(p) at high degree.
//
// Length: piecewise Chebyshev interpolation of the speed. On each piece the
// speed is sampled at chebyshev_points Chebyshev-Lobatto points; the piece is
// accepted when its last two Chebyshev coefficients together are within
// length_tolerance of the span's mean speed (so the interpolant's length over
// every span, and so over the curve, is within length_tolerance of the exact
// one) or within the rounding noise of the samples themselves, which no
// halving lowers (noise_factor (p + 1) epsilon times the largest derivative
// Bezier point); otherwise it is halved, at most max_halvings times (where C'
// vanishes the speed has a kink and converges slowly). The length to u is the
// interpolant's integral, in closed form from its coefficients.
//
// Inverse: the parameter at which the length reaches s, by Chebyshev's method
// (Newton's step corrected by the second derivative) on the integral of the
// piece that holds s, from the last evaluation there (a cursor's lookup
// before) or else from the length in proportion, with a bisection step
// whenever the step would leave the piece's bracket. It ends when the length
// is within lookup_tolerance of the curve's length of s, or without another
// evaluation when a step's error bound (the residual of its second-order
// model plus Taylor's remainder, a bound on the third derivative times the
// step cubed over 6) is. From a piece's second lookup on, a cursor starts
// from a guess of the piece's inverse instead: on each half of the piece's x
// range, the quintic in s that matches the inverse's value and first two
// derivatives at the half's ends (1 / L' and -L'' / L'^3, the rates of the
// length L in x), and takes one Newton step from it when the bound on L''
// over the piece times the step squared over 2 is within the tolerance,
// falling back to the steps above otherwise (and where the speed at the
// piece's ends or middle is below guess_least_rate of its mean). A cursor
// evaluates the piece's series without the trailing coefficients worth
// together less than a thousandth of that tolerance, in powers of x by
// Estrin's scheme where their rounding stays within a hundredth of it (else
// by Clenshaw's recurrence). With both tolerances the point found is within
// about 2e-12 of the curve's length of the exact arc-length point; at a high
// degree the rounding of the speed can add to that (the noise bound above),
// still far inside 1e-9.

#include "spline/bspline.h"
#include "spline/curve.h"

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

// Relative tolerance of the length of each span (see above).
inline constexpr double length_tolerance = 1e-13;
// Relative tolerance of an inverse lookup, as a fraction of the whole length.
inline constexpr double lookup_tolerance = 1e-12;
// Interpolation points per piece: degree 16, far beyond the smoothness a knot
// span of a cubic needs, few enough that a lookup stays cheap.
inline constexpr int chebyshev_points = 17;
// A piece's inverse is guessed where the speed at its ends and its middle is
// at least this share of its mean speed.
inline constexpr double guess_least_rate = 0.25;

// One accepted piece of the measured curve, its lengths in the measuring scale.
struct speed_piece {
  double begin = 0.0;  // the piece's parameter range
  double end = 0.0;
  double start = 0.0;   // the length from the curve's start to `begin`
  double length = 0.0;  // the piece's own length
  // The length from `begin` to x = (2u - begin - end) / (end - begin): a
  // Chebyshev series in x, the integral of the interpolated speed.
  std::array<double, chebyshev_points + 1> integral{};
};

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

// The spans' Bezier points are kept with the measured curve while there are
// at most this many in all (24 MB); beyond, each evaluation extracts its span again.
inline constexpr long long kept_bezier_points = 1LL << 20;

// A curve with its derivative and the pieces its length is measured on.
struct measured_curve {
  bspline_curve curve;
  bspline_curve velocity;           // the derivative curve; its length is the speed
  bspline_curve scaled;             // the curve with its control points divided by `unit`
  double unit = 1.0;                // the measuring scale: a power of two, lengths below times it
  std::vector<speed_piece> pieces;  // in parameter order, covering the curve's range
  double scaled_length = 0.0;       // the whole length in the measuring scale
  std::vector<span_bezier> spans;   // every knot span's Bezier points, when they are kept
};

// Measures `curve`: zero length for an order below 2 (a curve of isolated
// points). `progress`, when set, is told (position 0) what fraction of the
// knot spans is measured.
measured_curve measure_curve(bspline_curve curve, const spline_progress& progress = {});

// The length of the whole curve; infinite when it exceeds the largest double.
double total_length(const measured_curve& m);

// The least length a curve is sampled and looked up along: the smallest
// normal double. A shorter (subnormal) length counts as no length: lengths
// along it cannot be told apart, and a lookup would divide by subnormals.
inline constexpr double min_measurable_length = std::numeric_limits<double>::min();

// The arc length from the curve's start to parameter `u`.
double length_at(const measured_curve& m, double u);

// The parameter at which the arc length from the start is `s`, clamped to
// [0, total_length]; the start of the range for a curve of no length.
double parameter_at(const measured_curve& m, double s);

// Lookups along a measured curve, each starting from the one before: lengths
// (or parameters) that ascend find their piece in a step and their parameter
// in about one evaluation of the interpolant each.
class arc_cursor {
 public:
  explicit arc_cursor(const measured_curve& curve);

  double parameter_at(double s);  // as parameter_at above
  double length_at(double u);     // as length_at above

 private:
  // The index of the piece whose `of` is the last at or below `value`.
  template <typename key>
  std::size_t piece_holding(double value, key of);

  // Prepares the length's series on piece k, a piece not already entered,
  // and forgets what was prepared and evaluated on the last one.
  void enter(std::size_t k);

  // Prepares, on the entered piece, what lookups by length need: the series
  // of the length's first and second derivative in x and the bounds on the
  // second and third.
  void prepare_solving();

  // Evaluates the length and its two derivatives at x on the entered piece.
  void evaluate(double x);

  // Prepares the guess of x from the length within the entered piece: on
  // each half of its x, the quintic that matches the inverse's value and
  // first two derivatives at the half's ends.
  void prepare_guess();

  // The guessed x at which the length from the entered piece's start is `wanted`.
  double guessed_x(double wanted) const;

  // Whether one Newton step from x (in powers of x) reaches, by its error
  // bound, the x at which the length from the entered piece's start is
  // `wanted` within `tolerance`; if so, x is moved there.
  bool newton_from(double& x, double wanted) const;

  // The length from the entered piece's start to x.
  double length_in_piece(double x) const;

  // The x at which the length from the entered piece's start is `wanted`
  // within `tolerance`, from the last evaluation: Chebyshev steps kept inside
  // a bracket that bisection narrows where a step would leave it.
  double solve_from_last(double wanted);

  const measured_curve& m;
  std::size_t piece = 0;                              // the piece of the last lookup
  double inverse_unit = 1.0;                          // one over the measuring scale
  double tolerance = 0.0;                             // of a lookup, in the measuring scale
  std::optional<std::size_t> entered;                 // the piece whose series below are prepared
  std::size_t terms = 0;                              // the coefficients of `series` that count
  std::array<double, chebyshev_points + 1> series{};  // the entered piece's length, cut short
  std::array<double, chebyshev_points + 1>
      rate{};  // the length's derivative in x, a Chebyshev series
  std::array<double, chebyshev_points + 1> bend_rate{};  // its derivative, a Chebyshev series
  double second_bound = 0.0;  // a bound on the length's second derivative in x over the piece
  double third_bound = 0.0;   // and on its third
  // The same three as polynomials in x, zero beyond `terms`, and whether
  // lookups use them; power_slots is `terms` rounded up to a power of two.
  bool by_powers = false;
  std::size_t power_slots = 2;
  std::array<double, 32> power_length{};
  std::array<double, 32> power_rate{};
  std::array<double, 32> power_bend{};
  // The last evaluation on the entered piece: where, the length from the
  // piece's start there, and its first and second derivative in x.
  std::optional<double> last_x;
  double last_length = 0.0;
  double last_rate = 0.0;
  double last_bend = 0.0;
  double inverse_rate = 0.0;   // one over last_rate
  bool solving_ready = false;  // whether prepare_solving has run on the entered piece
  // Whether the entered piece has a guess; its coefficients on each half
  // (x from -1 to 0, from 0 to 1) in powers of the share of the half's
  // length covered; the length at x = 0; and one over each half's length.
  bool guess_ready = false;
  bool guess_tried = false;  // whether prepare_guess has run on the entered piece
  std::array<double, 6> guess_left{};
  std::array<double, 6> guess_right{};
  double guess_split = 0.0;
  double inverse_left_length = 0.0;
  double inverse_right_length = 0.0;
};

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
  const measured_curve& m;
  const span_bezier* current = nullptr;  // the span last evaluated
  span_bezier extracted;                 // its Bezier points, when the curve keeps none
};
