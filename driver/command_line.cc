#include "driver/command_line.h"

#include "aim/steady.h"
#include "aim/turn_limit.h"

#include "common/numbers.h"
#include "common/text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// The version the help screen, the banner and --version show.
constexpr std::string_view version = "v1.00";

failure invalid_option(std::string_view arg) {
  return {message_kind::invalid_option, std::string(arg)};
}

failure invalid_number(std::string_view arg) {
  return {message_kind::invalid_number, std::string(arg)};
}

failure name_too_long(std::string_view arg) {
  return {message_kind::name_too_long, std::string(arg)};
}

// A positional name: the argument whole, with the default extension when its
// file part has no '.'; refused when the name is longer than a path may be.
status positional_name(std::string_view arg, std::string_view extension, std::string& name) {
  name = arg;
  if (!file_part_has_dot(name)) name += extension;
  if (name.size() > max_name_length) return name_too_long(arg);
  return std::nullopt;
}

// A name given with -b or -d: the batch file extension appended when its file
// part has no '.'.
std::string batch_name(std::string_view text) {
  std::string name(text);
  if (!file_part_has_dot(name)) name += batch_file_extension;
  return name;
}

// A count switch's value (-f, -p): its digits after an optional sign, read
// by the switch_count row of the number reader.
long switch_number(std::string_view text) {
  return static_cast<long>(read_number(text, 0, switch_count).value);
}

// A long option's positive finite number, or nothing.
std::optional<double> read_positive(std::string_view text) {
  std::optional<double> value = read_decimal(text);
  if (!value || !(*value > 0.0)) return std::nullopt;
  return value;
}

// The parsers of the option table, one per row.

status parse_frames(const option_text& t, run_settings& s) {
  long frames = switch_number(t.value);
  if (frames < -max_count - 1 || frames > max_count) return invalid_number(t.arg);
  s.num_frames = frames == 0 ? -1 : static_cast<int>(frames);
  return std::nullopt;
}

// Without a name, the batch file is named after the template as typed.
status parse_batch(const option_text& t, run_settings& s) {
  s.batch = true;
  if (!t.value.empty()) {
    s.batch_file = batch_name(t.value);
    if (s.batch_file.size() > max_name_length) return name_too_long(t.arg);
    return std::nullopt;
  }
  s.batch_file = std::string(name_before_dot(t.template_arg)) + std::string(batch_file_extension);
  if (s.batch_file.size() > max_name_length) return name_too_long(t.template_arg);
  return std::nullopt;
}

status parse_example(const option_text& t, run_settings& s) {
  if (t.value.empty()) return failure{message_kind::file_name_missing};
  s.example_batch_file = batch_name(t.value);
  if (s.example_batch_file.size() > max_name_length) return name_too_long(t.arg);
  return std::nullopt;
}

status parse_override(const option_text& t, run_settings& s) {
  if (t.value.empty()) return failure{message_kind::file_name_missing};
  std::string_view base = name_before_dot(t.value);
  if (base.size() > max_name_length) return name_too_long(t.arg);
  s.base_name_override = base;
  s.override_given = true;
  return std::nullopt;
}

status parse_degree(const option_text& t, run_settings& s) {
  long degree = switch_number(t.value);
  if (degree < 0 || degree > max_count) return invalid_number(t.arg);
  s.degree = degree == 0 ? default_degree : static_cast<int>(degree);
  return std::nullopt;
}

// The preview planes, as typed after the dash, in the order of view_plane,
// which counts them from 1.
constexpr std::array<std::string_view, 3> plane_switches{"xy", "xz", "yz"};

// Any other letter after the 'x' or 'y' is ignored.
status parse_plane(const option_text& t, run_settings& s) {
  std::string_view typed = t.arg.substr(1);
  for (std::size_t i = 0; i < plane_switches.size(); ++i) {
    if (typed.starts_with(plane_switches[i])) s.preview_plane = static_cast<view_plane>(i + 1);
  }
  return std::nullopt;
}

status parse_look_at(const option_text& t, run_settings& s) {
  if (t.value.size() > max_look_at_length) return name_too_long(t.arg);
  if (!t.value.empty()) {
    s.fixed_look_at_text = t.value;
    s.fixed_look_at_point = read_vector(t.value);
  }
  return std::nullopt;
}

status parse_test_script(const option_text&, run_settings& s) {
  s.test_scene = true;
  return std::nullopt;
}

// The parser of a long option that only turns on one of the camera options.
template <bool camera_options::*flag>
status turn_on(const option_text&, run_settings& s) {
  s.camera.*flag = true;
  return std::nullopt;
}

status parse_ease(const option_text& t, run_settings& s) {
  std::optional<int> frames = read_whole_count(t.value, max_count);
  if (!frames) return invalid_number(t.arg);
  s.camera.ease_frames = *frames;
  s.camera.even = true;
  return std::nullopt;
}

status parse_ahead(const option_text& t, run_settings& s) {
  std::optional<double> distance = read_positive(t.value);
  if (!distance) return invalid_number(t.arg);
  s.camera.ahead = *distance;
  return std::nullopt;
}

status parse_target(const option_text& t, run_settings& s) {
  if (t.value.size() > max_name_length) return name_too_long(t.arg);
  s.camera.target_file = t.value;
  return std::nullopt;
}

status parse_up(const option_text& t, run_settings& s) {
  std::optional<point> typed = read_vector(t.value);
  std::optional<point> up = typed ? direction_of(*typed) : std::nullopt;
  if (!up) return invalid_number(t.arg);
  s.orientation.up = up;
  return std::nullopt;
}

status parse_level(const option_text&, run_settings& s) {
  s.orientation.level = true;
  return std::nullopt;
}

// The most a turn may lean: a quarter turn would put the horizon upright.
constexpr double max_bank_degrees = 90.0;

status parse_bank(const option_text& t, run_settings& s) {
  std::optional<double> degrees = read_positive(t.value);
  if (!degrees || *degrees >= max_bank_degrees) return invalid_number(t.arg);
  s.orientation.bank_degrees = *degrees;
  s.orientation.level = true;
  return std::nullopt;
}

status parse_animation(const option_text& t, run_settings& s) {
  s.animation_name = t.value;
  return std::nullopt;
}

// A report name names a file: one that ends in a directory separator names none.
status parse_report(const option_text& t, run_settings& s) {
  if (file_part_start(t.value) == t.value.size()) return failure{message_kind::file_name_missing};
  s.report.name = t.value;
  return std::nullopt;
}

status parse_fps(const option_text& t, run_settings& s) {
  std::optional<int> fps = read_whole_count(t.value, max_count);
  if (!fps) return invalid_number(t.arg);
  s.report.fps = *fps;
  s.report.fps_given = true;
  return std::nullopt;
}

status parse_steady(const option_text& t, run_settings& s) {
  if (t.value.empty()) {
    s.camera.steady_seconds = default_steady_seconds;
    return std::nullopt;
  }
  std::optional<double> seconds = read_positive(t.value);
  if (!seconds) return invalid_number(t.arg);
  s.camera.steady_seconds = *seconds;
  return std::nullopt;
}

status parse_turn_limit(const option_text& t, run_settings& s) {
  std::optional<double> degrees = read_positive(t.value);
  if (!degrees || *degrees > max_turn_limit_degrees) return invalid_number(t.arg);
  s.camera.turn_limit = *degrees;
  return std::nullopt;
}

status parse_export(const option_text& t, run_settings& s) {
  if (t.value.size() > max_name_length) return name_too_long(t.arg);
  if (!export_format_of(t.value))
    return failure{message_kind::unknown_export_format, std::string(t.value)};
  s.exports.files.emplace_back(t.value);
  return std::nullopt;
}

// W:H, two positive numbers whose ratio is a finite positive number.
status parse_aspect(const option_text& t, run_settings& s) {
  const std::size_t colon = t.value.find(':');
  if (colon == std::string_view::npos) return invalid_number(t.arg);
  std::optional<double> width = read_positive(t.value.substr(0, colon));
  std::optional<double> height = read_positive(t.value.substr(colon + 1));
  if (!width || !height) return invalid_number(t.arg);
  const double ratio = *width / *height;
  if (!std::isfinite(ratio) || !(ratio > 0.0)) return invalid_number(t.arg);
  s.exports.aspect = {*width, *height};
  s.exports.aspect_given = true;
  return std::nullopt;
}

// The defaults the help lines name, each from its constant.
std::string frames_default() { return positive_digits(default_frame_count); }
std::string degree_default() { return positive_digits(default_degree); }
std::string fps_default() { return positive_digits(default_report_fps); }
// The help line writes POV-Ray's up as whole numbers ("0,1,0"), which keeps
// the help screen clear of the floating-point formatter and its tables.
constexpr bool whole(double coordinate) {
  return coordinate == static_cast<double>(static_cast<long>(coordinate));
}
static_assert(whole(pov_ray_up.x) && whole(pov_ray_up.y) && whole(pov_ray_up.z));

std::string up_default() {
  std::string text;
  for (double coordinate : {pov_ray_up.x, pov_ray_up.y, pov_ray_up.z}) {
    if (!text.empty()) text += ',';
    text += std::to_string(static_cast<long>(coordinate));
  }
  return text;
}

using enum option_kind;
using enum option_value;

// One row per option: kind, names, value, its placeholder in the man page, its
// value in the help screen, the help line's text, the parser.
// clang-format off
constexpr option_row option_rows[] = {
    {switch_letter, {"f"}, required, "number", "(# frames)",
     "how many frames to generate (default {})", parse_frames, frames_default},
    {switch_letter, {"b"}, optional, "name", "(filename)",
     "create output batch file (filename optional)", parse_batch},
    {switch_letter, {"d"}, required, "name", "(filename)",
     "example batch file to base output on", parse_example},
    {switch_letter, {"o"}, required, "name", "(filename)",
     "override filename for the output scripts", parse_override},
    {switch_letter, {"p"}, required, "degree", "(#)",
     "degree of polynomial for spline (default {})", parse_degree, degree_default},
    {switch_letter, plane_switches, none, "", "",
     "view curve in xy, xz, or yz plane without generating scripts", parse_plane},
    {switch_letter, {"l"}, required, "x,y,z", "(x,y,z)",
     "use static look_at vector of x,y,z (i.e. -l100,50,25)", parse_look_at},
    {switch_letter, {"t"}, none, "", "",
     "create test script with path as spheres", parse_test_script},

    {long_name, {"even"}, none, "", "",
     "space the frames evenly along the path", turn_on<&camera_options::even>},
    {long_name, {"ease"}, required, "N", "",
     "start and stop smoothly over N frames (implies --even)", parse_ease},
    {long_name, {"ahead"}, required, "D", "",
     "look at the point D units further along the path", parse_ahead},
    {long_name, {"target"}, required, "FILE", "",
     "look at the matching position of the path in FILE", parse_target},
    {long_name, {"loop"}, none, "", "",
     "make a closed path one seamless periodic loop", turn_on<&camera_options::loop>},
    {long_name, {"through"}, none, "", "",
     "make the path pass through every control point", turn_on<&camera_options::through>},
    {long_name, {"keys"}, none, "", "",
     "a fourth number on a point's line is its frame, angle=A roll=R its lens",
     turn_on<&camera_options::keys>},
    {long_name, {"up"}, required, "X,Y,Z", "",
     "the scene's up direction, the sky of every frame (default {})", parse_up, up_default},
    {long_name, {"level"}, none, "", "",
     "keep the horizon level, and the picture steady looking straight up", parse_level},
    {long_name, {"bank"}, required, "MAX", "",
     "lean into turns, the sharpest by MAX degrees (implies --level)", parse_bank},
    {long_name, {"animation"}, required, "NAME", "",
     "write NAME.pov and NAME.ini, one POV-Ray animation", parse_animation},
    {long_name, {"report"}, required, "NAME", "",
     "write NAME.csv, the cameras' motion, and print a summary", parse_report},
    {long_name, {"fps"}, required, "N", "",
     "the frame rate of the report's pans and of --export (default {})", parse_fps,
     fps_default},
    {long_name, {"export"}, required, "FILE", "",
     "write the cameras to FILE: .gltf, .glb or .chan (may be given twice)", parse_export},
    {long_name, {"aspect"}, required, "W:H", "",
     "the pictures' width to height for --export (default 4:3)", parse_aspect},
    {long_name, {"dolly-zoom"}, none, "", "",
     "zoom as the subject comes closer, so it keeps its size",
     turn_on<&camera_options::dolly_zoom>},
    {long_name, {"focus"}, none, "", "",
     "focus each frame on the point it looks at", turn_on<&camera_options::focus>},
    {long_name, {"steady"}, optional, "SECS", "",
     "smooth the view over SECS seconds at --fps (default 0.5)", parse_steady},
    {long_name, {"turn-limit"}, required, "DEG", "",
     "slow where the view turns fast: at most DEG degrees a frame", parse_turn_limit},
};
// clang-format on

// The row of a switch: the one with a spelling that starts with its letter.
const option_row* switch_row(char letter) {
  for (const option_row& row : option_rows) {
    if (row.kind != option_kind::switch_letter) continue;
    for (std::string_view name : names_of(row)) {
      if (name.front() == letter) return &row;
    }
  }
  return nullptr;
}

const option_row* long_option_row(std::string_view name) {
  for (const option_row& row : option_rows) {
    if (row.kind == option_kind::long_name && row.names[0] == name) return &row;
  }
  return nullptr;
}

// Handles one switch (positions 3 to 6); `template_arg` is the second argument
// as typed.
status apply_switch(std::string_view arg, std::string_view template_arg, run_settings& s) {
  if (arg.size() < 2 || switch_prefixes.find(arg[0]) == std::string_view::npos) {
    return invalid_option(arg);
  }
  const option_row* row = switch_row(arg[1]);
  if (row == nullptr) return invalid_option(arg);
  return row->parse({arg, arg.substr(2), template_arg}, s);
}

bool is_long_option(std::string_view arg) { return arg.starts_with("--"); }

// Handles one long option, "--NAME" or "--NAME=VALUE".
status apply_long_option(std::string_view arg, std::string_view template_arg, run_settings& s) {
  std::string_view body = arg.substr(2);
  std::size_t equals = body.find('=');
  const option_row* row = long_option_row(body.substr(0, equals));
  if (row == nullptr) return invalid_option(arg);
  bool takes_value = row->value != option_value::none;
  // A value that may be left out is taken when it is there.
  if (row->value == option_value::optional) takes_value = equals != std::string_view::npos;
  if (takes_value != (equals != std::string_view::npos)) return invalid_option(arg);
  std::string_view value = takes_value ? body.substr(equals + 1) : std::string_view{};
  if (takes_value && value.empty()) return invalid_option(arg);
  return row->parse({arg, value, template_arg}, s);
}

failure cannot_combine(std::string_view first, std::string_view second) {
  return {message_kind::options_cannot_be_combined, std::string(first), std::string(second)};
}

// The preview switch of a run that has one, as a message names it ("-xz").
std::string preview_switch(const run_settings& s) {
  std::string text(1, '-');
  text += plane_switches[static_cast<std::size_t>(*s.preview_plane) - 1];
  return text;
}

// A fixed look_at given as text that is not three numbers (a name the
// template declares): its view is not known to the program.
bool look_at_not_a_point(const run_settings& s) {
  return !s.fixed_look_at_text.empty() && !s.fixed_look_at_point;
}

// The orientation options with what they cannot go with: a fixed look_at
// that is not three numbers, whose view a level horizon needs. The test scene
// and the preview take them (and stay as they are): the report's cameras
// follow them.
status check_orientation(const run_settings& s) {
  const up_rule& o = s.orientation;
  std::string_view option = o.bank_degrees > 0.0 ? "--bank" : "--level";
  if (!o.level) return std::nullopt;
  if (look_at_not_a_point(s)) return cannot_combine(option, "-l");
  return std::nullopt;
}

// Refuses options that contradict each other, naming both.
status check_combinations(const run_settings& s) {
  const camera_options& c = s.camera;
  bool fixed_look_at = !s.fixed_look_at_text.empty();
  if (c.ahead > 0.0 && fixed_look_at) return cannot_combine("--ahead", "-l");
  if (!c.target_file.empty() && fixed_look_at) return cannot_combine("--target", "-l");
  if (!c.target_file.empty() && c.ahead > 0.0) return cannot_combine("--target", "--ahead");
  if (!s.animation_name.empty()) {
    if (s.test_scene) return cannot_combine("--animation", "-t");
    if (s.preview_plane) return cannot_combine("--animation", preview_switch(s));
    if (s.batch) return cannot_combine("--animation", "-b");
    if (s.override_given) return cannot_combine("--animation", "-o");
  }
  return check_orientation(s);
}

// The steadied views and the timing that limits their turn, with what they
// cannot go with: keys fix the timing; the limit holds the direction of
// travel, which another look point does not follow; a fixed look_at is
// written as typed, so no steadied view would reach the frames.
status check_steady(const run_settings& s) {
  const camera_options& c = s.camera;
  const bool fixed_look_at = !s.fixed_look_at_text.empty();
  if (c.steady_seconds > 0.0 && fixed_look_at) return cannot_combine("--steady", "-l");
  if (!(c.turn_limit > 0.0)) return std::nullopt;
  if (c.keys) return cannot_combine("--turn-limit", "--keys");
  if (fixed_look_at) return cannot_combine("--turn-limit", "-l");
  if (!c.target_file.empty()) return cannot_combine("--turn-limit", "--target");
  if (c.ahead > 0.0) return cannot_combine("--turn-limit", "--ahead");
  return std::nullopt;
}

status check_lens(const run_settings& s);

bool exports_asked(const run_settings& s) { return !s.exports.files.empty(); }

// The outputs that use the frame rate: the motion report, the exported
// cameras and the steadying's seconds.
bool uses_fps(const run_settings& s) {
  return !s.report.name.empty() || exports_asked(s) || s.camera.steady_seconds > 0.0;
}

bool fps_given(const run_settings& s) { return s.report.fps_given; }
bool aspect_given(const run_settings& s) { return s.exports.aspect_given; }

// A long option that only tunes some outputs, which it does nothing without.
struct tuning_row {
  std::string_view option;             // as typed, with its dashes
  std::string_view outputs;            // the options of the outputs it tunes, as named
  bool (*given)(const run_settings&);  // whether the command line gave it
  bool (*asked)(const run_settings&);  // whether the run has one of its outputs
};

constexpr tuning_row tuning_rows[] = {
    {"--fps", "--report, --export or --steady", fps_given, uses_fps},
    {"--aspect", "--export", aspect_given, exports_asked},
};

// The report measures every view and an export holds every view, so with
// either a fixed look_at must be a point; an option that tunes outputs goes
// only with one of them.
status check_report(const run_settings& s) {
  for (const tuning_row& row : tuning_rows) {
    if (row.given(s) && !row.asked(s)) {
      return failure{message_kind::option_used_by_no_output, std::string(row.option),
                     std::string(row.outputs)};
    }
  }
  if (look_at_not_a_point(s)) {
    if (!s.report.name.empty()) return cannot_combine("--report", "-l");
    if (exports_asked(s)) return cannot_combine("--export", "-l");
  }
  return check_lens(s);
}

// An option that sets the written camera's lens: not with -t or a preview,
// which write none, nor with a -l text that is not three numbers.
status check_written_view(const run_settings& s, std::string_view option) {
  if (s.test_scene) return cannot_combine(option, "-t");
  if (s.preview_plane) return cannot_combine(option, preview_switch(s));
  if (look_at_not_a_point(s)) return cannot_combine(option, "-l");
  return std::nullopt;
}

// The lens options with the look points they follow: the dolly zoom's
// subject is the target or the -l point, focus needs a look point other than
// the next position; neither goes with a camera that is not written, nor with
// a -l text that is not three numbers.
status check_lens(const run_settings& s) {
  const camera_options& c = s.camera;
  const bool target = !c.target_file.empty();
  const bool fixed_point = s.fixed_look_at_point.has_value();
  for (const auto& [on, option] :
       {std::pair{c.dolly_zoom, "--dolly-zoom"}, std::pair{c.focus, "--focus"}}) {
    if (!on) continue;
    if (status refused = check_written_view(s, option)) return refused;
  }
  if (c.dolly_zoom && !target && !fixed_point) {
    return failure{message_kind::dolly_zoom_needs_subject};
  }
  if (c.focus && !target && !fixed_point && !(c.ahead > 0.0)) {
    return failure{message_kind::focus_needs_look_point};
  }
  return std::nullopt;
}

// The refusals of the options that measure or move the views: the report's,
// then the steadied views' and the turn limit's.
status check_views(const run_settings& s) {
  if (status refused = check_report(s)) return refused;
  return check_steady(s);
}

// How a row stands before its description in the help screen: "-f(# frames)",
// "-xy -xz -yz", "--ease=N".
std::string help_label(const option_row& row) {
  if (row.kind == option_kind::long_name) {
    std::string label("--");
    label += row.names[0];
    if (row.value == option_value::optional) label += '[';
    if (row.value != option_value::none) {
      label += '=';
      label += row.placeholder;
    }
    if (row.value == option_value::optional) label += ']';
    return label;
  }
  std::string label;
  for (std::string_view name : names_of(row)) {
    if (!label.empty()) label += ' ';
    label += '-';
    label += name;
  }
  return label + std::string(row.help_value);
}

// The widest help label among the rows of `kind`.
std::size_t help_width(option_kind kind) {
  std::size_t width = 0;
  for (const option_row& row : option_rows) {
    if (row.kind == kind) width = std::max(width, help_label(row).size());
  }
  return width;
}

// One help line: the label, lined up one blank after the widest, and the text.
std::string help_line(std::string label, std::size_t width, std::string_view text) {
  label.resize(std::max(width, label.size()) + 1, ' ');
  std::string line("  ");
  line += label;
  line += text;
  line += '\n';
  return line;
}

// What the help line of `row` says: its text, the default filled in.
std::string help_description(const option_row& row) {
  std::string text(row.help);
  if (row.help_default) {
    const std::size_t mark = text.find("{}");
    if (mark != std::string::npos) text.replace(mark, 2, row.help_default());
  }
  return text;
}

// The help lines of the switches or of the long options, the descriptions
// lined up one blank after the longest label.
std::string help_lines(option_kind kind) {
  const std::size_t width = help_width(kind);
  std::string lines;
  for (const option_row& row : option_rows) {
    if (row.kind == kind) lines += help_line(help_label(row), width, help_description(row));
  }
  return lines;
}

}  // namespace

std::span<const option_row> option_table() { return option_rows; }

std::span<const std::string_view> names_of(const option_row& row) {
  std::size_t count = 0;
  while (count < row.names.size() && !row.names[count].empty()) ++count;
  return {row.names.data(), count};
}

std::string help_text() {
  return "Travoy " + std::string(version) +
         " - smooth B-spline camera paths for POV-Ray animations,\n"
         "by the Travoy developers (see README.md)\n"
         "=================================================================\n"
         "Command line:\n"
         "  Travoy  pointfile[.3d]  scriptfile[.pov]\n\n"
         "Optional switches:\n" +
         help_lines(option_kind::switch_letter) + help_lines(option_kind::long_name) +
         help_line("--help", help_width(option_kind::long_name),
                   "this screen (alone; --version alone the version); more: man travoy");
}

std::optional<std::string> requested_text(int argc, const char* const argv[]) {
  if (argc != 2) return std::nullopt;
  std::string_view only = argv[1];
  if (only == "--help") return help_text();
  if (only == "--version") return "Travoy " + std::string(version) + "\n";
  return std::nullopt;
}

std::string failure_text(const failure& f) {
  std::string text = message_text(f);
  if (message_of(f.kind).followed_by_help) text += help_text();
  return text;
}

std::string banner_text() { return row_text(message_kind::banner, {version}); }

std::string opening_text(const run_settings& settings) {
  std::string text = banner_text();
  if (settings.frames_defaulted) {
    text += row_text(message_kind::default_frames, {positive_digits(default_frame_count)});
  }
  return text;
}

result<run_settings> read_command_line(int argc, const char* const argv[]) {
  if (argc <= 2) return failure{message_kind::help_screen};
  run_settings settings;
  if (status refused = positional_name(argv[1], point_file_extension, settings.point_file))
    return *refused;
  if (status refused = positional_name(argv[2], script_extension, settings.template_file))
    return *refused;
  int switches = 0;
  for (int position = 3; position < argc; ++position) {
    std::string_view arg = argv[position];
    if (is_long_option(arg)) {
      if (status refused = apply_long_option(arg, argv[2], settings)) return *refused;
      continue;
    }
    if (++switches > max_switches) return invalid_option(arg);
    if (status refused = apply_switch(arg, argv[2], settings)) return *refused;
  }
  if (status refused = check_combinations(settings)) return *refused;
  if (status refused = check_views(settings)) return *refused;
  if (settings.num_frames < 0) {
    settings.frames_defaulted = true;
    settings.num_frames = default_frame_count;
  }
  return settings;
}
