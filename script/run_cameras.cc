#include "script/run_cameras.h"

#include "common/limits.h"
#include "script/frame_name.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

std::size_t frames_of(const frame_job& job) {
  const int frames = frame_count(static_cast<int>(job.position.size()), job.closed);
  return frames > 0 ? static_cast<std::size_t>(frames) : 0;
}

// Each frame looking at `look_at(i)` (i from 0), checked for distance and finiteness.
template <typename look_point>
status cameras_looking_at(const frame_job& job, look_point look_at,
                          std::vector<frame_camera>& cameras) {
  const std::size_t frames = frames_of(job);
  cameras.clear();
  cameras.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const point& location = job.position[i];
    const point look = look_at(i);
    if (!is_finite(look)) return number_out_of_range(job.point_file);
    if (!(distance(location, look) >= min_camera_separation)) {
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
  if (!job.static_look_at.empty()) return compute_frame_cameras(job, cameras);
  if (path.target) {
    frame_job target_job = job;
    target_job.point_file = rule.target_file;
    const std::vector<point>& target = path.target->position;
    return cameras_looking_at(
        target_job, [&](std::size_t i) { return target[i]; }, cameras);
  }
  if (rule.ahead > 0.0) {
    const camera_path& camera = path.camera;
    return cameras_looking_at(
        job, [&](std::size_t i) { return point_along(camera, camera.distance[i] + rule.ahead); },
        cameras);
  }
  if (status bad = compute_frame_cameras(job, cameras)) return bad;
  if (path.camera.sampling.loop && !cameras.empty() && job.position.size() > cameras.size()) {
    // The loop's closing position is the first frame's: the last frame looks there.
    frame_camera& last = cameras.back();
    const point& first = job.position[cameras.size()];
    if (distance(last.location, first) >= min_camera_separation) last.look_at = first;
  }
  return std::nullopt;
}
