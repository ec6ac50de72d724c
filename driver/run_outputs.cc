#include "driver/run_outputs.h"

#include "script/animation_writer.h"
#include "testscene/test_scene.h"

namespace {

output_mode mode_of(const run_settings& s) {
  if (s.test_scene) return output_mode::test_scene;
  if (s.preview_plane) return output_mode::preview;
  if (!s.animation_name.empty()) return output_mode::animation;
  return output_mode::frames;
}

std::vector<std::string> mode_file_names(const run_settings& s, const frame_plan& plan,
                                         output_mode mode) {
  switch (mode) {
    case output_mode::test_scene:
      return {test_scene_name(s.template_file, s.base_name_override)};
    case output_mode::preview:
      return {};
    case output_mode::animation:
      return animation_file_names(s.animation_name, plan.frames);
    case output_mode::frames:
      return frame_script_names(plan);
  }
  return {};
}

}  // namespace

std::string motion_report_file_name(std::string_view name) { return std::string(name) + ".csv"; }

run_outputs plan_outputs(const run_settings& s, const frame_plan& plan) {
  run_outputs outputs;
  outputs.mode = mode_of(s);
  outputs.mode_files = mode_file_names(s, plan, outputs.mode);
  // The test scene copies the template; the animation and the frame scripts
  // copy it around their cameras.
  const bool writes_cameras =
      outputs.mode == output_mode::animation || outputs.mode == output_mode::frames;
  outputs.needs_template = outputs.mode != output_mode::preview;
  outputs.needs_cameras = writes_cameras;
  if (s.batch) outputs.batch_file = s.batch_file;
  if (!s.report.name.empty()) {
    outputs.report_file = motion_report_file_name(s.report.name);
    // The report measures the cameras and reads the template camera's angle.
    outputs.needs_template = true;
    outputs.needs_cameras = true;
  }
  if (!s.exports.files.empty()) {
    outputs.export_files = s.exports.files;
    // An export holds the cameras and the field of view of the template's.
    outputs.needs_template = true;
    outputs.needs_cameras = true;
  }
  return outputs;
}
