#include "driver/command_line.h"

#include <cstdlib>
#include <string_view>

#include "script/text.h"

namespace {

constexpr int max_count = 32767;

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
         "  -t           create test script with path as spheres\n";
}

std::string banner_text() {
  return "\n/// Travoy v1.00 /// \n"
         "Camera path generator for POV-Ray, by the Travoy developers\n\n";
}

status read_command_line(int argc, const char* const argv[], run_settings& settings,
                         console& out) {
  if (argc <= 2) return failure{help_text()};
  settings.num_frames = -1;
  settings.point_file = positional_name(argv[1], ".3D");
  settings.script_file = positional_name(argv[2], ".POV");
  for (int position = 3; position < argc; ++position) {
    if (position > 6) return invalid_option(argv[position]);
    if (status refused = apply_switch(argv[position], argv[2], settings)) return refused;
  }
  out.out << banner_text();
  if (settings.num_frames < 0) {
    out.out << "No frame number specified, defaulting to 100.\n";
    settings.num_frames = 100;
  }
  return std::nullopt;
}
