#pragma once

// The run: command line, control points, path, one output mode, batch file.

#include "cameras/cameras.h"
#include "common/console.h"
#include "common/failure.h"
#include "driver/command_line.h"
#include "driver/run_outputs.h"
#include "script/frame_name.h"
#include "spline/camera_path.h"

#include <string_view>
#include <vector>

// Runs travoy with the command line `argv` (argv[0] is the program), printing
// on `out`. Returns the exit status: 0 on success, 255 after an error message
// (on out.warnings when out.out itself has failed).
int run(int argc, const char* const argv[], console& out);

// The frames of a run whose path is made: the template (`template_text`) cut
// around its camera, every frame's camera (left in `cameras`, for the motion
// report), then the frame scripts or, with --animation, the animation. A
// template without a camera section or a camera that cannot be computed fails
// before any file is written.
status write_frame_output(const run_settings& settings, const frame_plan& plan,
                          const run_outputs& outputs, const run_path& path,
                          std::string_view template_text, std::vector<frame_camera>& cameras,
                          console& out);
