#include "spline/camera_path.h"

#include "spline/bspline.h"
#include "spline/interpolation.h"
#include "spline/key_timing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

point offset(const point& p, const point& direction, double distance) {
  return {p.x + direction.x * distance, p.y + direction.y * distance, p.z + direction.z * distance};
}

point unit_or_zero(const point& v) {
  const double size = length(v);
  if (!(size > 0.0) || !std::isfinite(size)) return {};
  return {v.x / size, v.y / size, v.z / size};
}

point difference(const point& a, const point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The direction in which the curve leaves `u`: the derivative, or where it
// vanishes the chord to a point just inside the curve.
point direction_at(const camera_path& path, double u, bool at_end) {
  point d = unit_or_zero(curve_point(path.curve.speed, u));
  if (d != point{}) return at_end ? d : point{-d.x, -d.y, -d.z};
  const double whole = total_length(path.curve);
  const double inside = parameter_at(path.curve, at_end ? whole * (1.0 - 1e-9) : whole * 1e-9);
  const point here = curve_point(path.curve.curve, u);
  return unit_or_zero(difference(here, curve_point(path.curve.curve, inside)));
}

std::vector<point> points_at(const bspline_curve& c, const std::vector<double>& parameters) {
  std::vector<point> out;
  out.reserve(parameters.size());
  for (double u : parameters) out.push_back(curve_point(c, u));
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
    if (t < n) return eased_ramp(t, n);
    const double cruise_end = steps - n;
    if (t <= cruise_end) return 0.5 * n + (t - n);
    return (steps - n) - eased_ramp(steps - t, n);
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

namespace {

// The curve of an authored path and where on it each control point of
// `path.control_points` lies.
struct authored_curve {
  bspline_curve curve;
  std::vector<double> parameter;  // of each control point
  bool made = true;
};

// The interpolating curve through the path's points, or the default curve
// (clamped uniform or periodic) with its Greville parameters.
authored_curve curve_of(const camera_path& path, const path_request& r, bool through) {
  authored_curve a;
  const std::vector<point>& points = path.control_points;
  if (through) {
    std::optional<interpolating_curve> c = path.loop ? periodic_interpolation(points, r.degree)
                                                     : clamped_interpolation(points, r.degree);
    if (!c) {
      a.made = false;
      return a;
    }
    a.curve = std::move(c->curve);
    a.parameter = std::move(c->parameter);
    if (path.closed && !path.loop) a.parameter.back() = a.curve.end;
    return a;
  }
  a.curve = path.loop ? periodic_curve(points, std::max(r.degree, 0))
                      : clamped_curve(points, r.degree + 1);
  const double lap = a.curve.end - a.curve.begin;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double u = std::clamp(greville_parameter(a.curve, i), a.curve.begin, a.curve.end);
    if (path.loop && greville_parameter(a.curve, i) < a.curve.begin) {
      u = greville_parameter(a.curve, i) + lap;
    }
    a.parameter.push_back(u);
  }
  return a;
}

// The arc length of each position from the curve's start, by the keys' timing
// or the given travel fractions; `start` is where the way begins (a loop's
// first point).
std::vector<double> authored_distances(camera_path& path, const authored_curve& a,
                                       const path_request& r, const path_authoring& w,
                                       std::size_t key_shift_from) {
  const double whole = total_length(path.curve);
  const double start = path.loop ? length_at(path.curve, a.parameter.front()) : 0.0;
  std::vector<double> way;  // distance from `start`, 0 to whole
  if (!w.travel.empty()) {
    for (double f : w.travel) way.push_back(f * whole);
  } else {
    std::vector<timing_key> keys;
    // Held inside [0, whole]: a length measured to a point near the end may
    // round past the whole.
    const auto along = [&](std::size_t i) {
      double s = length_at(path.curve, a.parameter[i]) - start;
      if (path.loop && s < 0.0) s += whole;
      return std::clamp(s, 0.0, whole);
    };
    for (const path_key& k : w.keys) {
      const std::size_t i = k.point >= key_shift_from ? k.point - 1 : k.point;
      keys.push_back({k.frame, along(i)});
      path.keyed_points.push_back(i);
    }
    const std::size_t last = path.control_points.size() - 1;
    const bool first_keyed = !path.keyed_points.empty() && path.keyed_points.front() == 0;
    const bool last_keyed =
        !path.loop && !path.keyed_points.empty() && path.keyed_points.back() == last;
    if (!first_keyed) keys.insert(keys.begin(), {1.0, 0.0});
    if (!last_keyed) keys.push_back({static_cast<double>(r.num_positions), whole});
    // Rounding must not let a distance step back: keys are taken as ordered.
    for (std::size_t k = 1; k < keys.size(); ++k) {
      keys[k].distance = std::max(keys[k].distance, keys[k - 1].distance);
    }
    way = distances_by_frame(keys, r.num_positions, r.sampling.ease_frames, path.loop);
  }
  std::vector<double> s;
  for (double done : way) {
    path.travel.push_back(whole > 0.0 ? done / whole : 0.0);
    double at = start + done;
    if (path.loop && at > whole) at -= whole;
    s.push_back(at);
  }
  return s;
}

// The path with --through or keys or given travel fractions.
camera_path authored_path(std::span<const point> control, bool closed, const path_request& r,
                          const path_authoring& w, bool through) {
  camera_path path;
  path.closed = closed;
  path.loop = r.sampling.loop && closed && control.size() >= 2;
  // A closed path through its points leaves out the point inserted to smooth
  // it: the curve runs through the file's points and back to the first.
  std::size_t key_shift_from = control.size();
  if (path.loop) {
    std::span<const point> distinct = control.first(control.size() - 2);
    path.control_points.assign(distinct.begin(), distinct.end());
  } else if (through && closed) {
    path.control_points.assign(control.begin(), control.end() - 2);
    path.control_points.push_back(control.back());
    key_shift_from = control.size() - 2;
  } else {
    path.control_points.assign(control.begin(), control.end());
  }
  authored_curve a = curve_of(path, r, through);
  if (!a.made) return path;
  const bool timed = !w.keys.empty() || !w.travel.empty();
  const bool measured = timed || r.sampling.even || r.measure || r.parameters || path.loop;
  if (measured) path.curve = measure_curve(a.curve);
  const double whole = measured ? total_length(path.curve) : 0.0;

  std::vector<double> parameters;
  if (timed && whole > 0.0) {
    path.distance = authored_distances(path, a, r, w, key_shift_from);
    for (double s : path.distance) parameters.push_back(parameter_at(path.curve, s));
  } else if (r.sampling.even && whole > 0.0 && r.num_positions > 1) {
    for (double f : travel_fractions(r.num_positions, r.sampling.ease_frames)) {
      path.distance.push_back(f * whole);
      parameters.push_back(parameter_at(path.curve, path.distance.back()));
    }
  } else {
    parameters = evenly_spaced_parameters(a.curve.begin, a.curve.end, r.num_positions);
    if (measured) {
      for (double u : parameters) path.distance.push_back(length_at(path.curve, u));
      path.distance.back() = whole;
    }
  }
  path.position = points_at(a.curve, parameters);
  if (r.parameters) path.parameter = parameters;
  // The ends of the curve are control points exactly (a loop through its
  // points starts at the first).
  const bool starts_at_first = through || !path.loop;
  if (starts_at_first && parameters.front() == a.curve.begin) {
    path.position.front() = path.control_points.front();
  }
  if (path.loop) {
    path.position.back() = path.position.front();
  } else if (parameters.back() == a.curve.end) {
    path.position.back() = path.control_points.back();
  }
  for (std::size_t k = 0; k < path.keyed_points.size(); ++k) {
    const std::size_t i = path.keyed_points[k];
    const point on_path = through ? path.control_points[i] : curve_point(a.curve, a.parameter[i]);
    path.key_positions.push_back(on_path);
    // A key on a whole frame puts the camera there exactly.
    const double frame = w.keys[k].frame;
    if (through && frame == std::floor(frame) && frame >= 1.0 && frame <= r.num_positions) {
      path.position[static_cast<std::size_t>(frame) - 1] = on_path;
    }
  }
  return path;
}

}  // namespace

camera_path make_authored_path(std::span<const point> control, bool closed,
                               const path_request& request, const path_authoring& authoring) {
  const bool through = authoring.through && request.degree >= 1 && control.size() >= 2;
  if (!through && authoring.keys.empty() && authoring.travel.empty()) {
    return make_camera_path(control, closed, request);
  }
  return authored_path(control, closed, request, authoring, through);
}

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
                                       : clamped_curve(control, r.degree + 1));
  const bspline_curve& c = path.curve.curve;
  const double whole = total_length(path.curve);
  // A curve of no length (or a single position) is sampled by parameter.
  const bool by_length = r.sampling.even && whole > 0.0 && r.num_positions > 1;
  std::vector<double> parameters;
  if (by_length) {
    std::vector<double> f = travel_fractions(r.num_positions, r.sampling.ease_frames);
    path.distance.resize(f.size());
    parameters.resize(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) {
      path.distance[i] = f[i] * whole;
      parameters[i] = parameter_at(path.curve, path.distance[i]);
    }
  } else {
    parameters = evenly_spaced_parameters(c.begin, c.end, r.num_positions);
    if (r.measure) {
      for (double u : parameters) path.distance.push_back(length_at(path.curve, u));
      path.distance.back() = whole;
    }
  }
  if (r.parameters) path.parameter = parameters;
  if (path.loop) {
    path.position = points_at(c, parameters);
    path.position.back() = path.position.front();
  } else if (by_length) {
    path.position = points_at(c, parameters);
    path.position.front() = control.front();
    path.position.back() = control.back();
  } else {
    // Exactly the default positions.
    path.position = positions_by_parameter(control, r, progress);
  }
  return path;
}

point point_along(const camera_path& path, double s) {
  const measured_curve& m = path.curve;
  const double whole = total_length(m);
  if (path.closed && whole > 0.0) {
    s = std::fmod(s, whole);
    if (s < 0.0) s += whole;
  } else if (s > whole) {
    const point end = path.position.back();
    return offset(end, direction_at(path, m.curve.end, true), s - whole);
  } else if (s < 0.0) {
    const point start = path.position.front();
    return offset(start, direction_at(path, m.curve.begin, false), -s);
  }
  return curve_point(m.curve, parameter_at(m, s));
}
