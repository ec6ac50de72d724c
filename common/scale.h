#pragma once

// Scales by powers of two (exact, barring subnormals) that keep the squares
// of coordinates inside the range of doubles: the arc length, the
// interpolation and the test scene's distances compute with them, so that
// any coordinates the point reader takes give finite lengths wherever the
// lengths themselves are finite.

#include "common/point.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

// Coordinates within 2^unscaled_range of 1 are used as they are, so that they
// keep every digit: the squares of the largest (times up to 2 * 32766, as a
// derivative's points are) then stay far inside the range of doubles.
inline constexpr int unscaled_range = 400;

// The power of two that brings the largest coordinate of `points` into [1, 2)
// (2^1023 at most, the largest power of two a double holds); 0 when there is
// no finite nonzero coordinate.
inline int scale_exponent(std::span<const point> points) {
  double largest = 0.0;
  for (const point& p : points) {
    largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  }
  return largest > 0.0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
}

// The even exponent by which `points` are divided before lengths are taken:
// 0 while scale_exponent is within unscaled_range, else that exponent made
// even (so that square roots of lengths scale back exactly).
inline int even_measuring_exponent(std::span<const point> points) {
  const int exponent = scale_exponent(points);
  if (std::abs(exponent) <= unscaled_range) return 0;
  return exponent - exponent % 2;
}

// `p` times 2^exponent, coordinate by coordinate.
inline point scaled_by_power_of_two(const point& p, int exponent) {
  return {std::ldexp(p.x, exponent), std::ldexp(p.y, exponent), std::ldexp(p.z, exponent)};
}
