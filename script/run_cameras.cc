/*
 * Decides where each frame's camera looks and fills the camera list. A fixed look_at text rules
 * out both computed cases, and a target path goes before a look-ahead distance. Those two share
 * one loop that takes the look point as a function of the frame index.
 */
#include "script/run_cameras.h"

#include "common/limits.h"
#include "script/frame_name.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

// Each frame looking at `look_at(i)` (i from 0), checked for distance and
// finiteness; `point_file` is named when a look point is not finite.
template <typename look_point>
status cameras_looking_at(const frame_job& job, const std::string& point_file, look_point look_at,
                          std::vector<frame_camera>& cameras) {
  const std::size_t frames = frames_of(job);
  cameras.clear();
  cameras.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const point& location = job.position[i];
    const point look = look_at(i);
    // Tested first, so that the distance test gets only finite look points.
    if (!is_finite(look)) return number_out_of_range(point_file);
    // The index counts from 0, the message from 1. Cameras already added stay in the list.
    if (too_close(location, look)) return camera_meets_look_at(static_cast<int>(i) + 1);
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
    // Read by frame index without a bounds check, so the target needs at least one position per
    // frame.
    const std::vector<point>& target = path.target->position;
    return cameras_looking_at(
        job, rule.target_file, [&](std::size_t i) { return target[i]; }, cameras);
  }
  if (job.static_look_at.empty() && rule.ahead > 0.0) {
    const camera_path& camera = path.camera;
    return cameras_looking_at(
        job, job.point_file, [&](std::size_t i) { return camera.ahead[i]; }, cameras);
  }
  return compute_frame_cameras(job, cameras);
}
