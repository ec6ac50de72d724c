#pragma once

// The run: command line, control points, path, one output mode, batch file.

#include "common/console.h"

// Runs travoy with the command line `argv` (argv[0] is the program), printing
// on `out`. Returns the exit status: 0 on success, 255 after an error message
// (on out.warnings when out.out itself has failed).
int run(int argc, const char* const argv[], console& out);
