#include "script/run_cameras.h"

#include "common/limits.h"
#include "script/frame_name.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

// True when every control point lies within POV-Ray's least distance of
// `camera`: the path, inside their hull, has no point far enough to look at.
bool path_within_reach(std::span<const point> control_points, const point& camera) {
  return std::all_of(control_points.begin(), control_points.end(),
                     [&camera](const point& p) { return too_close(p, camera); });
}

// Each frame looking at `look_at(i)` (i from 0), checked for distance and
// finiteness; `point_file` is named when a look point is not finite. A look
// point `along_path` that meets its camera on a path within reach of it is a
// path without length, as the default rules report it.
template <typename look_point>
status cameras_looking_at(const frame_job& job, const std::string& point_file, look_point look_at,
                          bool along_path, std::vector<frame_camera>& cameras) {
  const std::size_t frames = frames_of(job);
  cameras.clear();
  cameras.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const point& location = job.position[i];
    const point look = look_at(i);
    if (!is_finite(look)) return number_out_of_range(point_file);
    if (too_close(location, look)) {
      if (along_path && path_within_reach(job.control_points, location)) {
        return failure{message_kind::camera_path_has_no_length};
      }
      return camera_meets_look_at(static_cast<int>(i) + 1);
    }
    cameras.push_back({location, look});
  }
  return std::nullopt;
}

}  // namespace

failure camera_meets_look_at(int frame) {
  return {message_kind::camera_meets_look_at, std::to_string(frame)};
}

status cameras_of_run(const frame_job& job, const run_path& path, const look_rule& rule,
                      std::vector<frame_camera>& cameras) {
  if (job.static_look_at.empty() && path.target) {
    const std::vector<point>& target = path.target->position;
    return cameras_looking_at(
        job, rule.target_file, [&](std::size_t i) { return target[i]; }, false, cameras);
  }
  if (job.static_look_at.empty() && rule.ahead > 0.0) {
    const camera_path& camera = path.camera;
    return cameras_looking_at(
        job, job.point_file,
        [&](std::size_t i) { return point_along(camera, camera.distance[i] + rule.ahead); }, true,
        cameras);
  }
  return compute_frame_cameras(job, cameras);
}
