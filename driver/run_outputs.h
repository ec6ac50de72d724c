#pragma once

// The run's outputs, listed once beside the frame plan: the output mode and
// every file the run will write, in the order it writes them, and what the
// outputs need of the run (the template, the frames' cameras). The guard
// checks these names before anything is written, and the writers write them.

#include "driver/command_line.h"
#include "script/frame_name.h"

#include <string>
#include <vector>

// The one output mode of a run, in the order the options choose it: the test
// scene (-t) over the preview (-xy, -xz, -yz) over the animation
// (--animation) over the frame scripts.
enum class output_mode { test_scene, preview, animation, frames };

struct run_outputs {
  output_mode mode = output_mode::frames;
  // The mode's files in the order written: the test scene; the animation's
  // include files, NAME.pov and NAME.ini (animation_file_names); the frame
  // scripts in frame order; none for the preview.
  file_names mode_files;
  std::string batch_file;                 // with -b; empty: none
  std::string report_file;                // with --report (motion_report_file_name); empty: none
  std::vector<std::string> export_files;  // with --export, in the order given and written
};

// What the outputs need of the run, following from the mode and the side
// outputs. The animation and the frame scripts copy the template around
// their cameras; the test scene copies it whole.
bool needs_camera_section(const run_outputs& outputs);
// The mode's cameras, the report (it measures them) and the exports (they
// hold them).
bool needs_cameras(const run_outputs& outputs);
// Every mode but the preview; the report and the exports read the template
// camera's angle.
bool needs_template(const run_outputs& outputs);

// The file a report named `name` is written to: NAME.csv, or NAME as given
// when its file part (after the last '/' or '\') holds a '.'.
std::string motion_report_file_name(std::string_view name);

// The outputs of a run with these settings and frames.
run_outputs plan_outputs(const run_settings& settings, const frame_plan& plan);
