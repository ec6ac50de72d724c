#pragma once

// The command line: two names, at most four switches and any number of long
// options (--NAME or --NAME=VALUE, from the third argument on). Every switch
// and long option is one row of the option table, which the parser, the help
// screen and the man page's list of options (driver/man_options.cc) all read.

#include "cameras/cameras.h"
#include "common/failure.h"
#include "common/limits.h"
#include "common/point.h"
#include "export/camera_export.h"
#include "motion/motion_report.h"
#include "preview/view_plane.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The motion report, set by long options: none without --report.
struct report_options {
  std::string name;  // --report=NAME: write NAME.csv and print a summary; empty: no report
  int fps = default_report_fps;  // --fps=N: the frame rate the report judges pans at
  bool fps_given = false;        // --fps was given
};

// The files the cameras are exported to, set by long options: none without
// --export.
struct export_options {
  std::vector<std::string> files;  // --export=FILE, each time it is given, in order
  aspect_ratio aspect{};           // --aspect=W:H: the picture's shape
  bool aspect_given = false;       // --aspect was given
};

// How the camera moves and where it looks, set by long options; all off by
// default, which samples the path at evenly spaced parameter values and looks
// at the next frame's position.
struct camera_options {
  bool even = false;        // --even: positions evenly spaced by arc length
  int ease_frames = 0;      // --ease=N: speed ramps over the first and last N frames
  double ahead = 0.0;       // --ahead=D: look D scene units further along; 0 when not given
  std::string target_file;  // --target=FILE: look at the matching position of this path
  bool loop = false;        // --loop: a closed path as one periodic B-spline
  bool through = false;     // --through: the path passes through every control point
  bool keys = false;        // --keys: a fourth number on a point's line is its frame
  bool dolly_zoom = false;  // --dolly-zoom: the angle holds the look point's size in the picture
  bool focus = false;       // --focus: the focal point is the look point
  // --steady[=SECONDS]: the views smoothed over that width; 0: not.
  double steady_seconds = 0.0;
  // --turn-limit=DEG: the most the view turns in a frame; 0: no limit.
  double turn_limit = 0.0;
};

// The spline's degree when -p gives none (or 0).
inline constexpr int default_degree = 3;

// The frames of a run whose -f gives no positive count.
inline constexpr int default_frame_count = 100;

// Everything the command line decides about a run.
struct run_settings {
  int num_frames = -1;            // frames asked for; at least 1 once parsing succeeded
  bool frames_defaulted = false;  // no positive -f: the default count, which the run tells
  int degree = default_degree;    // polynomial degree of the spline
  std::optional<view_plane>
      preview_plane;  // the plane to preview instead of writing; none: no preview
  bool test_scene = false;
  bool batch = false;
  std::string point_file;
  std::string template_file;
  std::string batch_file;          // batch file to write (-b)
  std::string base_name_override;  // base name of the output scripts (-o), or empty
  bool override_given = false;     // -o was given, even with a name that is all extension
  std::string example_batch_file{default_example_batch_file};
  std::string fixed_look_at_text;            // fixed look_at vector text (-l), or empty
  std::optional<point> fixed_look_at_point;  // that text as three numbers, when it is
  camera_options camera;
  up_rule orientation;         // --up, --level, --bank: the sky vectors
  std::string animation_name;  // --animation=NAME: one POV-Ray animation, or empty
  report_options report;
  export_options exports;
};

// A switch ("-f250", "/f250": a letter, its value right after it) or a long
// option ("--ease=3").
enum class option_kind { switch_letter, long_name };

// How an option's value stands in the help screen and the man page: none,
// after the name, or after it in brackets, as one that may be left out.
enum class option_value { none, required, optional };

// What an option's parser gets of the argument that names it.
struct option_text {
  std::string_view arg;           // the whole argument as typed, for messages
  std::string_view value;         // a switch's text after its letter; a long option's after '='
  std::string_view template_arg;  // the second argument as typed
};

// One row of the option table. A switch ("-f250" or "/f250") is found by the
// letter after its '-' or '/', and its parser reads whatever follows that
// letter; a long option ("--ease=3") is found by its whole name, and the value
// the row asks for is checked before its parser sees it (--NAME=VALUE with
// some VALUE, or --NAME alone).
struct option_row {
  option_kind kind = option_kind::switch_letter;
  // The name as typed after the dashes ("f", "ease"). A switch row may have
  // several spellings ("xy", "xz", "yz"): it takes every switch that starts
  // with one of their first letters.
  std::array<std::string_view, 3> names{};
  option_value value = option_value::none;
  std::string_view placeholder;  // the value in the man page ("number"); "--ease=N" in the help
  std::string_view help_value;   // a switch's value in the help screen ("(# frames)")
  std::string_view help;         // what the help line says the option does, "{}" its default
  status (*parse)(const option_text& text, run_settings& settings) = nullptr;
  std::string (*help_default)() = nullptr;  // the default the help line names, from its constant
};

// The option table: the switches in the order of the help screen, then the
// long options.
std::span<const option_row> option_table();

// The spellings of a row ("xy", "xz", "yz"; "f").
std::span<const std::string_view> names_of(const option_row& row);

// The settings of the arguments (argv[0] is the program), or the refusal,
// which failure_text shows with the help screen after it. Prints nothing: the
// driver prints opening_text of the settings.
result<run_settings> read_command_line(int argc, const char* const argv[]);

// What a run prints once its command line is read: the title banner and,
// when -f gave no positive count, the default-frames message.
std::string opening_text(const run_settings& settings);

// The help screen: the classic lines, one line per long option, and where
// the manual is.
std::string help_text();

// The text asked for by `--help` or `--version` as the only argument: the
// help screen or the version line; nothing for any other command line.
std::optional<std::string> requested_text(int argc, const char* const argv[]);

// What the driver prints for a failure: its message, and after a refusal of
// the command line the help screen.
std::string failure_text(const failure& f);

// The title banner with its attribution and blank line.
std::string banner_text();
