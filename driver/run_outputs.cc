/*
 * Settles from the settings which mode runs, which files it writes and what must be prepared for
 * them. plan_outputs picks the mode first, since the mode's file names depend on it, and the needs
 * functions then read only the finished run_outputs. An empty batch or report name there means
 * that output is not wanted.
 */
#include "driver/run_outputs.h"

#include "common/text.h"
#include "script/animation_writer.h"
#include "testscene/test_scene.h"

namespace {

// The first match wins: a test scene goes before a preview, and a preview before an animation.
output_mode mode_of(const run_settings& s) {
  if (s.test_scene) return output_mode::test_scene;
  if (s.preview_plane) return output_mode::preview;
  if (!s.animation_name.empty()) return output_mode::animation;
  return output_mode::frames;
}

file_names mode_file_names(const run_settings& s, const frame_plan& plan, output_mode mode) {
  switch (mode) {
    case output_mode::test_scene:
      return file_names({test_scene_name(s.template_file, s.base_name_override)});
    case output_mode::preview:
      return {};
    case output_mode::animation:
      return file_names(animation_file_names(s.animation_name, plan.frames));
    case output_mode::frames:
      return file_names(plan);
  }
  return {};
}

}  // namespace

std::string motion_report_file_name(std::string_view name) {
  std::string file(name);
  // A name such as "run" becomes "run.csv", while "run.txt" is kept.
  if (!file_part_has_dot(file)) file += ".csv";
  return file;
}

run_outputs plan_outputs(const run_settings& s, const frame_plan& plan) {
  run_outputs outputs;
  outputs.mode = mode_of(s);
  outputs.mode_files = mode_file_names(s, plan, outputs.mode);
  if (s.batch) outputs.batch_file = s.batch_file;
  if (!s.report.name.empty()) outputs.report_file = motion_report_file_name(s.report.name);
  outputs.export_files = s.exports.files;
  return outputs;
}

bool needs_camera_section(const run_outputs& outputs) {
  return outputs.mode == output_mode::animation || outputs.mode == output_mode::frames;
}

bool needs_cameras(const run_outputs& outputs) {
  return needs_camera_section(outputs) || !outputs.report_file.empty() ||
         !outputs.export_files.empty();
}

// Whatever needs cameras needs the template too, but a test scene without report or exports needs
// the template and no cameras.
bool needs_template(const run_outputs& outputs) {
  return outputs.mode != output_mode::preview || !outputs.report_file.empty() ||
         !outputs.export_files.empty();
}
