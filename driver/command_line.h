#pragma once

// The command line: two names and at most four switches.

#include <string>

#include "common/console.h"
#include "common/failure.h"

// Names and texts hold at most this many characters.
inline constexpr std::size_t max_name_length = 39;

// Everything the command line decides about a run.
struct run_settings {
  int num_frames = -1;  // frames asked for; at least 1 once parsing succeeded
  int degree = 3;       // polynomial degree of the spline
  int view = 0;         // preview plane: 0 none, 1 xy, 2 xz, 3 yz
  bool test_script = false;
  bool batch = false;
  std::string point_file;
  std::string script_file;
  std::string out_file;       // batch file to write (-b)
  std::string override_file;  // base name of the output scripts (-o), or empty
  std::string example_file = "3dsample.bat";
  std::string static_look_at;  // fixed look_at vector text (-l), or empty
};

// Fills `settings` from the arguments (argv[0] is the program). On success
// prints the title banner and, without a positive -f, the default-frames
// message; on refusal returns the message with the help screen after it.
status read_command_line(int argc, const char* const argv[], run_settings& settings,
                         console& out);

// The help screen.
std::string help_text();

// The title banner with its attribution and blank line.
std::string banner_text();
