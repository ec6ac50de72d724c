// Fuzzes the paths of --through and --keys as the driver makes them: byte 0
// gives the degree, byte 1 the frame count, byte 2 the options (bit 0
// --through, bit 1 --loop, bit 2 --keys, bits 3 to 5 --ease=N), the rest is
// the point file's text, read with its keys. Whatever the points and keys,
// make_run_path either refuses or gives one finite position per path
// position, never stepping back along the way, through every point a whole
// frame keys with --through, and from the first point on.

#include "fuzz/fuzz_support.h"

#include "driver/run_path.h"
#include "input/point_file.h"
#include "script/frame_name.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Small enough that every run, measured and solved, stays fast.
constexpr int degree_choices = 8;   // degrees 1 to 8
constexpr int frame_choices = 128;  // 2 to 129 frames

constexpr std::uint8_t through_flag = 1;
constexpr std::uint8_t loop_flag = 2;
constexpr std::uint8_t keys_flag = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  run_settings s;
  s.degree = data[0] % degree_choices + 1;
  s.num_frames = data[1] % frame_choices + 2;
  s.camera.through = (data[2] & through_flag) != 0;
  s.camera.loop = (data[2] & loop_flag) != 0;
  s.camera.keys = (data[2] & keys_flag) != 0;
  s.camera.ease_frames = data[2] >> 3 & 7;
  s.camera.even = s.camera.ease_frames > 0;
  s.point_file = "fuzz.3d";
  std::string_view text = as_text(data + 3, size - 3);

  const int count = count_control_points(text);
  if (count > max_control_points || count <= s.degree) return 0;  // refused before the path
  std::optional<control_point_list> control = read_points(text, count, s.camera.keys);
  if (!control) return 0;
  const frame_plan plan = plan_frames(s.num_frames, control->closed, "s.pov", "");
  const result<run_path> path = make_run_path(s, *control, plan, {});
  if (!path) return 0;  // refused, with its message

  const camera_path& c = path->camera;
  check(c.position.size() == static_cast<std::size_t>(plan.num_positions),
        "one position per path position");
  for (const point& p : c.position) check(is_finite(p), "every position is finite");
  for (std::size_t i = 1; i < c.travel.size(); ++i) {
    check(c.travel[i] >= c.travel[i - 1], "the way never steps back");
  }
  for (double f : c.travel) check(f >= 0.0 && f <= 1.0, "the way stays within the path");
  if (control->closed) check(c.position.back() == c.position.front(), "a closed path closes");
  if (!(s.camera.loop && !s.camera.through)) {
    check(c.position.front() == control->points.front(), "the path starts at the first point");
  }
  if (!s.camera.through || !s.camera.keys) return 0;
  for (std::size_t k = 0; k < c.keyed_points.size(); ++k) {
    const double frame = control->keys[k].frame;
    if (frame != std::floor(frame)) continue;
    check(c.position[static_cast<std::size_t>(frame) - 1] == c.control_points[c.keyed_points[k]],
          "a keyed point is where the camera is at its frame");
  }
  return 0;
}
