#pragma once

// The run, in one pass: the command line, the control points, the frame plan
// and the list of the run's outputs, the checks of that list, the path, the
// inputs read after it (the template), the template scanned once, the frames'
// cameras computed once, the output mode, the batch file and the motion
// report.

#include "common/console.h"
#include "common/failure.h"
#include "driver/command_line.h"
#include "driver/run_lens.h"
#include "driver/run_outputs.h"
#include "script/frame_name.h"
#include "spline/camera_path.h"

#include <string>

// Runs travoy with the command line `argv` (argv[0] is the program), printing
// on `out`. Returns the exit status: 0 on success, 255 after an error message
// (on out.warnings when out.out itself has failed).
int run(int argc, const char* const argv[], console& out);

// The inputs a run reads once its path is made.
struct run_inputs {
  std::string template_text;  // the template as read, when an output needs it; else empty
  point_lens lens;            // the point file's keyed settings, anchored at their points
};

// The outputs of a run whose path is made and whose outputs are checked: the
// template scanned once, the frames' cameras computed once when an output
// needs them, then the mode's output (the test scene, the preview, the
// animation or the frame scripts), the batch file and the motion report, each
// under its name in `outputs`. A template without a camera section (when the
// mode copies it around its camera) or a camera that cannot be computed fails
// before any file is written.
status write_outputs(const run_settings& settings, const frame_plan& plan,
                     const run_outputs& outputs, const run_path& path, const run_inputs& inputs,
                     console& out);
