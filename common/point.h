#pragma once

#include <cmath>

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
