#pragma once

// Lookups along a measured curve (spline/arc_measure.h): the arc length at a
// parameter, and its inverse, the parameter at an arc length.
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
// lookup_accuracy of the curve's length of the exact arc-length point; at a
// high degree the rounding of the speed can add to that (the noise bound of
// spline/arc_measure.h), still far inside path_accuracy.

#include "spline/arc_measure.h"
#include "spline/curve.h"

#include <array>
#include <cstddef>
#include <optional>

// Relative tolerance of an inverse lookup, as a fraction of the whole length.
inline constexpr double lookup_tolerance = 1e-12;
// How close, as a fraction of the whole length, the point a lookup finds is
// to the exact arc-length point: the lookup's tolerance, the lengths' own
// (length_tolerance over every span) and the rounding of the series together.
inline constexpr double lookup_accuracy = 2e-12;
static_assert(lookup_accuracy <= 1e-2 * path_accuracy,
              "a lookup spends at most a hundredth of the path's accuracy");
// A piece's inverse is guessed where the speed at its ends and its middle is
// at least this share of its mean speed.
inline constexpr double guess_least_rate = 0.25;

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
  double length_at(double u);     // the arc length from the curve's start to parameter `u`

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

  // The x on piece k (of positive length) at which the length from its start
  // is `wanted` within `tolerance`, entering the piece when it is not.
  double x_in_piece(std::size_t k, double wanted);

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
