// Fuzzes the command line parser: the arguments are the input's bytes split at
// each NUL, after the program name.

#include "fuzz/fuzz_support.h"

#include "common/console.h"
#include "common/limits.h"
#include "driver/command_line.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// More arguments than this only repeat what the parser refuses at the fifth switch.
constexpr std::size_t max_arguments = 16;

// Always yields the program name and at least one argument: empty input gives one empty string,
// and "a" followed by a NUL gives "a" and "". The program name counts towards max_arguments, so at
// most 15 come from the input and the bytes after the fifteenth are dropped.
std::vector<std::string> split_arguments(std::string_view bytes) {
  std::vector<std::string> args{"travoy"};
  std::size_t start = 0;
  while (args.size() < max_arguments) {
    std::size_t end = bytes.find('\0', start);
    // Without a further NUL, end is npos and the length is huge, which substr cuts at the end of
    // the bytes. After a final NUL, start equals the size, which substr still accepts, giving an
    // empty string.
    args.emplace_back(bytes.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return args;
}

bool fits(const std::string& name) { return name.size() <= max_name_length; }

// The file part's rules written out here, not taken from common/text.h, so
// that the check does not rest on the code the parser uses.
std::size_t file_start(std::string_view name) {
  // Both separators count on every system, so "a\b/c" has its file part at offset 4.
  std::size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The search starts at the file part, so a dot in a directory does not count: "a.b/c" has none,
// "a.b/c.d" has one. A name ending in a separator has an empty file part and so no dot.
bool file_part_has_dot(std::string_view name) {
  return name.find('.', file_start(name)) != std::string_view::npos;
}

// A positional name is its argument whole, with the default extension when
// the argument's file part has no '.'.
bool is_positional_name(const std::string& name, const std::string& arg,
                        const std::string& extension) {
  // With ".3D", "a.b/c" must become "a.b/c.3D", while "c." already holds a dot and stays as it is.
  return name == (file_part_has_dot(arg) ? arg : arg + extension);
}

void check_accepted(const std::vector<std::string>& args, const run_settings& s,
                    const std::string& printed) {
  std::size_t switches = 0;
  // Index 0 is the program name and 1 and 2 are the two names, so counting starts at 3. Arguments
  // that begin with "--" are left out of the limit of four.
  for (std::size_t i = 3; i < args.size(); ++i) switches += args[i].starts_with("--") ? 0 : 1;
  check(args.size() >= 3 && switches <= 4, "accepted: two names and at most four switches");
  std::string banner = banner_text();
  check(printed == banner || printed == banner + "No frame number specified, defaulting to 100.\n",
        "accepted: the banner, and the default-frames message at most");
  // This holds one way only: 100 frames without the message is also accepted, since the count may
  // have been given.
  check(printed == banner || s.num_frames == 100, "the default-frames message means 100 frames");
  check(s.num_frames >= 1 && s.num_frames <= max_count, "1 <= num_frames <= 32767");
  check(s.degree >= 0 && s.degree <= max_count, "0 <= degree <= 32767");
  // The casts test the stored number itself, so a value outside the enumeration is caught too.
  check(!s.preview_plane ||
            (static_cast<int>(*s.preview_plane) >= 1 && static_cast<int>(*s.preview_plane) <= 3),
        "the preview plane is none, xy, xz or yz");
  check(fits(s.point_file) && fits(s.template_file) && fits(s.batch_file) &&
            fits(s.base_name_override) && fits(s.example_batch_file) && fits(s.camera.target_file),
        "every name fits the system's path limit");
  check(s.fixed_look_at_text.size() <= max_look_at_length, "the -l text fits its limit");
  check(is_positional_name(s.point_file, args[1], ".3D"), "point file name from argument 1");
  check(is_positional_name(s.template_file, args[2], ".POV"), "template name from argument 2");
  check(s.batch == !s.batch_file.empty(), "a batch file has a name exactly when -b is given");
  check(!s.example_batch_file.empty(), "an example batch file is always named");
  check(!file_part_has_dot(s.base_name_override), "the override base's file part holds no '.'");
  check(s.animation_name.empty() ||
            (!s.override_given && !s.batch && !s.test_scene && !s.preview_plane),
        "--animation goes with none of -o, -b, -t and a preview");
  check(s.report.fps >= 1 && s.report.fps <= max_count, "1 <= --fps <= 32767");
  check(s.report.name.empty() || s.fixed_look_at_text.empty() || s.fixed_look_at_point,
        "--report goes with a -l vector only when it is three numbers");
  for (const std::string& name : s.exports.files) {
    check(fits(name) && export_format_of(name), "every export is named and has a known ending");
  }
  check(s.exports.files.empty() || s.fixed_look_at_text.empty() || s.fixed_look_at_point,
        "--export goes with a -l vector only when it is three numbers");
  // One quotient covers both numbers: a zero height gives infinity or NaN, and a zero width gives
  // 0, all of which fail below.
  const double aspect = s.exports.aspect.width / s.exports.aspect.height;
  check(std::isfinite(aspect) && aspect > 0.0, "the aspect ratio is a finite positive number");
  // Infinity passes the first comparison, so isfinite is needed as well; NaN fails both.
  check(s.camera.steady_seconds >= 0.0 && std::isfinite(s.camera.steady_seconds),
        "--steady's width is finite and not negative");
  check(s.camera.turn_limit >= 0.0 && s.camera.turn_limit <= 180.0, "0 <= --turn-limit <= 180");
  check(s.camera.turn_limit == 0.0 || (!s.camera.keys && s.fixed_look_at_text.empty() &&
                                       s.camera.target_file.empty() && s.camera.ahead == 0.0),
        "--turn-limit goes with none of --keys, -l, --target and --ahead");
  // Compared with a default-constructed value, so the check follows a changed default. Only an
  // aspect that differs from it demands an export.
  const aspect_ratio default_aspect{};
  check((s.exports.aspect.width == default_aspect.width &&
         s.exports.aspect.height == default_aspect.height) ||
            !s.exports.files.empty(),
        "an aspect is set only with --export");
  check(s.report.fps == report_options{}.fps || !s.report.name.empty() ||
            !s.exports.files.empty() || s.camera.steady_seconds > 0.0,
        "a frame rate is set only with --report, --export or --steady");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = split_arguments(as_text(data, size));
  std::vector<const char*> argv;
  // The pointers refer into the strings of args, so args must be complete and stay unchanged until
  // the parser is done. No argument holds a NUL, so c_str loses nothing.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // Ends the array as main's argv ends; the count passed below leaves it out.
  argv.push_back(nullptr);

  const result<run_settings> read = read_command_line(static_cast<int>(args.size()), argv.data());
  if (read) {
    check_accepted(args, *read, opening_text(*read));
    return 0;
  }
  const status refused = read.error();
  const std::string& message = failure_text(*refused);
  // The size includes the program name, so this is the case of a single argument, which may be
  // empty.
  if (args.size() <= 2) {
    check(message == help_text(), "fewer than two names: the help screen alone");
  } else {
    check(message.starts_with("\nERROR: ") && message.ends_with(help_text()),
          "a refusal is an ERROR message followed by the help screen");
  }
  return 0;
}
