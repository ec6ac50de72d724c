#include "motion/motion_report.h"

#include "common/file_io.h"
#include "common/text.h"
#include "common/view_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The picture's up vector of a camera looking along the unit vector `view`
// with the sky `sky`: the sky with its part along the view taken away, as
// POV-Ray turns a sky into the picture's up; nothing when the sky lies along
// the view.
std::optional<point> picture_up(const point& view, const point& sky) {
  return direction_of(perpendicular_part(sky, view));
}

// Degrees of `view` (unit length) above the plane perpendicular to the unit
// vector `up`.
double elevation_of(const point& view, const point& up) {
  const double along = dot(view, up);
  return degrees(std::atan2(along, length(view - along * up)));
}

// The picture's lean, in degrees from -180 to 180: the signed angle about the
// unit vector `view` from the level up vector (`up` across the view) to the
// picture's up vector `picture`.
double lean_of(const point& view, const point& picture, const point& up) {
  const point level = *picture_up(view, up);
  return degrees(signed_angle(level, picture, view));
}

// A roll smaller than this many degrees is rounding, not a turn: the skies
// carried over from frame to frame gather a few 1e-16 a frame, and the sky
// components written as 0 (below sky_rounding_tolerance of the sky's length)
// turn the picture by less than 1e-7 degrees. A millionth of a degree turns a
// picture 10000 pixels across by 1e-4 of a pixel at its corners.
constexpr double roll_rounding_degrees = 1e-6;

// The roll from the previous frame's picture to this one's, in degrees: 0
// unless both frames have a sky and both pictures an up vector. Where the
// view, turning from the one to the other by the smallest rotation, stays
// clear of the vertical, it is the change of the picture's lean against the
// level horizon, so that a level picture never rolls however the view turns;
// where it passes nearer the vertical, where the horizon means nothing (and
// turns over when the view sweeps through straight up or down), it is the
// angle between the picture's up vector and the previous one carried over by
// that rotation, so that a picture that does not turn shows no roll.
double roll_between(const frame_camera& before, const point& before_view, const frame_camera& now,
                    const point& now_view, const point& up) {
  if (!before.sky || !now.sky) return 0.0;
  std::optional<point> up_before = picture_up(before_view, *before.sky);
  std::optional<point> up_now = picture_up(now_view, *now.sky);
  if (!up_before || !up_now) return 0.0;
  double roll = 0.0;
  if (degrees_from_vertical_between(before_view, now_view, up) > vertical_view_margin_degrees) {
    const double turn = lean_of(now_view, *up_now, up) - lean_of(before_view, *up_before, up);
    roll = std::abs(std::remainder(turn, 360.0));
  } else {
    roll = degrees_between(carry_over(*up_before, before_view, now_view), *up_now);
  }
  return roll < roll_rounding_degrees ? 0.0 : roll;
}

// From this size on a figure of the summary is written with an exponent
// ("4.12e+40"); below it, from 100 on, as a whole number ("412", "1960").
constexpr double exponent_figures = 1e6;

// A figure of the summary, with three significant digits in any range:
// "0.213", "23.1", "412", "1960", "4.12e+40", "1.59e-15".
std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  const double rounded = std::strtod(text, nullptr);
  if (std::abs(rounded) >= 100.0 && std::abs(rounded) < exponent_figures) {
    std::snprintf(text, sizeof text, "%.0f", rounded);
  }
  return text;
}

// The mean of the steps of frames 2 on (at least two rows): their sum over
// their count, or where the sum overflows, the sum of each over the count.
double mean_step(std::span<const motion_row> rows) {
  const auto steps = static_cast<double>(rows.size() - 1);
  double total = 0.0;
  for (std::size_t i = 1; i < rows.size(); ++i) total += rows[i].step;
  if (std::isfinite(total)) return total / steps;
  double mean = 0.0;
  for (std::size_t i = 1; i < rows.size(); ++i) mean += rows[i].step / steps;
  return mean;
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
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    const frame_camera& camera = cameras[i];
    motion_row& row = rows[i];
    views[i] = direction_of(difference_without_overflow(camera.look_at, camera.location));
    row.distance = distance_without_overflow(camera.look_at, camera.location);
    if (views[i]) row.elevation = elevation_of(*views[i], up);
    if (i == 0) continue;
    row.step = distance_without_overflow(camera.location, cameras[i - 1].location);
    if (views[i] && views[i - 1]) {
      row.pan = degrees_between(*views[i - 1], *views[i]);
      row.roll = roll_between(cameras[i - 1], *views[i - 1], camera, *views[i], up);
    }
  }
  add_deviations(cameras, views, rows);
  if (cameras.size() < 3) return rows;
  const double mean = mean_step(rows);
  if (!(mean > 0.0)) return rows;
  for (std::size_t i = 2; i < rows.size(); ++i) {
    rows[i].speed_change = (rows[i].step - rows[i - 1].step) / mean;
  }
  return rows;
}

double pan_limit(const pan_rule& rule) {
  return rule.camera_angle / (pan_width_seconds * static_cast<double>(rule.fps));
}

motion_summary summarize_motion(std::span<const motion_row> rows, double limit) {
  return summarize_motion(rows, std::vector<double>(rows.size(), limit));
}

std::vector<double> frame_pan_limits(std::size_t frames, std::span<const frame_lens> lenses,
                                     const pan_rule& rule) {
  std::vector<double> limits;
  limits.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    limits.push_back(pan_limit({lens_of(lenses, i).angle.value_or(rule.camera_angle), rule.fps}));
  }
  return limits;
}

motion_summary summarize_motion(std::span<const motion_row> rows, std::span<const double> limits) {
  motion_summary s;
  s.frames = static_cast<int>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const motion_row& row = rows[i];
    const int frame = static_cast<int>(i) + 1;
    if (i == 1 || (i > 1 && row.step < s.smallest_step)) s.smallest_step = row.step;
    if (i > 0) s.largest_step = std::max(s.largest_step, row.step);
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
  if (rows.size() > 1) s.mean_step = mean_step(rows);
  return s;
}

std::string motion_csv_text(std::span<const frame_camera> cameras, std::span<const motion_row> rows,
                            double limit) {
  return motion_csv_text(cameras, {}, rows, std::vector<double>(cameras.size(), limit), 0.0);
}

std::string motion_csv_text(std::span<const frame_camera> cameras,
                            std::span<const frame_lens> lenses, std::span<const motion_row> rows,
                            std::span<const double> limits, double camera_angle) {
  const bool angles = std::any_of(lenses.begin(), lenses.end(),
                                  [](const frame_lens& l) { return l.angle.has_value(); });
  const bool focus = std::any_of(lenses.begin(), lenses.end(),
                                 [](const frame_lens& l) { return l.focal_point.has_value(); });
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
    if (angles) append_field(text, lenses[i].angle.value_or(camera_angle));
    if (focus) {
      const std::optional<point>& focal_point = lenses[i].focal_point;
      append_field(text, focal_point ? distance(camera.location, *focal_point) : 0.0);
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
                           std::span<const frame_lens> lenses, console& out) {
  const std::vector<motion_row> rows = measure_motion(cameras, job.up);
  const std::vector<double> limits = frame_pan_limits(cameras.size(), lenses, job.rule);
  const std::string& file = job.file;
  const std::string text = motion_csv_text(cameras, lenses, rows, limits, job.rule.camera_angle);
  if (!write_file_atomically(file, text)) return cannot_write_file(file);
  pan_rule rule = job.rule;
  rule.angle_varies = !lenses.empty() && lenses.front().angle.has_value();
  out.out << motion_summary_text(summarize_motion(rows, limits), file, rule);
  return std::nullopt;
}
