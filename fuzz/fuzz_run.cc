// Fuzzes a whole run: a fuzzed command line over fuzzed input files, in a
// scratch directory. Whatever they hold, the run ends with status 0 or 255
// (255 after an ERROR message or the help screen), leaves every input as it
// was, and leaves no file but its inputs and the outputs its mode writes.
//
// Input: byte 0 says which input files exist (the flags below), bytes 1-2
// and 3-4 give the lengths of the point file and the template
// (little-endian); then the arguments, separated by NUL and ended by a line
// feed; then the point file, the template, and the rest is the example batch
// file. Each input is written under the name the command line gives it.

#include "fuzz/fuzz_support.h"

#include "common/console.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "input/point_file.h"
#include "script/frame_name.h"
#include "testscene/test_scene.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint8_t point_file_flag = 1;
constexpr std::uint8_t template_flag = 2;
constexpr std::uint8_t example_flag = 4;

// Runs kept fast: few frames, and degrees whose evaluation, O(degree^2) per
// position, stays cheap.
constexpr int max_frames = 200;
constexpr int max_degree = 64;

constexpr std::size_t max_arguments = 10;

struct run_input {
  std::vector<std::string> args{"travoy"};
  std::uint8_t present = 0;
  std::string point_text;
  std::string template_text;
  std::string example_text;
};

std::size_t length16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) |
         static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

std::string take(std::string_view& bytes, std::size_t size) {
  std::string piece(bytes.substr(0, size));
  bytes.remove_prefix(piece.size());
  return piece;
}

run_input decode(std::string_view bytes) {
  run_input in;
  in.present = static_cast<std::uint8_t>(bytes[0]);
  std::size_t point_size = length16(bytes, 1);
  std::size_t template_size = length16(bytes, 3);
  bytes.remove_prefix(5);
  const std::string_view args = take_line(bytes, std::string_view::npos);
  for (std::size_t start = 0; in.args.size() < max_arguments;) {
    std::size_t stop = args.find('\0', start);
    in.args.emplace_back(args.substr(start, stop - start));
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  in.point_text = take(bytes, point_size);
  in.template_text = take(bytes, template_size);
  in.example_text = bytes;
  return in;
}

// Arguments that could name a file outside the scratch directory.
bool leaves_directory(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a.find_first_of("/\\") != std::string::npos;
  });
}

// The names the run's mode and batch file may write.
std::set<std::string> possible_outputs(const run_settings& s, const std::string& point_text) {
  std::set<std::string> names;
  if (s.batch) names.insert(s.batch_file);
  if (s.test_scene) {
    names.insert(test_scene_name(s.template_file, s.base_name_override));
    return names;
  }
  int count = count_control_points(point_text);
  std::optional<control_point_list> control = read_points(point_text, count);
  bool closed = control && control->closed;
  frame_plan plan = plan_frames(s.num_frames, closed, s.template_file, s.base_name_override);
  for (int i = 1; i <= plan.frames; ++i) names.insert(frame_name(plan.base, i) + ".POV");
  return names;
}

void check_run(const run_input& in) {
  std::vector<const char*> argv;
  for (const std::string& a : in.args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(in.args.size());

  const result<run_settings> read = read_command_line(argc, argv.data());
  const bool accepted = static_cast<bool>(read);
  const run_settings settings = accepted ? *read : run_settings{};
  if (accepted && (settings.num_frames > max_frames || settings.degree > max_degree ||
                   (settings.preview_plane && !settings.test_scene))) {
    return;  // too slow for a fuzz run, or the preview
  }

  // The inputs, under the names the command line gives them.
  std::map<std::string, std::string> inputs;
  if (accepted && (in.present & point_file_flag)) inputs[settings.point_file] = in.point_text;
  if (accepted && (in.present & template_flag)) inputs[settings.template_file] = in.template_text;
  if (accepted && (in.present & example_flag))
    inputs[settings.example_batch_file] = in.example_text;
  for (const auto& [name, bytes] : inputs) write_bytes(name, bytes);
  std::erase_if(inputs, [](const auto& input) {  // names such as "." hold no file
    return file_bytes(input.first) != input.second;
  });
  std::vector<std::string> before = scratch_entries();

  std::ostringstream printed;
  console out{printed};
  int status = run(argc, argv.data(), out);
  const std::string text = printed.str();

  check(status == 0 || status == 255, "the run ends with status 0 or 255");
  if (status == 255) {
    check(text.find("\nERROR: ") != std::string::npos || text == help_text(),
          "a failed run says why");
  } else {
    check(accepted && text.find("ERROR") == std::string::npos, "a run that succeeds has no error");
  }
  for (const auto& [name, bytes] : inputs) {
    check(file_bytes(name) == bytes, "every input is left as it was");
  }
  const bool refused_before_writing =
      text.find("\nERROR: Output would overwrite input file: ") != std::string::npos ||
      text.find("\nERROR: Two outputs would have the same name: ") != std::string::npos ||
      text.find("\nERROR: Name not safe in a batch file: ") != std::string::npos;
  if (!accepted || refused_before_writing) {
    check(scratch_entries() == before, "a refused run writes nothing");
    return;
  }
  std::set<std::string> allowed = possible_outputs(settings, in.point_text);
  for (const std::string& name : before) allowed.insert(name);
  for (const std::string& name : scratch_entries()) {
    check(allowed.contains(name), "no file but the inputs and the mode's outputs");
  }
  if (status == 0) {
    for (const std::string& name : possible_outputs(settings, in.point_text)) {
      check(file_bytes(name).size() > 0 || name == settings.batch_file,
            "a run that succeeds writes every output");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = as_text(data, size);
  if (bytes.size() < 5) return 0;
  run_input in = decode(bytes);
  if (leaves_directory(in.args)) return 0;
  check_run(in);
  clear_scratch_directory();
  return 0;
}
