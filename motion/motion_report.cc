#include "motion/motion_report.h"

#include "common/file_io.h"
#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// The angle in degrees between two nonzero vectors, from 0 to 180: atan2 of
// the cross and dot products, which stays accurate for small angles where
// acos of the cosine loses half its digits.
double degrees_between(const point& a, const point& b) {
  return std::atan2(length(cross(a, b)), dot(a, b)) * degrees_per_radian;
}

// `v` scaled to unit length, or nothing for a zero vector.
std::optional<point> unit(const point& v) {
  const double size = length(v);
  if (!(size > 0.0)) return std::nullopt;
  return (1.0 / size) * v;
}

// The picture's up vector of a camera looking along the unit vector `view`
// with the sky `sky`: the sky with its part along the view taken away, as
// POV-Ray turns a sky into the picture's up; nothing when the sky lies along
// the view.
std::optional<point> picture_up(const point& view, const point& sky) {
  return unit(sky - dot(sky, view) * view);
}

// Two views closer than this to opposite have no one smallest rotation
// between them: 1 + cos of their angle below it (about 0.03 degrees short of
// a half turn) carries no roll across.
constexpr double opposite_views = 1e-7;

// `u` turned by the smallest rotation that takes the unit vector `from` to
// the unit vector `to` (Rodrigues' formula with the unnormalised axis
// from x to: c u + (v x u) + (v . u) v / (1 + c)); nothing for opposite views.
std::optional<point> carried(const point& u, const point& from, const point& to) {
  const double c = dot(from, to);
  if (1.0 + c < opposite_views) return std::nullopt;
  const point v = cross(from, to);
  return c * u + cross(v, u) + (dot(v, u) / (1.0 + c)) * v;
}

// Degrees of `view` (unit length) above the plane perpendicular to the unit
// vector `up`.
double elevation_of(const point& view, const point& up) {
  const double along = dot(view, up);
  return std::atan2(along, length(view - along * up)) * degrees_per_radian;
}

// The picture's lean, in degrees from -180 to 180: the signed angle about the
// unit vector `view` from the level up vector (`up` across the view) to the
// picture's up vector `picture`.
double lean_of(const point& view, const point& picture, const point& up) {
  const point level = *picture_up(view, up);
  return std::atan2(dot(cross(level, picture), view), dot(level, picture)) * degrees_per_radian;
}

// The roll from the previous frame's picture to this one's, in degrees: 0
// unless both frames have a sky and both pictures an up vector. Where both
// views stand clear of the vertical, it is the change of the picture's lean
// against the level horizon, so that a level picture never rolls however the
// view turns; nearer the vertical, where the horizon means nothing and
// turning the view spins the picture, it is the angle between the picture's
// up vector and the previous one carried along by the smallest rotation
// between the two views.
double roll_between(const frame_camera& before, const point& before_view, const frame_camera& now,
                    const point& now_view, const point& up) {
  if (!before.sky || !now.sky) return 0.0;
  std::optional<point> up_before = picture_up(before_view, *before.sky);
  std::optional<point> up_now = picture_up(now_view, *now.sky);
  if (!up_before || !up_now) return 0.0;
  const double clear = 90.0 - vertical_view_margin_degrees;
  if (std::abs(elevation_of(before_view, up)) < clear &&
      std::abs(elevation_of(now_view, up)) < clear) {
    const double turn = lean_of(now_view, *up_now, up) - lean_of(before_view, *up_before, up);
    return std::abs(std::remainder(turn, 360.0));
  }
  std::optional<point> moved = carried(*up_before, before_view, now_view);
  return moved ? degrees_between(*moved, *up_now) : 0.0;
}

// A figure of the summary: three significant digits ("0.213", "23.1"), and
// whole numbers from 100 on ("412", "1305").
std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, std::abs(value) < 100.0 ? "%.3g" : "%.0f", value);
  return text;
}

// "1 frame pans", "3 frames pan": the count with its verb.
std::string frames_doing(int count, std::string_view verb) {
  const bool one = count == 1;
  return std::to_string(count) + (one ? " frame " : " frames ") + std::string(verb) +
         (one ? "s" : "");
}

// A figure of the report file: the shortest text that reads back as the
// same double.
void append_field(std::string& line, double value) {
  char text[32];
  line += ',';
  line.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A vector of the report file as the frame scripts write it.
void append_point_fields(std::string& line, const point& p) {
  for (double coordinate : {p.x, p.y, p.z}) {
    line += ',';
    append_coordinate_text(line, coordinate);
  }
}

// A view and a travel that differ by less than this (degrees) are the same
// line as rounded: a look_at formed from the next location by a sum and a
// difference leaves a few units of 1e-16 radians.
constexpr double same_line_degrees = 1e-9;

// Each frame's deviation: the angle between its view and its direction of
// travel, the step to the next location (the last frame's from the one
// before); 0 without a view or a step.
void add_deviations(std::span<const frame_camera> cameras,
                    const std::vector<std::optional<point>>& views, std::vector<motion_row>& rows) {
  if (cameras.size() < 2) return;
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const std::size_t from = i + 1 < cameras.size() ? i : i - 1;
    const point travel = cameras[from + 1].location - cameras[from].location;
    if (!views[i] || !(length(travel) > 0.0)) continue;
    const double deviation = degrees_between(*views[i], travel);
    rows[i].deviation = deviation < same_line_degrees ? 0.0 : deviation;
  }
}

}  // namespace

std::vector<motion_row> measure_motion(std::span<const frame_camera> cameras, const point& up) {
  std::vector<motion_row> rows(cameras.size());
  std::vector<std::optional<point>> views(cameras.size());
  double total_step = 0.0;
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const frame_camera& camera = cameras[i];
    const point view = camera.look_at - camera.location;
    motion_row& row = rows[i];
    views[i] = unit(view);
    row.distance = length(view);
    if (views[i]) row.elevation = elevation_of(*views[i], up);
    if (i == 0) continue;
    row.step = distance(camera.location, cameras[i - 1].location);
    total_step += row.step;
    if (views[i] && views[i - 1]) {
      row.pan = degrees_between(*views[i - 1], *views[i]);
      row.roll = roll_between(cameras[i - 1], *views[i - 1], camera, *views[i], up);
    }
  }
  add_deviations(cameras, views, rows);
  if (cameras.size() < 3) return rows;
  const double mean_step = total_step / static_cast<double>(cameras.size() - 1);
  if (!(mean_step > 0.0)) return rows;
  for (std::size_t i = 2; i < rows.size(); ++i) {
    rows[i].speed_change = (rows[i].step - rows[i - 1].step) / mean_step;
  }
  return rows;
}

double pan_limit(const pan_rule& rule) {
  return rule.camera_angle / (pan_width_seconds * static_cast<double>(rule.fps));
}

motion_summary summarize_motion(std::span<const motion_row> rows, double limit) {
  return summarize_motion(rows, std::vector<double>(rows.size(), limit));
}

std::vector<double> frame_pan_limits(std::span<const frame_camera> cameras, const pan_rule& rule) {
  std::vector<double> limits;
  limits.reserve(cameras.size());
  for (const frame_camera& c : cameras) {
    limits.push_back(pan_limit({c.angle.value_or(rule.camera_angle), rule.fps}));
  }
  return limits;
}

motion_summary summarize_motion(std::span<const motion_row> rows, std::span<const double> limits) {
  motion_summary s;
  s.frames = static_cast<int>(rows.size());
  double total_step = 0.0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const motion_row& row = rows[i];
    const int frame = static_cast<int>(i) + 1;
    if (i == 1 || (i > 1 && row.step < s.smallest_step)) s.smallest_step = row.step;
    if (i > 0) {
      s.largest_step = std::max(s.largest_step, row.step);
      total_step += row.step;
    }
    if (row.pan > s.largest_pan) {
      s.largest_pan = row.pan;
      s.largest_pan_frame = frame;
    }
    if (row.roll > s.largest_roll) {
      s.largest_roll = row.roll;
      s.largest_roll_frame = frame;
    }
    if (row.deviation > s.largest_deviation) {
      s.largest_deviation = row.deviation;
      s.largest_deviation_frame = frame;
    }
    if (row.pan > limits[i]) ++s.fast_pans;
    if (std::abs(row.elevation) >= 90.0 - vertical_view_margin_degrees) ++s.vertical_views;
  }
  if (rows.size() > 1) s.mean_step = total_step / static_cast<double>(rows.size() - 1);
  return s;
}

std::string motion_csv_text(std::span<const frame_camera> cameras, std::span<const motion_row> rows,
                            double limit) {
  return motion_csv_text(cameras, rows, std::vector<double>(cameras.size(), limit), 0.0);
}

std::string motion_csv_text(std::span<const frame_camera> cameras, std::span<const motion_row> rows,
                            std::span<const double> limits, double camera_angle) {
  const bool angles = std::any_of(cameras.begin(), cameras.end(),
                                  [](const frame_camera& c) { return c.angle.has_value(); });
  const bool focus = std::any_of(cameras.begin(), cameras.end(),
                                 [](const frame_camera& c) { return c.focal_point.has_value(); });
  const bool skies = std::any_of(cameras.begin(), cameras.end(),
                                 [](const frame_camera& c) { return c.sky.has_value(); });
  std::string text = "frame,location_x,location_y,location_z,look_at_x,look_at_y,look_at_z,";
  if (skies) text += "up_x,up_y,up_z,";
  text += "step,speed_change,pan,roll,elevation,distance,pan_limit,deviation";
  if (angles) text += ",angle";
  if (focus) text += ",focus_distance";
  text += '\n';
  // About 20 bytes a number.
  text.reserve(text.size() + cameras.size() * 20 * (skies ? 20 : 17));
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const frame_camera& camera = cameras[i];
    const motion_row& row = rows[i];
    text += std::to_string(i + 1);
    append_point_fields(text, camera.location);
    append_point_fields(text, camera.look_at);
    if (skies) append_point_fields(text, camera.sky.value_or(pov_ray_up));
    for (double value : {row.step, row.speed_change, row.pan, row.roll, row.elevation, row.distance,
                         limits[i], row.deviation}) {
      append_field(text, value);
    }
    if (angles) append_field(text, camera.angle.value_or(camera_angle));
    if (focus) {
      append_field(text, camera.focal_point ? distance(camera.location, *camera.focal_point) : 0.0);
    }
    text += '\n';
  }
  return text;
}

std::string motion_summary_text(const motion_summary& s, std::string_view file,
                                const pan_rule& rule) {
  using enum message_kind;
  std::string text = row_text(report_written, {file});
  if (s.frames < 2) {
    text += fixed_message(report_one_frame);
  } else {
    const double spread =
        s.mean_step > 0.0 ? (s.largest_step - s.smallest_step) / s.mean_step : 0.0;
    text += row_text(report_steps,
                     {figure(s.smallest_step), figure(s.largest_step), figure(100.0 * spread)});
    text +=
        row_text(report_largest_pan, {figure(s.largest_pan), std::to_string(s.largest_pan_frame)});
    text +=
        rule.angle_varies
            ? row_text(report_fast_pans_keyed,
                       {frames_doing(s.fast_pans, "pan"), std::to_string(rule.fps)})
            : row_text(report_fast_pans, {frames_doing(s.fast_pans, "pan"), figure(pan_limit(rule)),
                                          figure(rule.camera_angle), std::to_string(rule.fps)});
    text += s.largest_roll > 0.0
                ? row_text(report_largest_roll,
                           {figure(s.largest_roll), std::to_string(s.largest_roll_frame)})
                : row_text(report_no_roll, {figure(s.largest_roll)});
    text += row_text(report_deviation,
                     {figure(s.largest_deviation), std::to_string(s.largest_deviation_frame)});
  }
  text += row_text(report_vertical_views,
                   {frames_doing(s.vertical_views, "look"), figure(vertical_view_margin_degrees)});
  return text;
}

status write_motion_report(const report_job& job, std::span<const frame_camera> cameras,
                           console& out) {
  const std::vector<motion_row> rows = measure_motion(cameras, job.up);
  const std::vector<double> limits = frame_pan_limits(cameras, job.rule);
  const std::string& file = job.file;
  if (!write_file_atomically(file, motion_csv_text(cameras, rows, limits, job.rule.camera_angle))) {
    return cannot_write_file(file);
  }
  pan_rule rule = job.rule;
  rule.angle_varies = !cameras.empty() && cameras.front().angle.has_value();
  out.out << motion_summary_text(summarize_motion(rows, limits), file, rule);
  return std::nullopt;
}
