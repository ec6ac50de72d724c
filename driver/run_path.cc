#include "driver/run_path.h"

#include "driver/retimed_path.h"
#include "spline/interpolation.h"
#include "spline/key_timing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

failure too_few_frames_to_ease(int ease_frames) {
  return {message_kind::too_few_frames_to_ease, std::to_string(ease_frames)};
}

status check_camera_options(const run_settings& s, const control_point_list& control,
                            int num_positions) {
  const camera_options& c = s.camera;
  if (c.loop) {
    if (!control.closed) return failure{message_kind::loop_needs_closed_path};
    const int distinct = static_cast<int>(control.points.size()) - 2;
    if (distinct <= s.degree) return failure{message_kind::too_few_loop_points};
  }
  if (c.ease_frames > 0 && !c.keys) {
    const int steps = num_positions - 1;
    if (steps - 2 * c.ease_frames < 1) {
      return too_few_frames_to_ease(c.ease_frames);
    }
  }
  return std::nullopt;
}

// A failure naming a point file and one of its lines.
failure at_line(message_kind kind, const std::string& file, int line) {
  return {kind, file, std::to_string(line)};
}

// The points a path through its control points passes through, as indices
// of `control.points`: a loop's distinct points, a closed path's points without
// the one inserted to smooth it, or all of them.
std::vector<std::size_t> passed_points(const control_point_list& control, bool loop) {
  std::vector<std::size_t> passed;
  const std::size_t n = control.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const bool inserted = control.closed && i == n - 2;
    const bool closing = control.closed && i == n - 1;
    if (inserted || (loop && closing)) continue;
    passed.push_back(i);
  }
  return passed;
}

// With --through: enough points for the degree, and no neighbours that
// coincide (round the seam too, on a loop), the second of them named.
status check_through(const control_point_list& control, int degree, bool loop,
                     const std::string& file) {
  const std::vector<std::size_t> passed = passed_points(control, loop);
  if (static_cast<int>(passed.size()) <= degree) {
    return failure{message_kind::not_enough_control_points};
  }
  std::vector<point> points;
  for (std::size_t i : passed) points.push_back(control.points[i]);
  std::optional<std::size_t> k = first_coincident_neighbour(points, loop);
  if (!k) return std::nullopt;
  const std::size_t second = *k + 1 < passed.size() ? passed[*k + 1] : passed[*k];
  return at_line(message_kind::through_neighbours_coincide, file, control.line[second]);
}

// The line that keys which do not increase name at key k: its own, but for
// the first point keyed at frame 1, where it would be unkeyed: what does not
// come after it then is the last point (of line `last_line`), at the last position.
int out_of_order_line(const point_key& k, int last_line) {
  return k.point == 0 && k.frame == 1.0 ? last_line : k.line;
}

// One key of --keys: inside the frames, after `previous` (the frame of the
// key before it, which this advances) and off a loop's seam; `last_line` is
// the line of the last point (`closing`).
status check_key(const point_key& k, const run_settings& s, std::size_t closing, int last_line,
                 int num_positions, double& previous) {
  const std::string& file = s.point_file;
  if (!(k.frame >= 1.0 && k.frame <= s.num_frames)) {
    return at_line(message_kind::key_outside_frames, file, k.line);
  }
  // Unless keyed, the first point is at frame 1 and the last at the last
  // position: a key on another line comes after the one and before the other.
  if (k.point != 0) previous = std::max(previous, 1.0);
  const bool last_unkeyed = k.point != closing;
  if (!(k.frame > previous) || (last_unkeyed && !(k.frame < num_positions))) {
    return at_line(message_kind::keys_not_increasing, file, out_of_order_line(k, last_line));
  }
  previous = k.frame;
  const bool on_seam = (k.point == 0 && k.frame != 1.0) || k.point == closing;
  if (s.camera.loop && on_seam) return at_line(message_kind::key_on_loop_seam, file, k.line);
  return std::nullopt;
}

// The frames the ease ramps run between: the keys, with frame 1 and the last
// position where no key holds the first or last point (always the last on a loop).
std::vector<timing_key> eased_frames(const control_point_list& control, std::size_t closing,
                                     int num_positions, bool loop) {
  std::vector<timing_key> frames;
  if (control.keys.empty() || control.keys.front().point != 0) frames.push_back({1.0, 0.0});
  for (const point_key& k : control.keys) frames.push_back({k.frame, 0.0});
  if (control.keys.empty() || control.keys.back().point != closing || loop) {
    frames.push_back({static_cast<double>(num_positions), 0.0});
  }
  return frames;
}

// With --keys: every key inside the frames, increasing, off a loop's seam,
// and room for the ease ramps between them.
status check_keys(const run_settings& s, const control_point_list& control, int num_positions) {
  const std::size_t closing = control.points.size() - 1;
  double previous = 0.0;
  for (const point_key& k : control.keys) {
    status refused = check_key(k, s, closing, control.line[closing], num_positions, previous);
    if (refused) return refused;
  }
  if (s.camera.ease_frames == 0) return std::nullopt;
  if (!ease_fits(eased_frames(control, closing, num_positions, s.camera.loop),
                 s.camera.ease_frames)) {
    return too_few_frames_to_ease(s.camera.ease_frames);
  }
  return std::nullopt;
}

// The target path's control points, read and checked like the point file's;
// with --keys its lines are read for keys, which it may not have.
result<control_point_list> read_target_points(const std::string& file, bool keys) {
  point_count_refusals refusals{1, failure{message_kind::too_many_target_points, file},
                                failure{message_kind::no_target_points, file}};
  result<control_point_list> target = read_point_file(file, refusals, keys);
  if (target && !target->keys.empty()) {
    return at_line(message_kind::key_in_target, file, target->keys[0].line);
  }
  if (target && !target->settings.empty()) {
    return at_line(message_kind::setting_in_target, file, target->settings[0].line);
  }
  return target;
}

// The refusals of the camera options that need the control points read.
status check_control_points(const run_settings& s, const control_point_list& control,
                            int num_positions) {
  const camera_options& c = s.camera;
  if (status refused = check_camera_options(s, control, num_positions)) return refused;
  if (c.through) {
    if (status refused = check_through(control, s.degree, c.loop, s.point_file)) return refused;
  }
  if (c.keys) return check_keys(s, control, num_positions);
  return std::nullopt;
}

// A path made from the points of `file`: refused when it leaves the range
// of doubles, or when --through could reach none of its points.
status check_made_path(const camera_path& path, const std::string& file) {
  if (!path_in_range(path)) return number_out_of_range(file);
  if (path.position.empty()) return failure{message_kind::through_unreachable, file};
  return std::nullopt;
}

// The target path, read from its file and sampled like the camera's `request`,
// keeping step with `camera`.
result<camera_path> make_target_path(const run_settings& s, const path_request& request,
                                     const camera_path& camera, const spline_progress& progress) {
  const camera_options& c = s.camera;
  const result<control_point_list> target = read_target_points(c.target_file, c.keys);
  if (!target) return target.error();
  path_request target_request = request;
  // The run's degree, lowered to what the target's points allow.
  const std::size_t target_points =
      c.through ? passed_points(*target, false).size() : target->points.size();
  target_request.degree = std::min(s.degree, static_cast<int>(target_points) - 1);
  target_request.sampling.loop = false;
  target_request.measure = false;
  target_request.parameters = false;
  if (c.through) {
    if (status refused = check_through(*target, target_request.degree, false, c.target_file)) {
      return *refused;
    }
  }
  // The target keeps step with the camera: at the same fraction of its way.
  path_authoring target_authoring{c.through, {}, camera.travel};
  camera_path path = make_authored_path(target->points, target->closed, target_request,
                                        target_authoring, progress);
  if (status refused = check_made_path(path, c.target_file)) return *refused;
  return path;
}

}  // namespace

result<run_path> make_run_path(const run_settings& s, const control_point_list& control,
                               const frame_plan& plan, const spline_progress& progress) {
  const int num_positions = plan.num_positions;
  if (status refused = check_control_points(s, control, num_positions)) return *refused;
  const camera_options& c = s.camera;
  path_request request;
  request.degree = s.degree;
  request.num_positions = num_positions;
  request.sampling = {c.even, c.ease_frames, c.loop};
  request.measure = c.ahead > 0.0 || c.turn_limit > 0.0;
  // The turns come from the curve, and a loop's single frame looks along it
  // where the lap starts (with keys, not the curve's beginning).
  request.parameters = s.orientation.bank_degrees > 0.0 || (c.loop && plan.frames == 1);
  request.ahead = c.ahead;
  path_authoring authoring;
  authoring.through = c.through;
  for (const point_key& k : control.keys) authoring.keys.push_back({k.point, k.frame});
  run_path path{make_authored_path(control.points, control.closed, request, authoring, progress),
                {}};
  if (status refused = check_made_path(path.camera, s.point_file)) return *refused;
  if (c.turn_limit > 0.0) {
    if (status refused = limit_view_turns(path.camera, c.turn_limit)) return *refused;
  }
  if (c.target_file.empty()) return path;
  result<camera_path> target = make_target_path(s, request, path.camera, progress);
  if (!target) return target.error();
  path.target = std::move(*target);
  return path;
}
