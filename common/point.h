#pragma once

#include <algorithm>
#include <cmath>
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
