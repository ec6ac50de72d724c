#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// One position in space.
struct point {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const point&, const point&) = default;
};

inline point operator+(const point& a, const point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline point operator-(const point& a, const point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline point operator*(double s, const point& p) { return {s * p.x, s * p.y, s * p.z}; }

// True when all three coordinates are finite numbers.
inline bool is_finite(const point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The length of `p` as a vector from the origin.
inline double length(const point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The straight distance between two points.
inline double distance(const point& a, const point& b) {
  return length({a.x - b.x, a.y - b.y, a.z - b.z});
}

// The point a fraction `alpha` of the way from `a` to `b` (a de Boor step).
inline point mix(const point& a, const point& b, double alpha) {
  const double keep = 1.0 - alpha;
  return keep * a + alpha * b;
}

// The vector pointing the other way.
inline point operator-(const point& p) { return {-p.x, -p.y, -p.z}; }

// The dot product of two vectors.
inline double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The cross product a x b (by the right-hand rule in the coordinates as given).
inline point cross(const point& a, const point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The largest of the coordinates' sizes.
inline double largest_coordinate(const point& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// `v` divided by its largest coordinate (nonzero for a nonzero `v`), so that
// the squares in its length neither overflow nor underflow (a division, since
// the reciprocal of a subnormal coordinate overflows).
inline point scaled_down(const point& v) {
  const double by = largest_coordinate(v);
  return {v.x / by, v.y / by, v.z / by};
}

// The unit vector along a nonzero vector `v` with finite coordinates, scaled
// down first; its coordinates are not finite for any other `v`.
inline point unit(const point& v) {
  const point scaled = scaled_down(v);
  return (1.0 / length(scaled)) * scaled;
}

// The unit vector along `v`, or nothing when `v` is zero or not finite.
inline std::optional<point> direction_of(const point& v) {
  if (v == point{} || !is_finite(v)) return std::nullopt;
  return unit(v);
}

// The length of `v` with no overflow or underflow on the way: the plain sum of
// squares where that is a normal number (so the same as length), else `v`
// scaled down first; infinite only where the length is beyond the doubles.
inline double length_without_overflow(const point& v) {
  const double squares = dot(v, v);
  if (squares >= std::numeric_limits<double>::min() && std::isfinite(squares)) {
    return std::sqrt(squares);
  }
  if (v == point{} || !is_finite(v)) return length(v);
  return largest_coordinate(v) * length(scaled_down(v));
}

// `to - from`, halved where the difference of two finite points overflows: a
// finite vector along it for any two finite points.
inline point difference_without_overflow(const point& to, const point& from) {
  const point d = to - from;
  if (is_finite(d) || !is_finite(to) || !is_finite(from)) return d;
  return 0.5 * to - 0.5 * from;
}

// The straight distance between two points with no overflow or underflow on
// the way (the same as distance wherever that is exact to rounding).
inline double distance_without_overflow(const point& a, const point& b) {
  const point d = a - b;
  if (is_finite(d) || !is_finite(a) || !is_finite(b)) return length_without_overflow(d);
  return 2.0 * length_without_overflow(0.5 * a - 0.5 * b);
}
