#include "spline/camera_path.h"

#include "spline/bspline.h"
#include "spline/interpolation.h"
#include "spline/key_timing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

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
  const measured_curve& m = path.measured;
  const point& derivative = at_end ? m.velocity.control.back() : m.velocity.control.front();
  point d = unit_or_zero(derivative);
  if (d != point{}) return at_end ? d : -d;
  const double whole = total_length(m);
  const double inside = parameter_at(m, at_end ? whole * (1.0 - end_chord) : whole * end_chord);
  const point here = on_curve(at_end ? m.curve.end : m.curve.begin);
  return unit_or_zero(here - on_curve(inside));
}

// `count` points, the i-th from `point_of(i, walker, within)`, evaluated on
// one walker along the measured curve, with `progress` told of each (and
// `within` of how far a span's extraction inside one has come).
template <typename evaluate>
std::vector<point> walk_positions(const camera_path& path, std::size_t count,
                                  const spline_progress& progress, const evaluate& point_of) {
  curve_walker walker(path.measured);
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

// The arc length at each of `parameters` on the measured curve, the last the
// whole exactly.
std::vector<double> lengths_at_parameters(const camera_path& path,
                                          const std::vector<double>& parameters, double whole) {
  arc_cursor cursor(path.measured);
  std::vector<double> lengths;
  lengths.reserve(parameters.size());
  for (double u : parameters) lengths.push_back(cursor.length_at(u));
  lengths.back() = whole;
  return lengths;
}

// The arc length of each of `r.num_positions` positions spaced evenly (eased
// when asked) along `whole`.
std::vector<double> even_distances(const path_request& r, double whole) {
  std::vector<double> distances = travel_fractions(r.num_positions, r.sampling.ease_frames);
  for (double& d : distances) d *= whole;
  return distances;
}

// The points at `parameters` on the measured curve's walker.
std::vector<point> walk_parameters(const camera_path& path, const std::vector<double>& parameters,
                                   const spline_progress& progress) {
  return walk_positions(path, parameters.size(), progress,
                        [&](std::size_t i, curve_walker& walker, const auto& within) {
                          return walker.at(parameters[i], within);
                        });
}

// With an ahead distance (and measured): the point that far along from
// every position, into `path.ahead`.
void add_ahead_points(camera_path& path, const path_request& r, const spline_progress& progress) {
  if (!r.measure || !(r.ahead > 0.0)) return;
  arc_cursor cursor(path.measured);
  path.ahead =
      walk_positions(path, path.distance.size(), progress,
                     [&](std::size_t i, curve_walker& walker, const auto& within) {
                       return point_along(path, path.distance[i] + r.ahead, cursor, walker, within);
                     });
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

// The default curve of a path: the periodic one of a loop's distinct points,
// else the clamped uniform one of every control point.
bspline_curve default_curve(const camera_path& path, const path_request& r) {
  return path.loop ? periodic_curve(path.control_points, std::max(r.degree, 0))
                   : clamped_curve(path.control_points, r.degree + 1);
}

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
  a.curve = default_curve(path, r);
  const double lap = a.curve.end - a.curve.begin;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A loop's points before its lap begins lie one lap on.
    const double g = greville_parameter(a.curve, i);
    a.parameter.push_back(
        path.loop && g < a.curve.begin ? g + lap : std::clamp(g, a.curve.begin, a.curve.end));
  }
  return a;
}

// The arc length of control point `i` from `start` along the way. Held
// inside [0, whole]: a length measured to a point near the end may round past
// the whole. The curve's own ends are 0 and the whole exactly (a length
// measured to the start may round off zero).
double key_length(const camera_path& path, const authored_curve& a, arc_cursor& cursor,
                  double start, double whole, std::size_t i) {
  if (!path.loop && a.parameter[i] == a.curve.begin) return 0.0;
  if (!path.loop && a.parameter[i] == a.curve.end) return whole;
  double s = cursor.length_at(a.parameter[i]) - start;
  if (path.loop && s < 0.0) s += whole;
  return std::clamp(s, 0.0, whole);
}

// Rounding must not let a distance step back: keys are taken as ordered.
void hold_increasing(std::vector<timing_key>& keys) {
  for (std::size_t k = 1; k < keys.size(); ++k) {
    keys[k].distance = std::max(keys[k].distance, keys[k - 1].distance);
  }
}

// The keys' frames and lengths along the way, the first point at frame 1 and
// the last (a loop: its return to the first) at the last position unless
// keyed; the keyed points (indices of `path.control_points`) into
// `path.keyed_points`.
std::vector<timing_key> timing_keys(camera_path& path, const authored_curve& a,
                                    const path_request& r, const path_authoring& w,
                                    std::size_t key_shift_from, arc_cursor& cursor, double start,
                                    double whole) {
  std::vector<timing_key> keys;
  for (const path_key& k : w.keys) {
    const std::size_t i = k.point >= key_shift_from ? k.point - 1 : k.point;
    keys.push_back({k.frame, key_length(path, a, cursor, start, whole, i)});
    path.keyed_points.push_back(i);
  }
  const std::size_t last = path.control_points.size() - 1;
  const bool first_keyed = !path.keyed_points.empty() && path.keyed_points.front() == 0;
  const bool last_keyed =
      !path.loop && !path.keyed_points.empty() && path.keyed_points.back() == last;
  if (!first_keyed) keys.insert(keys.begin(), {1.0, 0.0});
  if (!last_keyed) keys.push_back({static_cast<double>(r.num_positions), whole});
  hold_increasing(keys);
  return keys;
}

// The arc length of each position from the curve's start, by the keys' timing
// or the given travel fractions; `start` is where the way begins (a loop's
// first point).
std::vector<double> authored_distances(camera_path& path, const authored_curve& a,
                                       const path_request& r, const path_authoring& w,
                                       std::size_t key_shift_from) {
  const double whole = total_length(path.measured);
  arc_cursor cursor(path.measured);
  const double start = path.loop ? cursor.length_at(a.parameter.front()) : 0.0;
  std::vector<double> way;  // distance from `start`, 0 to whole
  if (!w.travel.empty()) {
    for (double f : w.travel) way.push_back(f * whole);
  } else {
    way = distances_by_frame(timing_keys(path, a, r, w, key_shift_from, cursor, start, whole),
                             r.num_positions, r.sampling.ease_frames, path.loop);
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

// A path with its flags and control points set, and how keys name them.
struct path_points {
  camera_path path;
  // Keys name the points as given: from this index on, one less (a closed
  // path through its points leaves out the point inserted before the last).
  std::size_t key_shift_from = 0;
};

// The points a path's curve is made from: a loop's distinct points; a closed
// path through its points without the point inserted to smooth it (the curve
// runs through the file's points and back to the first); otherwise all of
// them.
path_points points_of_path(std::span<const point> control, bool closed, const path_request& r,
                           bool through) {
  path_points p;
  p.path.closed = closed;
  p.path.loop = r.sampling.loop && closed && control.size() >= 2;
  p.key_shift_from = control.size();
  if (p.path.loop) {
    std::span<const point> distinct = control.first(control.size() - 2);
    p.path.control_points.assign(distinct.begin(), distinct.end());
  } else if (through && closed) {
    p.path.control_points.assign(control.begin(), control.end() - 2);
    p.path.control_points.push_back(control.back());
    p.key_shift_from = control.size() - 2;
  } else {
    p.path.control_points.assign(control.begin(), control.end());
  }
  return p;
}

// Whether an authored path needs its curve measured: for timing, even
// spacing, lookups along it, its derivatives or a loop.
bool authored_needs_length(const camera_path& path, const path_request& r, bool timed) {
  return timed || r.sampling.even || r.measure || r.parameters || path.loop;
}

// The parameters of positions at the distances in `path.distance`.
std::vector<double> parameters_at_distances(const camera_path& path) {
  std::vector<double> parameters;
  arc_cursor cursor(path.measured);
  for (double d : path.distance) parameters.push_back(cursor.parameter_at(d));
  return parameters;
}

// Evenly spaced parameters on the authored curve, with (when measured) their
// arc lengths into `path.distance`, the last the whole exactly.
std::vector<double> parameters_by_parameter(camera_path& path, const authored_curve& a,
                                            const path_request& r, bool measured, double whole) {
  std::vector<double> parameters =
      evenly_spaced_parameters(a.curve.begin, a.curve.end, r.num_positions);
  if (measured) path.distance = lengths_at_parameters(path, parameters, whole);
  return parameters;
}

// Each position's parameter on the authored curve: by the timing (keys or
// travel), by even spacing or evenly by parameter; the distances, when
// measured, into `path.distance`.
std::vector<double> authored_parameters(camera_path& path, const authored_curve& a,
                                        const path_request& r, const path_authoring& w,
                                        std::size_t key_shift_from, bool timed, bool measured,
                                        double whole) {
  std::vector<double> parameters;
  if (timed && whole >= min_measurable_length) {
    path.distance = authored_distances(path, a, r, w, key_shift_from);
  } else if (r.sampling.even && whole >= min_measurable_length && r.num_positions > 1) {
    path.distance = even_distances(r, whole);
  } else {
    parameters = parameters_by_parameter(path, a, r, measured, whole);
  }
  if (parameters.empty()) parameters = parameters_at_distances(path);
  return parameters;
}

// The points at `parameters` on the authored curve (on the measured curve's
// walker when measured).
std::vector<point> authored_positions(const camera_path& path, const authored_curve& a,
                                      const std::vector<double>& parameters, bool measured,
                                      const spline_progress& progress) {
  if (measured) return walk_parameters(path, parameters, progress);
  std::vector<point> positions;
  for (double u : parameters) positions.push_back(curve_point(a.curve, u));
  return positions;
}

// Position i is at the start (fraction 0) or the end (1) of the way when
// its parameter, its distance or its fraction of the way says so exactly.
bool at_way(const camera_path& path, const authored_curve& a, const std::vector<double>& parameters,
            double whole, std::size_t i, double fraction) {
  return parameters[i] == (fraction == 0.0 ? a.curve.begin : a.curve.end) ||
         (!path.travel.empty() && path.travel[i] == fraction) ||
         (path.travel.empty() && !path.distance.empty() && path.distance[i] == fraction * whole);
}

// The ends of the curve are control points exactly (a loop through its
// points starts at the first, and its last position is its first).
void pin_ends(camera_path& path, const authored_curve& a, const std::vector<double>& parameters,
              double whole, bool through) {
  const bool starts_at_first = through || !path.loop;
  if (starts_at_first && at_way(path, a, parameters, whole, 0, 0.0)) {
    path.position.front() = path.control_points.front();
  }
  if (path.loop) {
    path.position.back() = path.position.front();
  } else if (at_way(path, a, parameters, whole, path.position.size() - 1, 1.0)) {
    path.position.back() = path.control_points.back();
  }
}

// Where each key puts the camera, into `path.key_positions`: through, the
// keyed point itself, which a key on a whole frame makes that frame's
// position exactly; otherwise the point's place on the curve.
void place_keys(camera_path& path, const authored_curve& a, const path_request& r,
                const path_authoring& w, bool through) {
  for (std::size_t k = 0; k < path.keyed_points.size(); ++k) {
    const std::size_t i = path.keyed_points[k];
    const point on_path = through ? path.control_points[i] : curve_point(a.curve, a.parameter[i]);
    path.key_positions.push_back(on_path);
    const double frame = w.keys[k].frame;
    if (through && frame == std::floor(frame) && frame >= 1.0 && frame <= r.num_positions) {
      path.position[static_cast<std::size_t>(frame) - 1] = on_path;
    }
  }
}

// The path with --through or keys or given travel fractions.
camera_path authored_path(std::span<const point> control, bool closed, const path_request& r,
                          const path_authoring& w, bool through, const spline_progress& progress) {
  path_points points = points_of_path(control, closed, r, through);
  camera_path& path = points.path;
  authored_curve a = curve_of(path, r, through);
  if (!a.made) return std::move(path);
  const bool timed = !w.keys.empty() || !w.travel.empty();
  const bool measured = authored_needs_length(path, r, timed);
  if (measured) path.measured = measure_curve(a.curve, progress);
  const double whole = measured ? total_length(path.measured) : 0.0;
  // A length beyond the largest double places nothing (path_in_range says so).
  if (!std::isfinite(whole)) return std::move(path);
  const std::vector<double> parameters =
      authored_parameters(path, a, r, w, points.key_shift_from, timed, measured, whole);
  path.position = authored_positions(path, a, parameters, measured, progress);
  if (r.parameters) path.parameter = parameters;
  pin_ends(path, a, parameters, whole, through);
  place_keys(path, a, r, w, through);
  add_ahead_points(path, r, progress);
  return std::move(path);
}

}  // namespace

camera_path make_authored_path(std::span<const point> control, bool closed,
                               const path_request& request, const path_authoring& authoring,
                               const spline_progress& progress) {
  const bool through = authoring.through && request.degree >= 1 && control.size() >= 2;
  if (!through && authoring.keys.empty() && authoring.travel.empty()) {
    return make_camera_path(control, closed, request, progress);
  }
  return authored_path(control, closed, request, authoring, through, progress);
}

namespace {

// Even sampling: each position's length (eased when asked), its parameter and
// its point in one pass; the ends the first and last control point exactly
// (a loop's last position its first).
void sample_by_length(camera_path& path, std::span<const point> control, const path_request& r,
                      double whole, const spline_progress& progress) {
  path.distance = even_distances(r, whole);
  arc_cursor cursor(path.measured);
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
}

// Sampling by parameter on the measured curve: evenly spaced parameters, their
// lengths when asked for (the last the whole exactly); a loop's points on
// the walker, its last position its first, otherwise exactly the default
// positions.
void sample_by_parameter(camera_path& path, std::span<const point> control, const path_request& r,
                         double whole, const spline_progress& progress) {
  const bspline_curve& c = path.measured.curve;
  const std::vector<double> parameters = evenly_spaced_parameters(c.begin, c.end, r.num_positions);
  if (r.measure) path.distance = lengths_at_parameters(path, parameters, whole);
  if (r.parameters) path.parameter = parameters;
  if (path.loop) {
    path.position = walk_parameters(path, parameters, progress);
    path.position.back() = path.position.front();
  } else {
    path.position = positions_by_parameter(control, r, progress);
  }
}

}  // namespace

camera_path make_camera_path(std::span<const point> control, bool closed, const path_request& r,
                             const spline_progress& progress) {
  camera_path path = points_of_path(control, closed, r, false).path;
  if (!path.loop && !r.sampling.even && !r.measure && !r.parameters) {
    path.position = positions_by_parameter(control, r, progress);
    return path;
  }
  path.measured = measure_curve(default_curve(path, r), progress);
  const double whole = total_length(path.measured);
  // A length beyond the largest double places nothing (path_in_range says so).
  if (!std::isfinite(whole)) return path;
  // A curve of no length (or a single position) is sampled by parameter.
  if (r.sampling.even && whole >= min_measurable_length && r.num_positions > 1) {
    sample_by_length(path, control, r, whole, progress);
  } else {
    sample_by_parameter(path, control, r, whole, progress);
  }
  add_ahead_points(path, r, progress);
  return path;
}

point point_along(const camera_path& path, double s, arc_cursor& cursor, curve_walker& walker,
                  const std::function<void(double)>& within) {
  const auto on_curve = [&](double u) { return walker.at(u, within); };
  const measured_curve& m = path.measured;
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

bool path_in_range(const camera_path& path) {
  const auto finite = [](const std::vector<point>& points) {
    return std::all_of(points.begin(), points.end(), [](const point& p) { return is_finite(p); });
  };
  const bool measured = !path.measured.pieces.empty();
  return finite(path.position) && finite(path.ahead) &&
         (!measured || std::isfinite(total_length(path.measured)));
}
