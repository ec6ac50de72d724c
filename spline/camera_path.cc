#include "spline/camera_path.h"

#include "spline/bspline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace {

// Where the chord that stands in for a vanishing end derivative starts: this
// fraction of the length inside the end, far below any look distance and far
// above the rounding of the positions.
constexpr double end_chord = 1e-9;

point unit_or_zero(const point& v) {
  const double size = length(v);
  if (!(size > 0.0) || !std::isfinite(size)) return {};
  return {v.x / size, v.y / size, v.z / size};
}

// The direction in which the clamped curve leaves its end (or, backwards, its
// start): the derivative there, its last (first) control point, or where that
// vanishes or is out of range the chord to a point just inside the curve,
// evaluated by `on_curve(u)`.
template <typename evaluate>
point direction_at_end(const camera_path& path, bool at_end, const evaluate& on_curve) {
  const measured_curve& m = path.curve;
  const point& derivative = at_end ? m.speed.control.back() : m.speed.control.front();
  point d = unit_or_zero(derivative);
  if (d != point{}) return at_end ? d : -d;
  const double whole = total_length(m);
  const double inside = parameter_at(m, at_end ? whole * (1.0 - end_chord) : whole * end_chord);
  const point here = on_curve(at_end ? m.curve.end : m.curve.begin);
  return unit_or_zero(here - on_curve(inside));
}

// The point at arc length `s` along the measured path (as point_along says),
// its parameter found by `cursor`, the points on the curve from `on_curve(u)`.
template <typename evaluate>
point along(const camera_path& path, double s, arc_cursor& cursor, const evaluate& on_curve) {
  const measured_curve& m = path.curve;
  const double whole = total_length(m);
  if (path.closed && whole > 0.0) {
    s = std::fmod(s, whole);
    if (s < 0.0) s += whole;
  } else if (s > whole) {
    const point end = path.position.back();
    return end + (s - whole) * direction_at_end(path, true, on_curve);
  } else if (s < 0.0) {
    const point start = path.position.front();
    return start + -s * direction_at_end(path, false, on_curve);
  }
  return on_curve(cursor.parameter_at(s));
}

// `count` points, the i-th from `point_of(i, walker, within)`, evaluated on
// one walker along the measured curve, with `progress` told of each (and
// `within` of how far a span's extraction inside one has come).
template <typename evaluate>
std::vector<point> walk_positions(const camera_path& path, std::size_t count,
                                  const spline_progress& progress, const evaluate& point_of) {
  curve_walker walker(path.curve);
  int current = 0;
  std::function<void(double)> within;
  if (progress) within = [&](double f) { progress(current, f); };
  std::vector<point> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    current = static_cast<int>(i);
    if (progress) progress(current, 0.0);
    out.push_back(point_of(i, walker, within));
  }
  return out;
}

}  // namespace

std::vector<double> travel_fractions(int num_positions, int ease_frames) {
  std::vector<double> f(static_cast<std::size_t>(num_positions), 0.0);
  const int steps = num_positions - 1;
  if (steps < 1) return f;
  const double n = ease_frames;
  // Distance travelled after t steps at cruising speed 1; each ramp covers n/2.
  const auto travelled = [&](double t) {
    if (t < n) {
      const double x = t / n;
      return n * (x * x * x - 0.5 * x * x * x * x);
    }
    const double cruise_end = steps - n;
    if (t <= cruise_end) return 0.5 * n + (t - n);
    const double x = (steps - t) / n;
    return (steps - n) - n * (x * x * x - 0.5 * x * x * x * x);
  };
  const double whole = steps - n;
  for (int i = 1; i < steps; ++i) f[static_cast<std::size_t>(i)] = travelled(i) / whole;
  f[static_cast<std::size_t>(steps)] = 1.0;
  return f;
}

namespace {

// The positions at evenly spaced parameters, exactly as bspline gives them.
std::vector<point> positions_by_parameter(std::span<const point> control, const path_request& r,
                                          const spline_progress& progress) {
  const int n = static_cast<int>(control.size()) - 1;
  return bspline(n, r.degree + 1, control, r.num_positions, progress);
}

}  // namespace

camera_path make_camera_path(std::span<const point> control, bool closed, const path_request& r,
                             const spline_progress& progress) {
  camera_path path;
  path.closed = closed;
  path.loop = r.sampling.loop && closed && control.size() >= 2;
  if (path.loop) {
    std::span<const point> distinct = control.first(control.size() - 2);
    path.control_points.assign(distinct.begin(), distinct.end());
  } else {
    path.control_points.assign(control.begin(), control.end());
  }
  if (!path.loop && !r.sampling.even && !r.measure && !r.parameters) {
    path.position = positions_by_parameter(control, r, progress);
    return path;
  }

  path.curve = measure_curve(path.loop ? periodic_curve(path.control_points, std::max(r.degree, 0))
                                       : clamped_curve(control, r.degree + 1),
                             progress);
  const bspline_curve& c = path.curve.curve;
  const double whole = total_length(path.curve);
  // A length beyond the largest double places nothing (path_in_range says so).
  if (!std::isfinite(whole)) return path;
  // A curve of no length (or a single position) is sampled by parameter.
  const bool by_length = r.sampling.even && whole > 0.0 && r.num_positions > 1;
  if (by_length) {
    // Each position's length, its parameter and its point in one pass.
    path.distance = travel_fractions(r.num_positions, r.sampling.ease_frames);
    for (double& d : path.distance) d *= whole;
    arc_cursor cursor(path.curve);
    if (r.parameters) path.parameter.reserve(path.distance.size());
    path.position = walk_positions(path, path.distance.size(), progress,
                                   [&](std::size_t i, curve_walker& walker, const auto& within) {
                                     const double u = cursor.parameter_at(path.distance[i]);
                                     if (r.parameters) path.parameter.push_back(u);
                                     return walker.at(u, within);
                                   });
    if (path.loop) {
      path.position.back() = path.position.front();
    } else {
      path.position.front() = control.front();
      path.position.back() = control.back();
    }
  } else {
    const std::vector<double> parameters =
        evenly_spaced_parameters(c.begin, c.end, r.num_positions);
    if (r.measure) {
      arc_cursor cursor(path.curve);
      path.distance.reserve(parameters.size());
      for (double u : parameters) path.distance.push_back(cursor.length_at(u));
      path.distance.back() = whole;
    }
    if (r.parameters) path.parameter = parameters;
    if (path.loop) {
      path.position = walk_positions(path, parameters.size(), progress,
                                     [&](std::size_t i, curve_walker& walker, const auto& within) {
                                       return walker.at(parameters[i], within);
                                     });
      path.position.back() = path.position.front();
    } else {
      // Exactly the default positions.
      path.position = positions_by_parameter(control, r, progress);
    }
  }
  if (r.measure && r.ahead > 0.0) {
    arc_cursor cursor(path.curve);
    path.ahead = walk_positions(path, path.distance.size(), progress,
                                [&](std::size_t i, curve_walker& walker, const auto& within) {
                                  return along(path, path.distance[i] + r.ahead, cursor,
                                               [&](double u) { return walker.at(u, within); });
                                });
  }
  return path;
}

point point_along(const camera_path& path, double s) {
  arc_cursor cursor(path.curve);
  return along(path, s, cursor, [&](double u) { return curve_point(path.curve.curve, u); });
}

bool path_in_range(const camera_path& path) {
  const auto finite = [](const std::vector<point>& points) {
    return std::all_of(points.begin(), points.end(), [](const point& p) { return is_finite(p); });
  };
  const bool measured = !path.curve.pieces.empty();
  return finite(path.position) && finite(path.ahead) &&
         (!measured || std::isfinite(total_length(path.curve)));
}
