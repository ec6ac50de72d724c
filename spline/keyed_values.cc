#include "spline/keyed_values.h"

#include <algorithm>
#include <cstddef>

namespace {

double secant(const value_key& a, const value_key& b) {
  return (b.value - a.value) / (b.frame - a.frame);
}

// The slope at a key between pieces of widths h0, h1 and secants d0, d1: their
// weighted harmonic mean when both have the same sign, zero otherwise.
double inner_slope(double h0, double d0, double h1, double d1) {
  if (!(d0 * d1 > 0.0)) return 0.0;
  const double w0 = 2.0 * h1 + h0;
  const double w1 = h1 + 2.0 * h0;
  return (w0 + w1) / (w0 / d0 + w1 / d1);
}

std::vector<double> key_slopes(std::span<const value_key> keys) {
  std::vector<double> slopes(keys.size(), 0.0);
  for (std::size_t k = 1; k + 1 < keys.size(); ++k) {
    slopes[k] = inner_slope(keys[k].frame - keys[k - 1].frame, secant(keys[k - 1], keys[k]),
                            keys[k + 1].frame - keys[k].frame, secant(keys[k], keys[k + 1]));
  }
  return slopes;
}

// The cubic Hermite piece from key a (slope ma) to key b (slope mb) at
// `frame`, held between the two values so that rounding cannot overshoot.
double hermite(const value_key& a, double ma, const value_key& b, double mb, double frame) {
  const double h = b.frame - a.frame;
  const double t = (frame - a.frame) / h;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double value = (2.0 * t3 - 3.0 * t2 + 1.0) * a.value + (t3 - 2.0 * t2 + t) * h * ma +
                       (-2.0 * t3 + 3.0 * t2) * b.value + (t3 - t2) * h * mb;
  return std::clamp(value, std::min(a.value, b.value), std::max(a.value, b.value));
}

}  // namespace

std::vector<double> values_by_frame(std::span<const value_key> keys, int count) {
  std::vector<double> out(static_cast<std::size_t>(std::max(count, 0)));
  const std::vector<double> slopes = key_slopes(keys);
  std::size_t piece = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double f = static_cast<double>(i + 1);
    while (piece + 1 < keys.size() && f >= keys[piece + 1].frame) ++piece;
    if (piece + 1 == keys.size() || f <= keys[piece].frame) {
      out[i] = keys[piece].value;
      continue;
    }
    out[i] = hermite(keys[piece], slopes[piece], keys[piece + 1], slopes[piece + 1], f);
  }
  return out;
}
