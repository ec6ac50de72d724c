#include "cameras/cameras.h"

#include "aim/steady.h"

#include "common/limits.h"
#include "common/text.h"
#include "common/view_geometry.h"
#include "orientation/camera_up.h"
#include "spline/curve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace {

struct box {
  point low;
  point high;
};

box bounds_of(std::span<const point> points) {
  box b{points.front(), points.front()};
  for (const point& p : points) {
    b.low = {std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z)};
    b.high = {std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z)};
  }
  return b;
}

// True when every point of the box is too close to `x`. Rounding is monotone,
// so no point's computed distance exceeds that of the farthest corner.
bool box_too_close(const box& b, const point& x) {
  point corner{std::abs(b.low.x - x.x) > std::abs(b.high.x - x.x) ? b.low.x : b.high.x,
               std::abs(b.low.y - x.y) > std::abs(b.high.y - x.y) ? b.low.y : b.high.y,
               std::abs(b.low.z - x.z) > std::abs(b.high.z - x.z) ? b.low.z : b.high.z};
  return too_close(corner, x);
}

// The positions a camera may look at, P(0) to P(F - 1), with the bounds of
// runs of them, so that the search for a position far enough from a camera
// skips whole runs where the path holds still.
struct path_index {
  static constexpr std::size_t run_length = 64;

  std::span<const point> used;
  std::vector<box> runs;  // run k holds used[k * run_length] onwards
  box whole{};
};

path_index index_path(std::span<const point> used) {
  path_index index{used, {}, {}};
  if (used.empty()) return index;
  for (std::size_t start = 0; start < used.size(); start += path_index::run_length) {
    index.runs.push_back(
        bounds_of(used.subspan(start, std::min(path_index::run_length, used.size() - start))));
  }
  index.whole = bounds_of(used);
  return index;
}

// The first index j >= from whose position is not too close to `x`.
std::optional<std::size_t> first_far_position(const path_index& path, const point& x,
                                              std::size_t from) {
  constexpr std::size_t run = path_index::run_length;
  std::size_t j = from;
  while (j < path.used.size()) {
    if (j % run == 0 && box_too_close(path.runs[j / run], x)) {
      j += run;
    } else if (!too_close(path.used[j], x)) {
      return j;
    } else {
      ++j;
    }
  }
  return std::nullopt;
}

// The last index j < before whose position is not too close to `x`.
std::optional<std::size_t> last_far_position(const path_index& path, const point& x,
                                             std::size_t before) {
  constexpr std::size_t run = path_index::run_length;
  std::size_t j = before;
  while (j > 0) {
    if (j % run == 0 && box_too_close(path.runs[j / run - 1], x)) {
      j -= run;
    } else if (!too_close(path.used[--j], x)) {
      return j;
    }
  }
  return std::nullopt;
}

point plus_difference(const point& base, const point& to, const point& from) {
  return base + (to - from);
}

// The next frame's position; for the last frame the closing position of a
// loop when it is far enough, else the last step repeated, or with one frame
// only the direction of the last two control points.
point ahead_of(const path_index& path, std::span<const point> control_points,
               const point* loop_closing, std::size_t i) {
  std::span<const point> p = path.used;
  if (i < p.size()) return p[i];
  if (loop_closing != nullptr && !too_close(*loop_closing, p[i - 1])) return *loop_closing;
  if (p.size() >= 2) return 2.0 * p[i - 1] - p[i - 2];
  std::size_t n = control_points.size();
  if (n < 2) return p[0];
  return plus_difference(p[0], control_points[n - 1], control_points[n - 2]);
}

// The point the camera of frame i (from 1) looks at without -l. A point that
// POV-Ray would refuse as too close to the camera gives way to the next
// position far enough away, else to the continuation of the last move that was
// far enough; nothing when no position is far enough from the camera.
std::optional<point> default_look_at(const path_index& path, std::span<const point> control_points,
                                     const point* loop_closing, std::size_t i) {
  const point& camera = path.used[i - 1];
  point ahead = ahead_of(path, control_points, loop_closing, i);
  if (!too_close(ahead, camera)) return ahead;
  if (box_too_close(path.whole, camera)) return std::nullopt;
  if (std::optional<std::size_t> j = first_far_position(path, camera, i)) return path.used[*j];
  if (std::optional<std::size_t> j = last_far_position(path, camera, i - 1)) {
    return plus_difference(camera, camera, path.used[*j]);
  }
  return std::nullopt;
}

failure camera_meets_look_at(int frame) {
  return {message_kind::camera_meets_look_at, std::to_string(frame)};
}

// Where a loop's single frame looks: along the loop's direction at its
// start, its velocity at the first position's parameter (given, or else the
// curve's beginning when the first position lies there); nothing where that
// is not known or the look point is not far enough from the camera.
std::optional<point> loop_start_look_at(const camera_path& path) {
  const measured_curve& m = path.measured;
  if (!path.loop || m.velocity.control.empty() || path.position.empty()) return std::nullopt;
  const point& start = path.position.front();
  const double u = path.parameter.empty() ? m.curve.begin : path.parameter.front();
  if (path.parameter.empty() && !too_close(curve_point(m.curve, u), start)) return std::nullopt;
  const point look_at = start + curve_point(m.velocity, u);
  if (too_close(look_at, path.position.front())) return std::nullopt;
  return look_at;
}

// The cameras at `used` with a fixed look_at, or at positions that are not
// all finite: each looking at the fixed look_at point when its text is one
// (refused, naming the frame, where a camera stands within POV-Ray's least
// distance of it), else at its own location.
status cameras_at(std::span<const point> used, const look_rule& rule,
                  std::vector<frame_camera>& cameras) {
  const bool keep_point = rule.fixed_look_at && rule.fixed_look_at_point;
  for (std::size_t i = 0; i < used.size(); ++i) {
    const point& location = used[i];
    if (keep_point && too_close(location, *rule.fixed_look_at_point)) {
      return camera_meets_look_at(static_cast<int>(i) + 1);
    }
    cameras.push_back({location, keep_point ? *rule.fixed_look_at_point : location});
  }
  return std::nullopt;
}

// The cameras of the first `frames` positions by the default rules, or with
// a fixed look_at only their locations.
status default_cameras(const camera_path& path, std::size_t frames, const look_rule& rule,
                       std::vector<frame_camera>& cameras) {
  const std::span<const point> used = std::span<const point>(path.position).first(frames);
  cameras.clear();
  cameras.reserve(frames);
  // The fixed look_at text is written as typed; only its point is kept. No
  // point is searched for among positions that are not all finite: such
  // cameras are refused by check_finite_cameras.
  const bool finite =
      std::all_of(used.begin(), used.end(), [](const point& p) { return is_finite(p); });
  if (rule.fixed_look_at || !finite) return cameras_at(used, rule, cameras);
  if (std::optional<point> look_at = frames == 1 ? loop_start_look_at(path) : std::nullopt) {
    cameras.push_back({used[0], *look_at});
    return std::nullopt;
  }
  const path_index index = index_path(used);
  const point* loop_closing =
      path.loop && path.position.size() > frames ? &path.position[frames] : nullptr;
  for (std::size_t i = 1; i <= frames; ++i) {
    std::optional<point> look_at = default_look_at(index, path.control_points, loop_closing, i);
    if (!look_at) return failure{message_kind::camera_path_has_no_length};
    cameras.push_back({used[i - 1], *look_at});
  }
  return std::nullopt;
}

// True when every control point lies within POV-Ray's least distance of
// `camera`: the path, inside their hull, has no point far enough to look at.
bool path_within_reach(std::span<const point> control_points, const point& camera) {
  return std::all_of(control_points.begin(), control_points.end(),
                     [&camera](const point& p) { return too_close(p, camera); });
}

// Each frame looking at `look_at(i)` (i from 0), checked for distance. A look
// point `along_path` that meets its camera on a path within reach of it is a
// path without length, as the default rules report it.
template <typename look_point>
status cameras_looking_at(const camera_path& path, std::size_t frames, look_point look_at,
                          bool along_path, std::vector<frame_camera>& cameras) {
  cameras.clear();
  cameras.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const point& location = path.position[i];
    const point look = look_at(i);
    if (too_close(location, look)) {
      if (along_path && path_within_reach(path.control_points, location)) {
        return failure{message_kind::camera_path_has_no_length};
      }
      return camera_meets_look_at(static_cast<int>(i) + 1);
    }
    cameras.push_back({location, look});
  }
  return std::nullopt;
}

// The cameras' locations and look points by the look rule.
status looking_cameras(const run_path& path, int frames, const look_rule& rule,
                       std::vector<frame_camera>& cameras) {
  const auto count = static_cast<std::size_t>(std::max(frames, 0));
  const camera_path& camera = path.camera;
  if (!rule.fixed_look_at && path.target) {
    const std::vector<point>& target = path.target->position;
    return cameras_looking_at(
        camera, count, [&](std::size_t i) { return target[i]; }, false, cameras);
  }
  if (!rule.fixed_look_at && rule.ahead > 0.0) {
    return cameras_looking_at(
        camera, count, [&](std::size_t i) { return camera.ahead[i]; }, true, cameras);
  }
  return default_cameras(camera, count, rule, cameras);
}

// How sharply the path turns, seen from above, at each camera's position:
// from the curve's first two derivatives at the position's parameter.
std::vector<double> turns_of(const camera_path& path, std::size_t frames, const point& up) {
  const bspline_curve velocity = derivative_curve(path.measured.curve);
  const bspline_curve acceleration = derivative_curve(velocity);
  std::vector<double> turns;
  turns.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double u = path.parameter[i];
    turns.push_back(turn_sharpness(curve_point(velocity, u), curve_point(acceleration, u), up));
  }
  return turns;
}

// The sky vectors of the cameras by rule.orientation.
status orient_cameras(const camera_path& path, const look_rule& rule,
                      std::vector<frame_camera>& cameras) {
  const up_rule& orientation = rule.orientation;
  const point up = orientation.up.value_or(pov_ray_up);
  if (!orientation.level || (rule.fixed_look_at && !rule.fixed_look_at_point)) {
    if (orientation.up || orientation.level) {
      for (frame_camera& camera : cameras) camera.sky = without_rounding_dust(up);
    }
    return std::nullopt;
  }
  std::vector<point> views;
  views.reserve(cameras.size());
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const point look = cameras[i].look_at;
    if (too_close(cameras[i].location, look)) return camera_meets_look_at(static_cast<int>(i) + 1);
    views.push_back(look - cameras[i].location);
  }
  std::vector<frame_up> ups = level_up_vectors(views, up);
  if (orientation.bank_degrees > 0.0) {
    std::vector<double> turns = turns_of(path, cameras.size(), up);
    if (rule.steady_frames > 0.0) {
      turns = steady_turns(turns, orientation.bank_degrees, rule.steady_frames);
    }
    bank_up_vectors(views, turns, orientation.bank_degrees, ups);
  }
  for (std::size_t i = 0; i < cameras.size(); ++i)
    cameras[i].sky = without_rounding_dust(ups[i].sky);
  return std::nullopt;
}

// With --steady: each look_at moved to its steadied view, when every view
// is known, finite and has a length (otherwise the cameras are refused
// elsewhere, or have no view to steady).
void steady_cameras(const look_rule& rule, std::vector<frame_camera>& cameras) {
  if (!(rule.steady_frames > 0.0) || (rule.fixed_look_at && !rule.fixed_look_at_point)) return;
  std::vector<point> views;
  views.reserve(cameras.size());
  for (const frame_camera& camera : cameras) {
    const point view = camera.look_at - camera.location;
    if (!is_finite(view) || !(length(view) > 0.0)) return;
    views.push_back(view);
  }
  const std::vector<point> steadied = steady_views(views, rule.steady_frames);
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    if (steadied[i] != views[i]) cameras[i].look_at = cameras[i].location + steadied[i];
  }
}

}  // namespace

result<std::vector<frame_camera>> cameras_of_run(const run_path& path, int frames,
                                                 const look_rule& rule) {
  std::vector<frame_camera> cameras;
  if (status bad = looking_cameras(path, frames, rule, cameras)) return *bad;
  steady_cameras(rule, cameras);
  if (status bad = orient_cameras(path.camera, rule, cameras)) return *bad;
  return cameras;
}

std::optional<camera_input> check_finite_cameras(std::span<const frame_camera> cameras,
                                                 const look_rule& rule) {
  const bool looks_at_target = !rule.fixed_look_at && rule.target;
  for (const frame_camera& c : cameras) {
    if (!is_finite(c.location)) return camera_input::point_file;
  }
  for (const frame_camera& c : cameras) {
    if (!rule.fixed_look_at && !is_finite(c.look_at)) {
      return looks_at_target ? camera_input::target_file : camera_input::point_file;
    }
    if (c.sky && !is_finite(*c.sky)) return camera_input::point_file;
  }
  return std::nullopt;
}

std::optional<std::string> near_vertical_warning(std::span<const frame_camera> cameras,
                                                 const look_rule& rule) {
  if (rule.orientation.level || (rule.fixed_look_at && !rule.fixed_look_at_point)) {
    return std::nullopt;
  }
  std::vector<point> views;
  views.reserve(cameras.size());
  for (const frame_camera& camera : cameras) {
    views.push_back(camera.look_at - camera.location);
  }
  const std::optional<std::size_t> frame =
      first_near_vertical(views, rule.orientation.up.value_or(pov_ray_up));
  if (!frame) return std::nullopt;
  return row_text(message_kind::near_vertical_view,
                  {std::to_string(*frame + 1), degrees_text(near_vertical_degrees)});
}

std::optional<std::string> bank_warning(const camera_path& path, const look_rule& rule) {
  const int degree = path.measured.curve.order - 1;
  if (!(rule.orientation.bank_degrees > 0.0) || degree > 1) return std::nullopt;
  return row_text(message_kind::bank_without_turns, {std::to_string(std::max(degree, 0))});
}
