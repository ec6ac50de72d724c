#pragma once

// The guard that keeps a run from writing over its own inputs.

#include "common/failure.h"
#include "driver/command_line.h"

// Checks, before anything is written, that no output of the run (frame
// scripts or test scene, then the batch file) is one of its existing inputs
// (point file, template, example batch file, target path file), and that the batch file is none
// of the run's other outputs. `num_positions` counts the path positions.
status check_outputs(const run_settings& settings, int num_positions, bool closed);
