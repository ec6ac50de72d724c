#pragma once

// Support for end-to-end tests: run the built travoy in a fresh directory and
// look at what it printed and wrote.

#include "common/point.h"
#include "tests/test_support.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A tmpfs of 64 KB mounted at `at` while the object lives (mounting needs root).
struct small_disk {
  explicit small_disk(const std::filesystem::path& at);
  ~small_disk();
  small_disk(const small_disk&) = delete;
  small_disk& operator=(const small_disk&) = delete;

  std::filesystem::path path;
  bool mounted = false;
};

struct run_result {
  int exit_status = -1;  // the exit status, or 128 + signal number when killed
  int signal = 0;        // the signal that ended the run, or 0 when it exited
  std::string out;       // everything written to standard output
  std::string err;       // everything written to standard error
};

// How a run is set up beyond its arguments.
struct launch_options {
  std::string standard_output;           // a file to open standard output on ("": captured)
  bool close_standard_output = false;    // start with standard output closed instead
  std::size_t address_space_limit = 0;   // bytes of address space the run may use (0: no limit)
  std::vector<std::string> environment;  // NAME=VALUE entries set for the run on top of the test's
};

// Runs travoy with `args` in `dir`, with no standard input, no controlling
// terminal and no descriptor of the test's beyond the three standard ones,
// and waits for it.
run_result run_travoy(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const launch_options& options = {});

// Runs any program (looked up on PATH when `program` has no '/') the same way.
run_result run_program(const std::filesystem::path& dir, const std::string& program,
                       const std::vector<std::string>& args, const launch_options& options = {});

// A run started in the background (never with a core dump).
struct started_run {
  int pid = -1;
  std::string out_name;  // where its standard output is captured
  std::string err_name;  // where its standard error is captured
};

started_run start_program(const std::filesystem::path& dir, const std::string& program,
                          const std::vector<std::string>& args, const launch_options& options = {});
started_run start_travoy(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const launch_options& options = {});

// Everything the run has written to standard output so far.
std::string output_so_far(const started_run& run);

// Waits for the run to end and collects what it printed. Throws when the run
// cannot be waited for (it was already).
run_result wait_for(started_run& run);

// An open path of four points, as a point file.
inline const std::string four_points = "0 0 0\n1 0 0\n2 1 0\n3 1 1\n";

// A template that is a camera section and nothing else.
inline const std::string camera_template =
    "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}\n";

// Writes the inputs of a run into `dir`: `points` as path.3D, `scene` as
// scene.pov and, unless `example` is empty, `example` as 3dsample.bat.
void write_inputs(const std::filesystem::path& dir, const std::string& points,
                  const std::string& scene, const std::string& example = "");

// `base` followed by `i` zero-padded to `width` digits: numbered_name("scene", 3, 7) is
// "scene007".
std::string numbered_name(const std::string& base, int width, int i);

// The vector written after `keyword` ("location", "look_at", "sky") in a
// frame script, as numbers; fails the current test when the script has no
// such vector of three numbers.
point script_vector(const std::string& script, const std::string& keyword);

// The error message at the end of a run's output, or "" when there is none.
std::string error_part(const std::string& out);

// The path of the built travoy binary.
std::string travoy_binary();

// The environment entries that preload the file-fault shim into a run with
// `faults` (CALL=ERROR pairs, as tests/file_faults_shim.cc describes).
std::vector<std::string> file_faults_environment(const std::string& faults);

// The help screen, as travoy prints it.
std::string help_screen();

// The title banner printed when the command line is accepted.
std::string title_banner();

// The banner followed by the default-frames message.
std::string banner_with_default_frames();

// A run the camera options refuse: its point file (written as path.3D), the
// arguments after the point file and the template, the message its output
// ends with, and a target file (written as aim.3d when not empty).
struct refused_run {
  const char* what;
  std::string points;
  std::vector<std::string> args;
  std::string message;
  std::string target = "";
};

// Runs `c` (with -b, so that not even the batch file may appear) in a fresh
// directory with the camera-only template, and expects exit status 255, the
// message, and no file but the inputs.
void expect_refusal(const refused_run& c);

// One way of running travoy on the inputs write_inputs() writes: its name,
// the arguments that choose it, and the files it writes besides the inputs
// (and besides what the options under test add).
struct mode_run {
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> files;
};

// Every output mode of a run of nine frames: the frame scripts, an animation
// (fly), the test scene and a preview without a terminal.
std::vector<mode_run> nine_frame_output_modes();

// A run refused before it writes: the inputs it finds besides path.3D and
// scene.pov (the camera-only template), its arguments, the error message its
// output ends with, and a directory made before it.
struct clashing_run {
  std::string name;
  std::map<std::string, std::string> inputs;
  std::vector<std::string> args;
  std::string message;
  std::string directory{};
};

// Runs `c` in a fresh directory with `points` as path.3D and expects exit
// status 255, the message, and every file as it was before the run.
void expect_nothing_written(const clashing_run& c, const std::string& points = four_points);
