#include "driver/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "script/text.h"

namespace {

constexpr int max_count = 32767;

// The classic single-letter switches a command line may carry.
constexpr int max_switches = 4;

failure refusal(const std::string& message) { return {message + help_text()}; }

failure invalid_option(std::string_view arg) {
  return refusal("\nERROR: Invalid option.\n\n" + std::string(arg));
}

failure invalid_number(std::string_view arg) {
  return refusal("\nERROR: Invalid number: " + std::string(arg) + "\n\n");
}

failure name_too_long(std::string_view arg) {
  return refusal("\nERROR: Name too long: " + std::string(arg) + "\n\n");
}

// A positional name: cut to the buffer (never inside a UTF-8 sequence), the
// default extension appended when the name's file part has no '.' and there
// is still room for it. A name that had to be cut gets no extension.
std::string positional_name(std::string_view arg, std::string_view extension) {
  if (arg.size() > max_name_length) {
    return std::string(arg.substr(0, utf8_cut_length(arg, max_name_length)));
  }
  std::string name(arg);
  if (!file_part_has_dot(name) && name.size() + extension.size() <= max_name_length) {
    name += extension;
  }
  return name;
}

// A name given with -b or -d: ".BAT" appended when its file part has no '.'.
std::string batch_name(std::string_view text) {
  std::string name(text);
  if (!file_part_has_dot(name)) name += ".BAT";
  return name;
}

// Reads an optional sign and the digits after it, as a count switch takes them;
// no digits read as 0. The value saturates just outside the 16-bit range, so
// an overlong number is still recognised as out of range.
long read_number(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(value * 10 + (text[i] - '0'), long{max_count} + 2);
  }
  return negative ? -value : value;
}

// Handles one switch (positions 3 to 6); `template_arg` is the second argument
// as typed.
status apply_switch(std::string_view arg, std::string_view template_arg, run_settings& s) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return invalid_option(arg);
  std::string_view rest = arg.substr(2);
  switch (arg[1]) {
    case 't':
      s.test_script = true;
      return std::nullopt;
    case 'l':
      if (rest.size() > max_name_length) return name_too_long(arg);
      if (!rest.empty()) s.static_look_at = rest;
      return std::nullopt;
    case 'x':
      if (!rest.empty() && rest[0] == 'y') s.view = 1;
      if (!rest.empty() && rest[0] == 'z') s.view = 2;
      return std::nullopt;
    case 'y':
      if (!rest.empty() && rest[0] == 'z') s.view = 3;
      return std::nullopt;
    case 'p': {
      long degree = read_number(rest);
      if (degree < 0 || degree > max_count) return invalid_number(arg);
      s.degree = degree == 0 ? 3 : static_cast<int>(degree);
      return std::nullopt;
    }
    case 'o': {
      if (rest.empty()) return refusal("\nERROR: File name must be specified.\n\n");
      std::string_view base = name_before_dot(rest);
      if (base.size() > max_name_length) return name_too_long(arg);
      s.override_file = base;
      return std::nullopt;
    }
    case 'f': {
      long frames = read_number(rest);
      if (frames < -max_count - 1 || frames > max_count) return invalid_number(arg);
      s.num_frames = frames == 0 ? -1 : static_cast<int>(frames);
      return std::nullopt;
    }
    case 'b': {
      s.batch = true;
      if (!rest.empty()) {
        s.out_file = batch_name(rest);
        if (s.out_file.size() > max_name_length) return name_too_long(arg);
        return std::nullopt;
      }
      s.out_file = std::string(name_before_dot(template_arg)) + ".BAT";
      if (s.out_file.size() > max_name_length) return name_too_long(template_arg);
      return std::nullopt;
    }
    case 'd':
      if (rest.empty()) return refusal("\nERROR: File name must be specified.\n\n");
      s.example_file = batch_name(rest);
      if (s.example_file.size() > max_name_length) return name_too_long(arg);
      return std::nullopt;
    default:
      return invalid_option(arg);
  }
}

// A whole text as a count from 1 to 32767, or nothing.
std::optional<int> read_count(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > max_count) return std::nullopt;
  return value;
}

// A whole text as a positive finite number, or nothing.
std::optional<double> read_distance(std::string_view text) {
  std::string copy(text);
  if (copy.empty() || copy.front() == ' ' || copy.front() == '\t') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
  if (!std::isfinite(value) || value <= 0.0) return std::nullopt;
  return value;
}

// One long option: its name, whether it takes a value after '=', what it sets
// (given the value and the whole argument, for messages) and its help line.
struct long_option {
  std::string_view name;
  bool takes_value;
  status (*apply)(std::string_view value, std::string_view arg, run_settings& s);
  std::string_view help;
};

constexpr long_option long_options[] = {
    {"even", false,
     [](std::string_view, std::string_view, run_settings& s) -> status {
       s.camera.even = true;
       return std::nullopt;
     },
     "  --even           space the frames evenly along the path\n"},
    {"ease", true,
     [](std::string_view value, std::string_view arg, run_settings& s) -> status {
       std::optional<int> frames = read_count(value);
       if (!frames) return invalid_number(arg);
       s.camera.ease_frames = *frames;
       s.camera.even = true;
       return std::nullopt;
     },
     "  --ease=N         start and stop smoothly over N frames (implies --even)\n"},
    {"ahead", true,
     [](std::string_view value, std::string_view arg, run_settings& s) -> status {
       std::optional<double> distance = read_distance(value);
       if (!distance) return invalid_number(arg);
       s.camera.ahead = *distance;
       return std::nullopt;
     },
     "  --ahead=D        look at the point D units further along the path\n"},
    {"target", true,
     [](std::string_view value, std::string_view, run_settings& s) -> status {
       s.camera.target_file = value;
       return std::nullopt;
     },
     "  --target=FILE    look at the matching position of the path in FILE\n"},
    {"loop", false,
     [](std::string_view, std::string_view, run_settings& s) -> status {
       s.camera.loop = true;
       return std::nullopt;
     },
     "  --loop           make a closed path one seamless periodic loop\n"},
    {"animation", true,
     [](std::string_view value, std::string_view, run_settings& s) -> status {
       s.animation_name = value;
       return std::nullopt;
     },
     "  --animation=NAME write NAME.pov and NAME.ini, one POV-Ray animation\n"},
};

bool is_long_option(std::string_view arg) { return arg.starts_with("--"); }

// Handles one long option, "--NAME" or "--NAME=VALUE".
status apply_long_option(std::string_view arg, run_settings& s) {
  std::string_view body = arg.substr(2);
  std::size_t equals = body.find('=');
  std::string_view name = body.substr(0, equals);
  for (const long_option& option : long_options) {
    if (option.name != name) continue;
    if (option.takes_value != (equals != std::string_view::npos)) return invalid_option(arg);
    std::string_view value = option.takes_value ? body.substr(equals + 1) : std::string_view{};
    if (option.takes_value && value.empty()) return invalid_option(arg);
    return option.apply(value, arg, s);
  }
  return invalid_option(arg);
}

failure cannot_combine(std::string_view first, std::string_view second) {
  return refusal("\nERROR: Options cannot be combined: " + std::string(first) + " and " +
                 std::string(second) + "\n\n");
}

// Refuses options that contradict each other, naming both.
status check_combinations(const run_settings& s) {
  const camera_options& c = s.camera;
  bool fixed_look_at = !s.static_look_at.empty();
  if (c.ahead > 0.0 && fixed_look_at) return cannot_combine("--ahead", "-l");
  if (!c.target_file.empty() && fixed_look_at) return cannot_combine("--target", "-l");
  if (!c.target_file.empty() && c.ahead > 0.0) return cannot_combine("--target", "--ahead");
  if (!s.animation_name.empty()) {
    if (s.test_script) return cannot_combine("--animation", "-t");
    if (s.view > 0)
      return cannot_combine("--animation", s.view == 1 ? "-xy" : s.view == 2 ? "-xz" : "-yz");
    if (s.batch) return cannot_combine("--animation", "-b");
  }
  return std::nullopt;
}

}  // namespace

std::string help_text() {
  return "Travoy v1.00 - smooth B-spline camera paths for POV-Ray animations,\n"
         "by the Travoy developers (see README.md)\n"
         "=================================================================\n"
         "Command line:\n"
         "  Travoy  pointfile[.3d]  scriptfile[.pov]\n\n"
         "Optional switches:\n"
         "  -f(# frames) how many frames to generate (default 100)\n"
         "  -b(filename) create output batch file (filename optional)\n"
         "  -d(filename) example batch file to base output on\n"
         "  -o(filename) override filename for the output scripts\n"
         "  -p(#)        degree of polynomial for spline (default 3)\n"
         "  -xy -xz -yz  view curve in xy, xz, or yz plane without generating scripts\n"
         "  -l(x,y,z)    use static look_at vector of x,y,z (i.e. -l100,50,25)\n"
         "  -t           create test script with path as spheres\n" +
         long_option_help();
}

std::string long_option_help() {
  std::string lines;
  for (const long_option& option : long_options) lines += option.help;
  return lines;
}

std::string banner_text() {
  return "\n/// Travoy v1.00 /// \n"
         "Camera path generator for POV-Ray, by the Travoy developers\n\n";
}

status read_command_line(int argc, const char* const argv[], run_settings& settings, console& out) {
  if (argc <= 2) return failure{help_text()};
  settings.num_frames = -1;
  settings.point_file = positional_name(argv[1], ".3D");
  settings.script_file = positional_name(argv[2], ".POV");
  int switches = 0;
  for (int position = 3; position < argc; ++position) {
    std::string_view arg = argv[position];
    if (is_long_option(arg)) {
      if (status refused = apply_long_option(arg, settings)) return refused;
      continue;
    }
    if (++switches > max_switches) return invalid_option(arg);
    if (status refused = apply_switch(arg, argv[2], settings)) return refused;
  }
  if (status refused = check_combinations(settings)) return refused;
  out.out << banner_text();
  if (settings.num_frames < 0) {
    out.out << "No frame number specified, defaulting to 100.\n";
    settings.num_frames = 100;
  }
  return std::nullopt;
}
