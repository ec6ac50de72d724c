/*
 * Turns a message kind into the exact text a run prints, by looking up its row in one constant
 * table. A row's position is the numeric value of its kind, so a lookup is a plain index, and
 * compile-time checks hold both that order and the way each role's text begins. A failure passes
 * through message_text, which hands its arguments to row_text; other rows can be filled by calling
 * row_text directly. For a file failure, file_failure takes errno while the failure is built, and
 * file_error_text later turns that number into a separate line with the system's reason.
 */
#include "common/messages.h"

#include "common/failure.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

using enum message_kind;

// Every message of the program, in the order of message_kind.
constexpr message_row message_table[] = {
    {help_screen, "", true},
    {invalid_option, "\nERROR: Invalid option.\n\n{}", true},
    {invalid_number, "\nERROR: Invalid number: {}\n\n", true},
    {name_too_long, "\nERROR: Name too long: {}\n\n", true},
    {file_name_missing, "\nERROR: File name must be specified.\n\n", true},
    {options_cannot_be_combined, "\nERROR: Options cannot be combined: {} and {}\n\n", true},
    {unknown_export_format, "\nERROR: Unknown export format: {}\n\n", true},
    {option_used_by_no_output, "\nERROR: No output uses {}: it goes with {}\n\n", true},

    {cannot_open_point_file, "\nERROR: Cannot open point file: {}.\n", false},
    {too_many_control_points, "\nERROR: Too many control points.\n\n", false},
    {not_enough_control_points, "\nERROR: Not enough control points for spline.\n\n", false},
    {number_out_of_range, "\nERROR: Number out of range in point file: {}\n", false},
    {too_many_target_points, "\nERROR: Too many control points in point file: {}\n\n", false},
    {no_target_points, "\nERROR: Not enough control points in point file: {}\n\n", false},
    {loop_needs_closed_path,
     "\nERROR: --loop needs a closed path (last point equal to the first).\n\n", false},
    {too_few_loop_points, "\nERROR: Not enough distinct control points for --loop.\n\n", false},
    {too_few_frames_to_ease, "\nERROR: Not enough frames for --ease={}.\n\n", false},
    {turn_limit_needs_frames,
     "\nERROR: Not enough frames for --turn-limit={}: the view turns {} degrees\n\n", false},
    {through_neighbours_coincide,
     "\nERROR: Neighbouring points coincide for --through: {} line {}\n\n", false},
    {through_unreachable, "\nERROR: Degree too high for --through: {}\n\n", false},
    {keys_not_increasing, "\nERROR: Keys do not increase: {} line {}\n\n", false},
    {key_outside_frames, "\nERROR: Key outside 1 to the last frame: {} line {}\n\n", false},
    {key_in_target, "\nERROR: Key in a --target file: {} line {}\n\n", false},
    {key_on_loop_seam, "\nERROR: Key on the seam of --loop: {} line {}\n\n", false},

    {cannot_open_template, "\nERROR: Cannot open script file: {}\n", false},
    {no_camera_section, "\nERROR: No camera section.\n\n", false},
    {no_location_section, "\nERROR: No location section.\n\n", false},
    {no_location_vector, "\nERROR: No vector after location.\n\n", false},
    {no_location_closing, "\nERROR: No closing '>' in location section.\n\n", false},
    {no_look_at_section, "\nERROR: No look_at section.\n\n", false},
    {no_look_at_vector, "\nERROR: No vector after look_at.\n\n", false},
    {no_look_at_closing, "\nERROR: No closing '>' in look_at section.\n\n", false},

    {camera_path_has_no_length,
     "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n", false},
    {camera_meets_look_at, "\nERROR: Camera and look_at point coincide in frame {}.\n\n", false},

    {would_overwrite_input, "\nERROR: Output would overwrite input file: {}\n", false},
    {same_output_name, "\nERROR: Two outputs would have the same name: {}\n", false},
    {unsafe_batch_name, "\nERROR: Name not safe in a batch file: {}\n", false},
    {non_ascii_batch_name,
     "\nERROR: Name not safe in a batch file: {} (POV-Ray refuses bytes 0x80 and above on its "
     "command line)\n",
     false},
    {cannot_open_example_file, "\nERROR: Cannot open example file: {}\n", false},
    {example_too_long, "\nERROR: Example file too long: {} ({} characters at most)\n", false},
    {cannot_write_file, "\nERROR: Cannot write file: {}\n", false},
    {unsafe_animation_name, "\nERROR: Name not safe for POV-Ray: {}\n", false},

    {standard_output_failed, "\nERROR: Cannot write to standard output.\n\n", false},
    {out_of_memory, "\nERROR: Out of memory.\n\n", false},

    {example_runs_on,
     "\nWARNING: Example file does not end in a line break, so each frame runs on into the next: "
     "{}\n",
     false, message_role::warning},
    {near_vertical_view,
     "\nWARNING: Frame {} looks within {} of straight up or down, where the picture's "
     "orientation is left to chance: --level keeps it level.\n",
     false, message_role::warning},
    {bank_without_turns,
     "\nWARNING: --bank leans no picture: a path of degree {} has no curvature to lean into.\n",
     false, message_role::warning},

    {banner,
     "\n/// Travoy {} /// \nCamera path generator for POV-Ray, by the Travoy developers\n\n", false,
     message_role::status},
    {default_frames, "No frame number specified, defaulting to {}.\n", false, message_role::status},
    {closed_path, "Closed path detected, inserting control point to smooth.\n", false,
     message_role::status},
    {computing_frames, "Computing frame #", false, message_role::status},
    {generating_frames, "Generating frame #", false, message_role::status},
    {creating_test_scene, "Creating test script file: {}\n", false, message_role::status},

    {report_written, "Motion report written to {}:\n", false, message_role::status},
    {report_one_frame, "  one frame: no steps, pans or rolls\n", false, message_role::status},
    {report_steps, "  step {} to {} units (spread {}% of the mean step)\n", false,
     message_role::status},
    {report_largest_pan, "  largest pan {} degrees, at frame {}\n", false, message_role::status},
    {report_fast_pans,
     "  {} faster than a seven-second pan ({} degrees a frame: angle {} at {} fps)\n", false,
     message_role::status},
    {report_no_roll, "  largest roll {} degrees\n", false, message_role::status},
    {report_largest_roll, "  largest roll {} degrees, at frame {}\n", false, message_role::status},
    {report_deviation, "  largest deviation from the travel {} degrees, at frame {}\n", false,
     message_role::status},
    {report_vertical_views, "  {} within {} degrees of straight up or down\n", false,
     message_role::status},

    {unknown_setting, "\nERROR: Unknown setting in point file: {} line {}\n\n", false},
    {invalid_setting, "\nERROR: Invalid setting in point file: {} line {}\n\n", false},
    {setting_out_of_range, "\nERROR: Setting out of range in point file: {} line {}\n\n", false},
    {setting_given_twice, "\nERROR: Setting given twice in point file: {} line {}\n\n", false},
    {setting_without_keys, "\nERROR: Setting without --keys in point file: {} line {}\n\n", false},
    {setting_in_target, "\nERROR: Setting in a --target file: {} line {}\n\n", false},
    {roll_needs_view, "\nERROR: Roll needs a -l vector of three numbers: {} line {}\n\n", false},
    {dolly_zoom_needs_subject, "\nERROR: --dolly-zoom needs a subject: --target or -l.\n\n", true},
    {dolly_zoom_angle, "\nERROR: Dolly zoom needs an angle of {} degrees at frame {}\n\n", false},
    {focus_needs_look_point, "\nERROR: --focus needs a look point: --target, -l or --ahead.\n\n",
     true},
    {focus_without_aperture,
     "\nWARNING: The camera has no aperture and blur_samples, so --focus blurs nothing: {}\n",
     false, message_role::warning},
    {report_fast_pans_keyed,
     "  {} faster than a seven-second pan (at each frame's angle, {} fps)\n", false,
     message_role::status},
};

// message_of indexes the table by the kind's value without looking at the row's own kind, so a row
// out of place would print another message's text. Checking at compile time makes such a slip stop
// the build: with two neighbouring rows swapped, the first of them already differs from its index.
constexpr bool rows_follow_the_kinds() {
  for (std::size_t i = 0; i < std::size(message_table); ++i) {
    if (static_cast<std::size_t>(message_table[i].kind) != i) return false;
  }
  // The loop sees only the rows that are there, so a missing last row would pass it. Comparing the
  // last kind's value plus one with the row count closes that gap; a kind appended to the enum
  // together with its row must take this one's place here.
  return static_cast<std::size_t>(report_fast_pans_keyed) + 1 == std::size(message_table);
}
static_assert(rows_follow_the_kinds(), "one row per message_kind, in its order");

// How a row of each role begins: an error with "\nERROR: " (but the bare help
// screen), a warning with "\nWARNING: ", a status line with neither; only an
// error is followed by the help screen.
constexpr bool row_begins_as_its_role(const message_row& row) {
  // Checked against the role below, these prefixes also catch a forgotten role: message_row
  // defaults to error, so a "\nWARNING: " row without a role has error false and fails the build.
  const bool error = row.text.starts_with("\nERROR: ");
  const bool warning = row.text.starts_with("\nWARNING: ");
  switch (row.role) {
    case message_role::error:
      // help_screen has an empty text, which can't begin with any prefix, so it is let through by
      // its kind.
      return error || row.kind == help_screen;
    case message_role::warning:
      return warning && !row.followed_by_help;
    case message_role::status:
      return !error && !warning && !row.followed_by_help;
  }
  // Reached only by a role without a case above, so the rows of a newly added role fail the check
  // until a case here says how they begin.
  return false;
}

constexpr bool every_row_begins_as_its_role() {
  for (const message_row& row : message_table) {
    if (!row_begins_as_its_role(row)) return false;
  }
  return true;
}
static_assert(every_row_begins_as_its_role(),
              "an error begins with \"\\nERROR: \", a warning with \"\\nWARNING: \"");

// The mark is matched as exactly these two characters, with no index or format inside, so a number
// must already be text in its final form when it is passed. What follows the mark is plain text:
// "{}%" filled with 12 prints 12%.
constexpr std::string_view argument_mark = "{}";

}  // namespace

// The kind must be one of the enumerators, since the index isn't range-checked. The reference
// stays valid for the whole run because the table has static storage.
const message_row& message_of(message_kind kind) {
  return message_table[static_cast<std::size_t>(kind)];
}

// The marks are not filled here, so a kind such as invalid_number would come out with its "{}"
// still showing.
std::string_view fixed_message(message_kind kind) { return message_of(kind).text; }

// Both arguments are passed whatever the kind, as row_text ignores those a row has no mark for.
// Two are enough for the error rows; a row with more marks, such as report_fast_pans with four,
// has to be filled through row_text directly.
std::string message_text(const failure& f) {
  return row_text(f.kind, {f.argument, f.second_argument});
}

// Works through the row from left to right, moving finished text into the result. With "--ahead"
// and "-l" for options_cannot_be_combined, the first pass appends the text up to the first mark
// and then "--ahead", leaving " and {}\n\n"; the second appends " and " and "-l", leaving the two
// line feeds. Arguments go straight into the result, which isn't searched, so a "{}" inside a file
// name can't use up the next argument.
std::string row_text(message_kind kind, std::initializer_list<std::string_view> arguments) {
  std::string_view text = message_of(kind).text;
  std::string printed;
  std::size_t next_argument = 0;
  // The loop has no step of its own: cutting the view at the end of the body moves it on, so mark
  // always counts from the start of what is left.
  for (std::size_t mark; (mark = text.find(argument_mark)) != std::string_view::npos;) {
    printed += text.substr(0, mark);
    // Once the arguments run out the mark is still dropped, but nothing takes its place; arguments
    // beyond the last mark go unused.
    if (next_argument < arguments.size()) printed += arguments.begin()[next_argument++];
    // Drops the mark along with the text before it; if the mark stayed, the next search would find
    // it again at position 0 and the loop would not end.
    text.remove_prefix(mark + argument_mark.size());
  }
  // What follows the last mark, or the whole text when the row has none.
  printed += text;
  return printed;
}

std::string file_error_text(const failure& f) {
  // Zero stands for a failure without a system reason. strerror would still return a text for it,
  // so the test has to come first.
  if (f.error_number == 0) return "";
  return "travoy: " + f.argument + ": " + std::strerror(f.error_number) + "\n";
}

// Must be called straight after the operation that failed, before any other call that could set
// errno.
failure file_failure(message_kind kind, const std::string& name) {
  // Read before the failure is built, because copying the name can allocate memory and library
  // calls may change errno even when they succeed.
  const int error_number = errno;
  failure f{kind, name};
  f.error_number = error_number;
  return f;
}
