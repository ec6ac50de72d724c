/*
 * Turns the point file's settings into anchors, then the anchors into angle and roll keys for the
 * frames' lenses. Anchors need only the control points and the frame count, while apply_run_lens
 * needs the computed cameras to turn them into keys. The settings are split into two lists, with
 * every setting that is not an angle taken as a roll.
 */
#include "driver/run_lens.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The key frame of each point, where it has one: with --keys the keys, and
// the first and last point at the first and last frame unless keyed.
std::vector<std::optional<double>> point_frames(const control_point_list& control, int frames) {
  std::vector<std::optional<double>> frame(control.points.size());
  if (frame.empty()) return frame;
  // With a single point the last frame overwrites the first; the keys are applied after both, so
  // they win.
  frame.front() = 1.0;
  frame.back() = static_cast<double>(frames);
  for (const point_key& k : control.keys) frame[k.point] = k.frame;
  return frame;
}

// A point with a frame of its own keeps it; otherwise the nearest framed points on either side
// bound it. With frames 1, none, none, 40 at points 0 to 3, point 1 gets earliest 1 and latest 40.
setting_anchor anchor_of(const control_point_list& control,
                         const std::vector<std::optional<double>>& frame, const point_setting& s,
                         int frames) {
  setting_anchor a{control.points[s.point], frame[s.point], 1.0, static_cast<double>(frames),
                   s.value};
  if (a.frame) return a;
  for (std::size_t k = s.point; k-- > 0;) {
    if (frame[k]) {
      a.earliest = *frame[k];
      break;
    }
  }
  for (std::size_t k = s.point + 1; k < frame.size(); ++k) {
    if (frame[k]) {
      a.latest = *frame[k];
      break;
    }
  }
  return a;
}

}  // namespace

point_lens anchors_of_points(const control_point_list& control, int frames) {
  point_lens lens;
  // The key frames of every point are only needed for the points' settings.
  if (control.settings.empty()) return lens;
  const std::vector<std::optional<double>> frame = point_frames(control, frames);
  for (const point_setting& s : control.settings) {
    const setting_anchor a = anchor_of(control, frame, s, frames);
    if (s.name == setting_name::angle) {
      lens.angle.push_back(a);
    } else {
      // Tested before the push, so later rolls leave the first one's line in place.
      if (lens.roll.empty()) lens.first_roll_line = s.line;
      lens.roll.push_back(a);
    }
  }
  return lens;
}

status apply_run_lens(const run_settings& s, const point_lens& lens, double template_angle,
                      std::vector<frame_camera>& cameras, std::vector<frame_lens>& lenses) {
  if (rolls(lens) && !s.fixed_look_at_text.empty() && !s.fixed_look_at_point) {
    return failure{message_kind::roll_needs_view, s.point_file,
                   std::to_string(lens.first_roll_line)};
  }
  lens_rule rule;
  rule.angle_keys = keys_of_anchors(lens.angle, cameras);
  rule.roll_keys = keys_of_anchors(lens.roll, cameras);
  rule.first_angle = template_angle;
  rule.dolly_zoom = s.camera.dolly_zoom;
  rule.focus = s.camera.focus;
  return apply_lens(rule, cameras, lenses);
}
