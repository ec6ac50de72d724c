#pragma once

// The command line: two names, at most four switches and any number of long
// options (--NAME or --NAME=VALUE, from the third argument on).

#include "common/console.h"
#include "common/failure.h"

#include <string>

// Names and texts hold at most this many characters.
inline constexpr std::size_t max_name_length = 39;

// How the camera moves and where it looks, set by long options; all off by
// default, which samples the path at evenly spaced parameter values and looks
// at the next frame's position.
struct camera_options {
  bool even = false;        // --even: positions evenly spaced by arc length
  int ease_frames = 0;      // --ease=N: speed ramps over the first and last N frames
  double ahead = 0.0;       // --ahead=D: look D scene units further along; 0 when not given
  std::string target_file;  // --target=FILE: look at the matching position of this path
  bool loop = false;        // --loop: a closed path as one periodic B-spline
};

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
  camera_options camera;
  std::string animation_name;  // --animation=NAME: one POV-Ray animation, or empty
};

// Fills `settings` from the arguments (argv[0] is the program). On success
// prints the title banner and, without a positive -f, the default-frames
// message; on refusal returns the message with the help screen after it.
status read_command_line(int argc, const char* const argv[], run_settings& settings, console& out);

// The help screen: the classic lines, then one line per long option.
std::string help_text();

// The long options' lines of the help screen, each starting with "  --".
std::string long_option_help();

// The title banner with its attribution and blank line.
std::string banner_text();
