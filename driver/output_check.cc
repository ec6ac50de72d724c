#include "driver/output_check.h"

#include "motion/motion_report.h"

#include "batch/batch_file.h"
#include "common/file_io.h"
#include "common/limits.h"
#include "script/animation_writer.h"
#include "script/frame_name.h"
#include "testscene/test_scene.h"

#include <algorithm>
#include <vector>

namespace {

failure would_overwrite(const std::string& name) {
  return {message_kind::would_overwrite_input, name};
}

// With -b, the frame names stand in the batch file as typed, so one that a
// shell would read as syntax, or that POV-Ray cannot take, is refused. The
// names differ only in their digits, so the first frame's name speaks for all.
status check_batch_names(const run_settings& s, const frame_plan& plan) {
  if (!s.batch) return std::nullopt;
  return batch_name_refusal(frame_name(plan.base, 1));
}

// With --animation, POV-Ray reads the name in NAME.ini, in NAME.pov's strings
// and as the argument NAME.ini, so a name it cannot take there is refused.
status check_animation_name(const run_settings& s) {
  if (s.animation_name.empty() || renderable_animation_name(s.animation_name)) return std::nullopt;
  return failure{message_kind::unsafe_animation_name, s.animation_name};
}

// The outputs of the mode that runs, in the order they are written; calls
// `visit` with each name until it returns a failure.
template <typename Visit>
status for_each_mode_output(const run_settings& s, const frame_plan& plan, Visit visit) {
  if (s.test_scene) return visit(test_scene_name(s.template_file, s.base_name_override));
  if (s.preview_plane) return std::nullopt;
  if (!s.animation_name.empty()) {
    for (const std::string& name : animation_file_names(s.animation_name, plan.frames)) {
      if (status clash = visit(name)) return clash;
    }
    return std::nullopt;
  }
  for (int i = 1; i <= plan.frames; ++i) {
    if (status clash = visit(frame_name(plan.base, i) + std::string(script_extension)))
      return clash;
  }
  return std::nullopt;
}

}  // namespace

status check_outputs(const run_settings& s, const frame_plan& plan) {
  if (status unsafe = check_batch_names(s, plan)) return unsafe;
  if (status unsafe = check_animation_name(s)) return unsafe;
  // Only inputs that exist can be lost; a missing one is reported by its reader.
  std::vector<file_location> inputs;
  std::vector<std::string> input_names{s.point_file, s.template_file};
  if (s.batch) input_names.push_back(s.example_batch_file);
  if (!s.camera.target_file.empty()) input_names.push_back(s.camera.target_file);
  for (const std::string& name : input_names) {
    file_location where = locate_file(name);
    if (where.exists) inputs.push_back(where);
  }
  auto is_input = [&inputs](const file_location& where) {
    return std::any_of(inputs.begin(), inputs.end(),
                       [&where](const file_location& input) { return same_file(input, where); });
  };

  std::optional<file_location> batch;
  if (s.batch) batch = locate_file(s.batch_file);
  std::optional<file_location> report;
  if (!s.report.name.empty()) report = locate_file(motion_report_file(s.report.name));
  auto same_name = [](const file_location& where) {
    return failure{message_kind::same_output_name, where.name};
  };
  status clash = for_each_mode_output(s, plan, [&](const std::string& name) {
    file_location where = locate_file(name);
    if (is_input(where)) return status(would_overwrite(name));
    if (batch && same_file(*batch, where)) return status(same_name(*batch));
    if (report && same_file(*report, where)) return status(same_name(*report));
    return status();
  });
  if (clash) return clash;
  if (batch && is_input(*batch)) return would_overwrite(s.batch_file);
  if (report && is_input(*report)) return would_overwrite(report->name);
  if (report && batch && same_file(*report, *batch)) return same_name(*report);
  return std::nullopt;
}
