/*
 * Computes the slope at each key once, then walks the frames and the pieces forward together,
 * evaluating one cubic per frame. The walk relies on key frames that increase.
 */
#include "spline/keyed_values.h"

#include "spline/hermite.h"

#include <algorithm>
#include <cstddef>

namespace {

double secant(const value_key& a, const value_key& b) {
  return (b.value - a.value) / (b.frame - a.frame);
}

// The slope at a key between pieces of widths h0, h1 and secants d0, d1: their
// weighted harmonic mean when both have the same sign, zero otherwise.
double inner_slope(double h0, double d0, double h1, double d1) {
  // Written as a negated comparison so that a NaN product also gives slope zero.
  if (!(d0 * d1 > 0.0)) return 0.0;
  return harmonic_slope(h0, d0, h1, d1);
}

std::vector<double> key_slopes(std::span<const value_key> keys) {
  std::vector<double> slopes(keys.size(), 0.0);
  for (std::size_t k = 1; k + 1 < keys.size(); ++k) {
    slopes[k] = inner_slope(keys[k].frame - keys[k - 1].frame, secant(keys[k - 1], keys[k]),
                            keys[k + 1].frame - keys[k].frame, secant(keys[k], keys[k + 1]));
  }
  return slopes;
}

}  // namespace

std::vector<double> values_by_frame(std::span<const value_key> keys, int count) {
  std::vector<double> out(static_cast<std::size_t>(std::max(count, 0)));
  const std::vector<double> slopes = key_slopes(keys);
  std::size_t piece = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double f = static_cast<double>(i + 1);
    while (piece + 1 < keys.size() && f >= keys[piece + 1].frame) ++piece;
    // The size test comes first, so keys[piece + 1] is read just where it exists. Keys at 10 and
    // 20.5 give the first value up to frame 10, the cubic for 11 to 20 and the last value from 21.
    if (piece + 1 == keys.size() || f <= keys[piece].frame) {
      out[i] = keys[piece].value;
      continue;
    }
    const value_key& a = keys[piece];
    const value_key& b = keys[piece + 1];
    out[i] = hermite_piece(a.frame, a.value, slopes[piece], b.frame, b.value, slopes[piece + 1], f);
  }
  return out;
}
