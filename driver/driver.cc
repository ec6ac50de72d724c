#include "driver/driver.h"

#include "aim/steady.h"

#include "batch/batch_file.h"
#include "cameras/cameras.h"
#include "common/file_io.h"
#include "driver/command_line.h"
#include "driver/output_check.h"
#include "driver/run_outputs.h"
#include "driver/run_path.h"
#include "export/camera_export.h"
#include "input/point_file.h"
#include "motion/motion_report.h"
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

// Where the run's cameras look and which way is up in their pictures.
look_rule run_look_rule(const run_settings& s) {
  look_rule rule{!s.fixed_look_at_text.empty(), s.camera.ahead, !s.camera.target_file.empty(),
                 s.fixed_look_at_point, s.orientation};
  rule.steady_frames = steady_width_frames(s.camera.steady_seconds, s.report.fps);
  return rule;
}

// The cameras of the run's frames under its look_at and orientation options,
// refused when a vector is not finite, naming the input it came from: checked
// here once, before anything is written or shown.
result<std::vector<frame_camera>> run_cameras(const run_settings& s, const look_rule& rule,
                                              const frame_plan& plan, const run_path& path) {
  result<std::vector<frame_camera>> cameras = cameras_of_run(path, plan.frames, rule);
  if (!cameras) return cameras;
  if (std::optional<camera_input> input = check_finite_cameras(*cameras, rule)) {
    return number_out_of_range(*input == camera_input::target_file ? s.camera.target_file
                                                                   : s.point_file);
  }
  return cameras;
}

// The inputs read after the path: the template, when an output needs it, and
// the point file's settings anchored at their points.
result<run_inputs> read_run_inputs(const run_settings& s, const run_outputs& outputs,
                                   const control_point_list& control, const frame_plan& plan) {
  run_inputs inputs;
  inputs.lens = anchors_of_points(control, plan.frames);
  if (needs_template(outputs)) {
    std::optional<std::string> text = read_whole_file(s.template_file);
    if (!text) return cannot_open_template(s.template_file);
    inputs.template_text = std::move(*text);
  }
  return inputs;
}

// With a batch file, the example batch file's text, read before anything is
// written; empty without one.
result<std::string> read_run_example(const run_settings& s, const run_outputs& outputs) {
  if (outputs.batch_file.empty()) return std::string();
  return read_example(s.example_batch_file);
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

// What the writers share of a run once its path and cameras are made.
struct writer_input {
  const run_settings& settings;
  const run_outputs& outputs;
  const run_path& path;
  const run_inputs& inputs;
  const std::vector<frame_camera>& cameras;
  const std::vector<frame_lens>& lenses;  // one per camera; empty: the run sets no lens
  const std::string& example_text;        // the example batch file's, with -b
};

// The mode's output: the test scene, the preview, the animation or the frame
// scripts, under the outputs list's names. The frames' writers warn first of
// a view near vertical that keeps POV-Ray's sky.
status write_mode_output(const writer_input& w, const template_pieces* pieces,
                         const look_rule& rule, console& out) {
  const run_settings& s = w.settings;
  const camera_path& camera = w.path.camera;
  switch (w.outputs.mode) {
    case output_mode::test_scene:
      return write_test_scene(w.inputs.template_text, w.outputs.mode_files[0], camera.position,
                              s.point_file, out, camera.key_positions);
    case output_mode::preview:
      return show_preview(s, w.path, out);
    case output_mode::animation:
    case output_mode::frames:
      break;
  }
  if (std::optional<std::string> warning = near_vertical_warning(w.cameras, rule)) {
    warn(out, *warning);
  }
  if (std::optional<std::string> warning = bank_warning(camera, rule)) warn(out, *warning);
  if (w.outputs.mode == output_mode::animation) {
    return write_animation({s.animation_name, s.fixed_look_at_text, w.outputs.mode_files}, *pieces,
                           w.cameras, w.lenses, out);
  }
  return write_frame_scripts({w.outputs.mode_files, s.fixed_look_at_text}, *pieces, w.cameras,
                             w.lenses, out);
}

// After the mode's output: the batch file, then the motion report, each when
// the outputs list holds it.
status write_batch_and_report(const writer_input& w, const frame_plan& plan, double camera_angle,
                              console& out) {
  const run_settings& s = w.settings;
  if (!w.outputs.batch_file.empty()) {
    const batch_job job{w.outputs.batch_file, s.example_batch_file, plan};
    if (status bad = write_batch_file(job, w.example_text, out)) return bad;
  }
  if (w.outputs.report_file.empty()) return std::nullopt;
  const report_job job{
      w.outputs.report_file, s.orientation.up.value_or(pov_ray_up), {camera_angle, s.report.fps}};
  return write_motion_report(job, w.cameras, w.lenses, out);
}

// Each --export file, in the order given, written whole or not at all.
status write_exports(const writer_input& w, double camera_angle) {
  if (w.outputs.export_files.empty()) return std::nullopt;
  const run_settings& s = w.settings;
  std::span<const point> target;
  if (w.path.target) target = w.path.target->position;
  const export_scene scene{
      w.cameras, w.lenses,     w.path.camera.position, w.path.camera.control_points,
      target,    camera_angle, s.exports.aspect,       s.report.fps};
  for (const std::string& name : w.outputs.export_files) {
    const std::string bytes = export_file(*export_format_of(name), scene);
    if (!write_file_atomically(name, bytes)) return cannot_write_file(name);
  }
  return std::nullopt;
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
  const run_outputs outputs = plan_outputs(settings, plan);
  if (status clash = check_outputs(settings, plan, outputs)) return clash;

  const result<run_path> path = compute_path(settings, *control, plan, out);
  if (!path) return path.error();
  if (!flush_console(out)) return standard_output_failed();

  const result<run_inputs> inputs = read_run_inputs(settings, outputs, *control, plan);
  if (!inputs) return inputs.error();
  return write_outputs(settings, plan, outputs, *path, *inputs, out);
}

// The failure's message on standard output; when the file layer failed, its
// errno on standard error, after the message has been shown.
void print_failure(const failure& f, console& out) {
  out.out << failure_text(f);
  if (f.error_number == 0) return;
  flush_console(out);
  warn(out, file_error_text(f));
}

// The warning of --focus on a template whose camera cannot blur.
void warn_unfocused(const run_settings& s, const template_pieces& pieces, console& out) {
  if (s.camera.focus && !(pieces.lens.aperture && pieces.lens.blur_samples)) {
    warn(out, row_text(message_kind::focus_without_aperture, {s.template_file}));
  }
}

}  // namespace

status write_outputs(const run_settings& s, const frame_plan& plan, const run_outputs& outputs,
                     const run_path& path, const run_inputs& inputs, console& out) {
  std::string storage;
  const template_cut cut = cut_template(inputs.template_text, storage);
  if (needs_camera_section(outputs) && !cut.pieces) return cut.pieces.error();
  look_rule rule = run_look_rule(s);
  if (rolls(inputs.lens)) rule.orientation.level = true;
  std::vector<frame_camera> cameras;
  std::vector<frame_lens> lenses;
  if (needs_cameras(outputs)) {
    result<std::vector<frame_camera>> computed = run_cameras(s, rule, plan, path);
    if (!computed) return computed.error();
    cameras = std::move(*computed);
    if (status bad = apply_run_lens(s, inputs.lens, cut.camera_angle, cameras, lenses)) return bad;
  }
  if (needs_camera_section(outputs)) warn_unfocused(s, *cut.pieces, out);
  const result<std::string> example = read_run_example(s, outputs);
  if (!example) return example.error();
  const writer_input w{s, outputs, path, inputs, cameras, lenses, *example};
  const template_pieces* pieces = cut.pieces ? &*cut.pieces : nullptr;
  if (status bad = write_mode_output(w, pieces, rule, out)) return bad;
  if (status bad = write_batch_and_report(w, plan, cut.camera_angle, out)) return bad;
  return write_exports(w, cut.camera_angle);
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
