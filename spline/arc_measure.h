#pragma once

// The arc length of a B-spline curve, measured once into pieces that lookups
// (spline/arc_lookup.h) and evaluations (spline/curve_walker.h) read.
//
// Scale: a curve whose largest coordinate is beyond 2^400 or below 2^-400 is
// measured with its control points multiplied by a power of two (exact) that
// brings that coordinate into [1, 2), so no square in the speed overflows;
// lengths are multiplied back on the way out, and a length beyond the largest
// double comes out infinite. Each span's speed is formed at a scale of its
// own in the same way (spline/bezier_span.h), so that a span far smaller than
// the curve keeps its digits.
//
// Length: piecewise Chebyshev interpolation of the speed, each knot span's
// speed from its Bezier form (spline/bezier_span.h). On each piece the
// speed is sampled at chebyshev_points Chebyshev-Lobatto points; the piece is
// accepted when its last two Chebyshev coefficients together are within
// length_tolerance of the span's mean speed (so the interpolant's length over
// every span, and so over the curve, is within length_tolerance of the exact
// one) or within the rounding noise of the samples themselves, which no
// halving lowers (noise_factor (p + 1) epsilon times the largest derivative
// Bezier point); otherwise it is halved, at most max_halvings times (where C'
// vanishes the speed has a kink and converges slowly). The length to u is the
// interpolant's integral, in closed form from its coefficients.

#include "spline/bezier_span.h"
#include "spline/bspline.h"
#include "spline/curve.h"

#include <array>
#include <limits>
#include <vector>

// Relative tolerance of the length of each span (see above).
inline constexpr double length_tolerance = 1e-13;
// Interpolation points per piece: degree 16, far beyond the smoothness a knot
// span of a cubic needs, few enough that a lookup stays cheap.
inline constexpr int chebyshev_points = 17;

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
