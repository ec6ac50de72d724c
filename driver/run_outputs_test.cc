/*
 * Checks the planning of a run's outputs through its results alone: run settings and a frame plan
 * go into plan_outputs, and the mode, file names and needs that follow are compared with expected
 * values. Each planning test starts from settings_of and switches on just the options it is about.
 * The naming rule for reports is tested directly on motion_report_file_name.
 */
#include "driver/run_outputs.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copied into a vector so that a mismatch in count, order or spelling fails one EXPECT_EQ.
std::vector<std::string> listed(const file_names& names) {
  std::vector<std::string> all;
  for (std::size_t k = 0; k < names.size(); ++k) all.push_back(names[k]);
  return all;
}

// The 3 frames here match the 3 that the tests pass to plan_frames; keep the two in step.
run_settings settings_of(std::string template_file) {
  run_settings s;
  s.num_frames = 3;
  s.template_file = std::move(template_file);
  return s;
}

}  // namespace

TEST(PlanOutputs, OneModeWithItsFilesInWritingOrderAndWhatItNeeds) {
  struct row {
    const char* name;
    bool test_scene;
    bool preview;
    std::string animation;
    output_mode mode;
    std::vector<std::string> files;
    bool needs_template;
    bool needs_camera_section;
    bool needs_cameras;
  };
  // clang-format off
  const std::vector<row> rows{
      {"frames", false, false, "", output_mode::frames,
       {"scene1.POV", "scene2.POV", "scene3.POV"}, true, true, true},
      {"animation", false, false, "fly", output_mode::animation,
       {"fly_1.inc", "fly.pov", "fly.ini"}, true, true, true},
      {"preview over the animation", false, true, "fly", output_mode::preview,
       {}, false, false, false},
      {"test scene over the preview", true, true, "", output_mode::test_scene,
       {"scene_3D.POV"}, true, false, false},
  };
  // clang-format on

  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    run_settings s = settings_of("scene.pov");
    s.test_scene = r.test_scene;
    // Left unset otherwise, since a plane that is set is what asks for the preview.
    if (r.preview) s.preview_plane = view_plane::xy;
    s.animation_name = r.animation;
    const run_outputs outputs = plan_outputs(s, plan_frames(3, false, s.template_file, ""));
    EXPECT_EQ(outputs.mode, r.mode);
    EXPECT_EQ(listed(outputs.mode_files), r.files);
    EXPECT_EQ(needs_template(outputs), r.needs_template);
    EXPECT_EQ(needs_camera_section(outputs), r.needs_camera_section);
    EXPECT_EQ(needs_cameras(outputs), r.needs_cameras);
    EXPECT_EQ(outputs.batch_file, "");
    EXPECT_EQ(outputs.report_file, "");
  }
}

TEST(PlanOutputs, TheBatchFileAndTheReportAreListedAndTheReportNeedsCameras) {
  run_settings s = settings_of("scene.pov");
  // The test scene alone needs no cameras, so the true expected below can come only from the
  // report.
  s.test_scene = true;
  s.batch = true;
  s.batch_file = "job.BAT";
  s.report.name = "motion";
  const run_outputs outputs = plan_outputs(s, plan_frames(3, false, s.template_file, ""));
  EXPECT_EQ(outputs.batch_file, "job.BAT");
  EXPECT_EQ(outputs.report_file, "motion.csv");
  EXPECT_TRUE(needs_cameras(outputs));

  // The report name is still set: a preview alone needs no template, so here the report must be
  // what asks for it.
  s.test_scene = false;
  s.preview_plane = view_plane::yz;
  EXPECT_TRUE(needs_template(plan_outputs(s, plan_frames(3, false, s.template_file, ""))));
}

// A dot in a directory does not count, so shots.v2/motion still gains .csv, while a bare trailing
// dot, as in fly., is enough to keep the name.
TEST(MotionReportFileName, AddsCsvOnlyWhenTheFilePartHasNoDot) {
  const std::pair<const char*, const char*> rows[] = {
      {"motion", "motion.csv"},
      {"motion.csv", "motion.csv"},
      {"motion.txt", "motion.txt"},
      {"shots/motion", "shots/motion.csv"},
      {"shots.v2/motion", "shots.v2/motion.csv"},
      {"shots\\motion", "shots\\motion.csv"},
      {"fly.", "fly."},
  };
  for (const auto& [name, file] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(motion_report_file_name(name), file);
  }
}
