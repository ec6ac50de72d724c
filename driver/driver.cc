#include "driver/driver.h"

#include "aim/steady.h"
#include "motion/motion_report.h"

#include "batch/batch_file.h"
#include "cameras/cameras.h"
#include "common/file_io.h"
#include "driver/command_line.h"
#include "driver/output_check.h"
#include "driver/run_path.h"
#include "input/point_file.h"
#include "preview/preview.h"
#include "script/animation_writer.h"
#include "script/camera_scan.h"
#include "script/frame_name.h"
#include "script/frame_writer.h"
#include "testscene/test_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

// The control points of the run, read from the point file.
result<control_point_list> read_control_points(const run_settings& s, console& out) {
  // The spline needs more control points than its degree.
  point_count_refusals refusals{s.degree + 1, failure{message_kind::too_many_control_points},
                                failure{message_kind::not_enough_control_points}};
  result<control_point_list> control = read_point_file(s.point_file, refusals, s.camera.keys);
  if (control && control->closed) {
    out.out << fixed_message(message_kind::closed_path);
  }
  return control;
}

// The "Computing frame #" line: shown only when the path takes longer than
// quiet_computation, then rewritten as the work goes on (the frame and how
// much of its work is done).
struct computing_line {
  static constexpr std::chrono::milliseconds quiet_computation{100};

  console& out;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool shown = false;
  progress_text text{};
};

// The computing text of `frame`: "17 (40%)".
std::string computing_text(int frame, int percent) {
  return std::to_string(frame) + " (" + std::to_string(percent) + "%)";
}

void show_computing(computing_line& line, int frame, double fraction) {
  if (!line.shown) {
    if (std::chrono::steady_clock::now() - line.start < computing_line::quiet_computation) return;
    line.out.out << fixed_message(message_kind::computing_frames);
    line.shown = true;
  } else if (!progress_due(line.out)) {
    return;
  }
  int percent = std::clamp(static_cast<int>(fraction * 100.0), 0, 100);
  rewrite_progress(line.out, line.text, computing_text(frame, percent));
  flush_console(line.out);
}

// The run's path, with the computing line while it takes long.
result<run_path> compute_path(const run_settings& s, const control_point_list& control,
                              const frame_plan& plan, console& out) {
  computing_line line{out};
  result<run_path> made = make_run_path(
      s, control, plan, [&line](int i, double fraction) { show_computing(line, i + 1, fraction); });
  if (line.shown) {
    rewrite_progress(out, line.text, computing_text(s.num_frames, 100));
    out.out << "\n";
  }
  return made;
}

// The template's text, for the modes that copy it.
status read_template(const run_settings& s, std::string& text) {
  std::optional<std::string> contents = read_whole_file(s.template_file);
  if (!contents) return cannot_open_template(s.template_file);
  text = std::move(*contents);
  return std::nullopt;
}

// What the motion report reads of the run: the cameras of its frames, as the
// run computed them, and the template camera's field of view.
struct report_input {
  std::vector<frame_camera> cameras;
  double camera_angle = default_camera_angle;
};

// Where the run's cameras look and which way is up in their pictures.
look_rule run_look_rule(const run_settings& s) {
  look_rule rule{!s.fixed_look_at_text.empty(), s.camera.ahead, s.camera.target_file, s.point_file,
                 s.fixed_look_at_point,         s.orientation};
  rule.steady_frames = steady_width_frames(s.camera.steady_seconds, s.report.fps);
  return rule;
}

// The cameras of the run's frames under its look_at and orientation options,
// refused when a vector is not finite: checked here once, before anything is
// written or shown.
result<std::vector<frame_camera>> run_cameras(const run_settings& s, const frame_plan& plan,
                                              const run_path& path) {
  const look_rule rule = run_look_rule(s);
  result<std::vector<frame_camera>> cameras = cameras_of_run(path, plan.frames, rule);
  if (!cameras) return cameras;
  if (status bad = check_finite_cameras(*cameras, rule)) return *bad;
  return cameras;
}

// With a report: the template camera's field of view and, in the modes that
// compute no cameras of their own (the test scene, the preview), the cameras.
status prepare_report(const run_settings& s, const frame_plan& plan, const run_path& path,
                      std::string_view template_text, bool preview, report_input& report) {
  if (s.report.name.empty()) return std::nullopt;
  report.camera_angle = template_camera_angle(template_text);
  if (!preview && !s.test_scene) return std::nullopt;
  result<std::vector<frame_camera>> cameras = run_cameras(s, plan, path);
  if (!cameras) return cameras.error();
  report.cameras = std::move(*cameras);
  return std::nullopt;
}

// The preview of the path in the run's plane.
status show_preview(const run_settings& s, const run_path& path, console& out) {
  // What was printed stays on the main screen.
  if (!flush_console(out)) return standard_output_failed();
  std::span<const point> target;
  if (path.target) target = path.target->position;
  show_plane_preview(*s.preview_plane, path.camera.control_points, path.camera.position, target,
                     path.camera.keyed_points);
  return std::nullopt;
}

// Exactly one output mode: the test scene, else the preview, else the frame
// scripts (or the animation that replaces them). With a report, every mode
// computes the cameras, before anything is written or shown, and the
// template is read for its camera's field of view.
status run_output_mode(const run_settings& s, const frame_plan& plan, const run_path& path,
                       report_input& report, console& out) {
  const camera_path& camera = path.camera;
  const bool preview = s.preview_plane && !s.test_scene;
  std::string template_text;
  if (!preview || !s.report.name.empty()) {
    if (status missing = read_template(s, template_text)) return missing;
  }
  if (status bad = prepare_report(s, plan, path, template_text, preview, report)) return bad;
  if (preview) return show_preview(s, path, out);
  if (s.test_scene) {
    return write_test_scene(template_text, test_scene_name(s.template_file, s.base_name_override),
                            camera.position, s.point_file, out, camera.key_positions);
  }
  return write_frame_output(s, plan, path, template_text, report.cameras, out);
}

// After the output mode: the batch file, then the motion report, each when
// asked for.
status write_batch_and_report(const run_settings& s, const frame_plan& plan,
                              const report_input& report, console& out) {
  if (s.batch) {
    if (status bad = write_batch_file({s.batch_file, s.example_batch_file, plan}, out)) return bad;
  }
  if (s.report.name.empty()) return std::nullopt;
  const report_job job{
      s.report.name, s.orientation.up.value_or(pov_ray_up), {report.camera_angle, s.report.fps}};
  return write_motion_report(job, report.cameras, out);
}

status run_stages(int argc, const char* const argv[], console& out) {
  if (std::optional<std::string> text = requested_text(argc, argv)) {
    out.out << *text;
    return std::nullopt;
  }
  const result<run_settings> read = read_command_line(argc, argv);
  if (!read) return read.error();
  const run_settings& settings = *read;
  out.out << opening_text(settings);
  if (!flush_console(out)) return standard_output_failed();

  const result<control_point_list> control = read_control_points(settings, out);
  if (!control) return control.error();
  if (!flush_console(out)) return standard_output_failed();

  const frame_plan plan = plan_frames(settings.num_frames, control->closed, settings.template_file,
                                      settings.base_name_override);
  const result<run_path> path = compute_path(settings, *control, plan, out);
  if (!path) return path.error();
  if (!flush_console(out)) return standard_output_failed();

  if (status clash = check_outputs(settings, plan)) return clash;
  report_input report;
  if (status bad = run_output_mode(settings, plan, *path, report, out)) return bad;
  return write_batch_and_report(settings, plan, report, out);
}

// The failure's message on standard output; when the file layer failed, its
// errno on standard error, after the message has been shown.
void print_failure(const failure& f, console& out) {
  out.out << failure_text(f);
  if (f.error_number == 0) return;
  flush_console(out);
  warn(out, file_error_text(f));
}

}  // namespace

status write_frame_output(const run_settings& s, const frame_plan& plan, const run_path& path,
                          std::string_view template_text, std::vector<frame_camera>& cameras,
                          console& out) {
  std::string storage;
  template_pieces pieces;
  if (status bad = cut_template(template_text, storage, pieces)) return bad;
  result<std::vector<frame_camera>> computed = run_cameras(s, plan, path);
  if (!computed) return computed.error();
  cameras = std::move(*computed);
  if (std::optional<std::string> warning = near_vertical_warning(cameras, run_look_rule(s))) {
    warn(out, *warning);
  }
  if (!s.animation_name.empty()) {
    return write_animation({s.animation_name, s.fixed_look_at_text}, pieces, cameras, out);
  }
  return write_frame_scripts({plan, s.fixed_look_at_text}, pieces, cameras, out);
}

int run(int argc, const char* const argv[], console& out) {
  bool failed = true;
  try {
    status error = run_stages(argc, argv, out);
    if (error) print_failure(*error, out);
    failed = error.has_value();
  } catch (const std::bad_alloc&) {
    out.out << fixed_message(message_kind::out_of_memory);
  }
  if (!flush_console(out)) {
    warn(out, fixed_message(message_kind::standard_output_failed));
    return 255;
  }
  return failed ? 255 : 0;
}
