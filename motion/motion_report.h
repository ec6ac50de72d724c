#pragma once

// The motion report: how the cameras of a run move from frame to frame (the
// step, the change of speed, the pan, the roll, the elevation of the view and
// its distance), the figures a cinematographer judges a move by (the spread of
// the step, the fastest pan, the pans faster than a seven-second pan, the
// largest roll, the views close to straight up or down), and the report's
// two forms: NAME.csv, one row per frame, and a few lines of summary.

#include "cameras/cameras.h"
#include "common/console.h"
#include "common/failure.h"
#include "common/point.h"
#include "common/view_geometry.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A pan is comfortable when the picture sweeps its own width in no less than
// this many seconds.
inline constexpr double pan_width_seconds = 7.0;

// How one frame's camera moves from the frame before. Where a previous frame
// is needed and there is none, the figure is 0.
struct motion_row {
  double step = 0.0;          // distance from the previous frame's location
  double speed_change = 0.0;  // this step minus the previous one, over the mean step
  double pan = 0.0;           // degrees between this view and the previous one
  double roll = 0.0;          // degrees the picture turns about its view; 0 without skies
  double elevation = 0.0;     // degrees of the view above the plane perpendicular to up
  double distance = 0.0;      // from the camera to its look_at point
  double deviation = 0.0;     // degrees between the view and the direction of travel
};

// The motion of `cameras` frame by frame, in a scene whose up direction is
// the unit vector `up`. The speed change needs two steps, so it is 0 in the
// first two frames; a frame whose view has no length pans by 0 and looks
// level. The roll is 0 unless both frames have a sky; then it compares the
// pictures' up vectors (each sky projected across its view, as POV-Ray takes
// it): where the view, turning by the smallest rotation from the previous
// one, stays more than vertical_view_margin_degrees from the vertical, by the
// change of the picture's lean against the level horizon (`up` across the
// view), else by the angle between this up vector and the previous one
// carried over by that rotation; a roll of rounding size is 0. The direction
// of travel is the step to the next frame's location (the last frame's, the
// step from the one before); a frame without a view or a step deviates by 0.
std::vector<motion_row> measure_motion(std::span<const frame_camera> cameras, const point& up);

// What pans are judged against: the template camera's horizontal field of
// view and the frame rate the animation will play at.
// The frame rate pans are judged at when --fps gives none.
inline constexpr int default_report_fps = 25;

struct pan_rule {
  double camera_angle = 0.0;  // degrees
  int fps = default_report_fps;
  bool angle_varies = false;  // the cameras carry their own angles, each frame judged at its own
};

// The pan per frame of a seven-second pan: the field of view swept in
// pan_width_seconds.
double pan_limit(const pan_rule& rule);

// The figures of the summary. Frames count from 1; the steps are those of
// frames 2 on.
struct motion_summary {
  int frames = 0;
  double smallest_step = 0.0;
  double largest_step = 0.0;
  double mean_step = 0.0;
  double largest_pan = 0.0;
  int largest_pan_frame = 1;
  int fast_pans = 0;  // frames that pan faster than pan_limit
  double largest_roll = 0.0;
  int largest_roll_frame = 1;
  int vertical_views = 0;  // frames within vertical_view_margin_degrees of straight up or down
  double largest_deviation = 0.0;  // of a view from the direction of travel
  int largest_deviation_frame = 1;
};

// The summary of `rows` (at least one), with the pans counted against
// `limit` degrees a frame.
motion_summary summarize_motion(std::span<const motion_row> rows, double limit);

// NAME.csv's text: the header line, then one line per frame of `cameras`
// and `rows` (as many): the frame number, the location, the look_at, the sky
// (the three columns up_x, up_y, up_z only when a camera has one; a camera
// without one then shows POV-Ray's default, 0, 1, 0), the figures of its row
// and `limit`, the seven-second pan per frame. Numbers are written as the
// frame scripts write coordinates.
std::string motion_csv_text(std::span<const frame_camera> cameras, std::span<const motion_row> rows,
                            double limit);

// The pan limit of each of `frames` frames: pan_limit at the frame's own
// angle where its lens (of `lenses`, one per frame or none) has one (a keyed
// angle, a dolly zoom), else at the rule's.
std::vector<double> frame_pan_limits(std::size_t frames, std::span<const frame_lens> lenses,
                                     const pan_rule& rule);

// summarize_motion with each frame's pan counted against its own limit
// (`limits`, one per row).
motion_summary summarize_motion(std::span<const motion_row> rows, std::span<const double> limits);

// motion_csv_text with each frame's own pan limit (`limits`, one per
// camera), and after the pan limit an `angle` column when a frame's lens (of
// `lenses`, one per camera or none) has an angle and a `focus_distance`
// column (from the location to the focal point) when one has a focal point;
// a frame without one shows the template's angle (`camera_angle`) and 0.
std::string motion_csv_text(std::span<const frame_camera> cameras,
                            std::span<const frame_lens> lenses, std::span<const motion_row> rows,
                            std::span<const double> limits, double camera_angle);

// The summary's lines, naming the report file `file`.
std::string motion_summary_text(const motion_summary& summary, std::string_view file,
                                const pan_rule& rule);

struct report_job {
  std::string file;       // the report file
  point up = pov_ray_up;  // the scene's up direction
  pan_rule rule;
};

// Measures `cameras` (one per frame, at least one) with their `lenses` (one
// per camera, or none), writes the report file (complete or not at all) and
// prints the summary.
status write_motion_report(const report_job& job, std::span<const frame_camera> cameras,
                           std::span<const frame_lens> lenses, console& out);
