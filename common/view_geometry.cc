/*
 * Measures angles between views and turns up vectors with them. Angles come from atan2 of a
 * sine-like and a cosine-like product, so a common scale of the two cancels out. The arc search
 * builds on the single-view angle, taking the ends first and then the arc's interior.
 */
#include "common/view_geometry.h"

#include <algorithm>
#include <cmath>

double degrees_between(const point& a, const point& b) {
  return degrees(std::atan2(length(cross(a, b)), dot(a, b)));
}

double signed_angle(const point& a, const point& b, const point& axis) {
  return std::atan2(dot(axis, cross(a, b)), dot(a, b));
}

point carry_over(const point& v, const point& from, const point& to) {
  const double c = dot(from, to);
  point turned = v;
  if (1.0 + c > opposite_views) {
    // Rodrigues' rotation with axis sin(angle) * n = from x to and cos(angle) = c.
    const point k = cross(from, to);
    // The usual factor (1 - c) / sin^2 equals 1 / (1 + c), which stays finite when the views
    // coincide; only opposite views, excluded above, would break it.
    turned = c * v + cross(k, v) + (dot(k, v) / (1.0 + c)) * k;
  }
  return unit(perpendicular_part(turned, to));
}

double degrees_from_vertical(const point& view, const point& up) {
  if (view == point{}) return 0.0;
  const point scaled = scaled_down(view);
  const double along = std::abs(dot(scaled, up));
  const double across = length(cross(scaled, up));
  return degrees(std::atan2(across, along));
}

double degrees_from_vertical_between(const point& from, const point& to, const point& up) {
  const double ends = std::min(degrees_from_vertical(from, up), degrees_from_vertical(to, up));
  const point normal = cross(from, to);
  // The point of the arc's great circle nearest the up axis, and its opposite.
  const point nearest = perpendicular_part(up, unit(normal));
  // Parallel views have a zero normal, whose unit is not finite; when up is itself the normal,
  // nearest vanishes. Either way the ends decide.
  if (!is_finite(nearest) || nearest == point{}) return ends;
  for (const point& q : {nearest, -nearest}) {
    // q lies on the arc when turning from `from` to q and from q to `to` both go the way of the
    // normal.
    if (dot(cross(from, q), normal) >= 0.0 && dot(cross(q, to), normal) >= 0.0) {
      return std::min(ends, degrees_from_vertical(q, up));
    }
  }
  return ends;
}
