#include "driver/run_path.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

status check_camera_options(const run_settings& s, const control_point_list& control,
                            int num_positions) {
  const camera_options& c = s.camera;
  if (c.loop) {
    if (!control.closed) return failure{message_kind::loop_needs_closed_path};
    const int distinct = static_cast<int>(control.points.size()) - 2;
    if (distinct <= s.degree) return failure{message_kind::too_few_loop_points};
  }
  if (c.ease_frames > 0) {
    const int steps = num_positions - 1;
    if (steps - 2 * c.ease_frames < 1) {
      return failure{message_kind::too_few_frames_to_ease, std::to_string(c.ease_frames)};
    }
  }
  return std::nullopt;
}

// The target path's control points, read and checked like the point file's.
result<control_point_list> read_target_points(const std::string& file) {
  point_count_refusals refusals{1, failure{message_kind::too_many_target_points, file},
                                failure{message_kind::no_target_points, file}};
  return read_point_file(file, refusals);
}

}  // namespace

result<run_path> make_run_path(const run_settings& s, const control_point_list& control,
                               const frame_plan& plan, const spline_progress& progress) {
  const int num_positions = plan.num_positions;
  if (status refused = check_camera_options(s, control, num_positions)) return *refused;
  const camera_options& c = s.camera;
  path_request request;
  request.degree = s.degree;
  request.num_positions = num_positions;
  request.sampling = {c.even, c.ease_frames, c.loop};
  request.measure = c.ahead > 0.0;
  request.parameters = s.orientation.bank_degrees > 0.0;  // the turns come from the curve
  request.ahead = c.ahead;
  run_path path{make_camera_path(control.points, control.closed, request, progress), {}};
  if (!path_in_range(path.camera)) return number_out_of_range(s.point_file);
  if (c.target_file.empty()) return path;

  result<control_point_list> target = read_target_points(c.target_file);
  if (!target) return target.error();
  path_request target_request = request;
  // The run's degree, lowered to what the target's points allow.
  target_request.degree = std::min(s.degree, static_cast<int>(target->points.size()) - 1);
  target_request.sampling.loop = false;
  target_request.measure = false;
  target_request.parameters = false;
  path.target = make_camera_path(target->points, target->closed, target_request, progress);
  if (!path_in_range(*path.target)) return number_out_of_range(c.target_file);
  return path;
}
