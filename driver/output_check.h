#pragma once

// The checks made before anything is written: no output of a run writes over
// one of its inputs or over another of its outputs, a batch file names only
// frames a shell reads as plain words, and an animation only a name POV-Ray
// takes.

#include "common/failure.h"
#include "driver/command_line.h"
#include "driver/run_outputs.h"
#include "script/frame_name.h"

// Checks, before anything is written, that with -b the frame names are safe
// in a batch file (batch_name_refusal), that an animation's name is one
// POV-Ray renders (renderable_animation_name), that no output of `outputs`
// (the mode's files, then the batch file, then the motion report, then the
// exported files) is one of the run's existing inputs (point file, template,
// example batch file, target path file), and that neither the batch file nor
// the report nor an export is another of the run's outputs, and that each of
// those three can be written (writable_name; else "Cannot write file"). `plan`
// names the frames.
status check_outputs(const run_settings& settings, const frame_plan& plan,
                     const run_outputs& outputs);
