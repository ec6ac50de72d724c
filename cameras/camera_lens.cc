/*
 * Turns settings met along a camera path into a field of view, focal point and roll for each
 * frame. Anchors first become keys with increasing frames, found by searching the camera
 * locations; the lens rule then carries such keys, which are spread to one value per frame.
 * Applying the rule fills the lenses in a fixed order, keyed angles before the dolly zoom that
 * starts from them, and turns the skies last. Locations and look points are only read, so a
 * refused zoom leaves the cameras unchanged, though the lenses may be partly filled.
 */
#include "cameras/camera_lens.h"

#include "common/numbers.h"
#include "common/text.h"
#include "common/view_geometry.h"
#include "orientation/camera_up.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

// The index of the location in [first, last] nearest to `place`, the first
// of equally near ones.
std::size_t nearest_location(std::span<const frame_camera> cameras, const point& place,
                             std::size_t first, std::size_t last) {
  std::size_t best = first;
  double best_distance = distance(cameras[first].location, place);
  for (std::size_t i = first + 1; i <= last; ++i) {
    const double d = distance(cameras[i].location, place);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// `sky` turned about the unit `view` so that the picture's up vector leans
// `roll_degrees` towards the picture's right. POV-Ray's right is sky x
// direction, so a lean towards it is a turn by minus the angle about the
// view (Rodrigues' rotation of the picture's up vector).
point rolled_sky(const point& sky, const point& view, double roll_degrees) {
  // The result is a unit vector square to the view, whatever the length or tilt of `sky`: (0, 3,
  // 1) seen along +z and rolled by 90 degrees becomes (1, 0, 0).
  const point up = unit(perpendicular_part(sky, view));
  return without_rounding_dust(rotate_about(up, view, -radians(roll_degrees)));
}

status set_dolly_zoom(std::span<const frame_camera> cameras, double first_angle,
                      std::vector<frame_lens>& lenses) {
  const double first_distance = distance(cameras.front().location, cameras.front().look_at);
  std::string text;
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const frame_camera& c = cameras[i];
    const double angle =
        dolly_zoom_angle(first_angle, first_distance, distance(c.location, c.look_at));
    if (!camera_angle_text(angle, text)) {
      return failure{message_kind::dolly_zoom_angle, text, std::to_string(i + 1)};
    }
    // Overwrites a keyed angle, so of the angle keys only their value at frame 1 affects a dolly
    // zoom.
    lenses[i].angle = angle;
  }
  return std::nullopt;
}

void set_rolls(std::vector<frame_camera>& cameras, std::span<const value_key> keys) {
  const std::vector<double> rolls = values_by_frame(keys, static_cast<int>(cameras.size()));
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    frame_camera& c = cameras[i];
    // Even a turn by zero would replace the sky with its unit part across the view, so such frames
    // are skipped.
    if (rolls[i] == 0.0 || !c.sky) continue;
    const point view = c.look_at - c.location;
    c.sky = rolled_sky(*c.sky, unit(view), rolls[i]);
  }
}

}  // namespace

std::vector<value_key> keys_of_anchors(std::span<const setting_anchor> anchors,
                                       std::span<const frame_camera> cameras) {
  std::vector<value_key> keys;
  // The clamps and the search below need at least one camera.
  if (cameras.empty()) return keys;
  const double last_frame = static_cast<double>(cameras.size());
  for (const setting_anchor& a : anchors) {
    double frame = 0.0;
    if (a.frame) {
      frame = *a.frame;
    } else {
      const double earliest = std::max(a.earliest, keys.empty() ? 1.0 : keys.back().frame + 1.0);
      const auto first = static_cast<std::size_t>(std::clamp(std::ceil(earliest), 1.0, last_frame));
      const auto last = static_cast<std::size_t>(std::clamp(std::floor(a.latest), 1.0, last_frame));
      // The search takes indices from 0, frames count from 1. With a window of 2 to 5 it covers
      // indices 1 to 4; index 4 gives frame 5. If the key before pushes `first` past `last`, only
      // `first` is searched.
      frame = static_cast<double>(
          nearest_location(cameras, a.place, first - 1, std::max(first, last) - 1) + 1);
    }
    // Also reached without a key frame: after a key at the last frame, the clamp gives that frame
    // again.
    if (!keys.empty() && frame <= keys.back().frame) keys.pop_back();
    keys.push_back({frame, a.value});
  }
  return keys;
}

double dolly_zoom_angle(double first_angle, double first_distance, double distance) {
  // Doubling the distance under 90 degrees halves the tangent from 1 to 0.5, giving about 53.13
  // degrees.
  return 2.0 * degrees(std::atan(std::tan(radians(first_angle) / 2.0) * first_distance / distance));
}

status apply_lens(const lens_rule& rule, std::vector<frame_camera>& cameras,
                  std::vector<frame_lens>& lenses) {
  lenses.clear();
  if (cameras.empty()) return std::nullopt;
  const int frames = static_cast<int>(cameras.size());
  // Resizing after the clear gives every frame a fresh lens, with nothing kept from an earlier
  // call.
  if (!rule.angle_keys.empty() || rule.dolly_zoom || rule.focus) lenses.resize(cameras.size());
  if (!rule.angle_keys.empty()) {
    const std::vector<double> angles = values_by_frame(rule.angle_keys, frames);
    for (std::size_t i = 0; i < cameras.size(); ++i) lenses[i].angle = angles[i];
  }
  if (rule.dolly_zoom) {
    const double first = lenses.front().angle.value_or(rule.first_angle);
    if (status refused = set_dolly_zoom(cameras, first, lenses)) return refused;
  }
  if (rule.focus) {
    for (std::size_t i = 0; i < cameras.size(); ++i) lenses[i].focal_point = cameras[i].look_at;
  }
  if (!rule.roll_keys.empty()) set_rolls(cameras, rule.roll_keys);
  return std::nullopt;
}
