#pragma once

// Every message a run prints, defined once in one table (common/messages.cc):
// the errors a run can end with (each kind of failure names its row), the
// warnings printed on standard error and the status lines that tell how the
// run goes. A row holds the exact text printed, with "{}" where the
// arguments go.

#include <initializer_list>
#include <string>
#include <string_view>

enum class message_kind {
  // Refusals of the command line: the help screen follows the message.
  help_screen,     // fewer than two names: the help screen alone
  invalid_option,  // {} the argument
  invalid_number,  // {} the argument
  name_too_long,   // {} the argument or the template name
  file_name_missing,
  options_cannot_be_combined,  // {} and {} the two options
  unknown_export_format,       // {} the --export file
  option_used_by_no_output,    // {} the option, {} the options of the outputs that use it
  // The point file, the target path and the camera options.
  cannot_open_point_file,  // {} the file
  too_many_control_points,
  not_enough_control_points,
  number_out_of_range,     // {} the point file
  too_many_target_points,  // {} the target file
  no_target_points,        // {} the target file
  loop_needs_closed_path,
  too_few_loop_points,
  too_few_frames_to_ease,       // {} the ease frames
  turn_limit_needs_frames,      // {} the limit, {} the degrees the view turns
  through_neighbours_coincide,  // {} the point file, {} the line
  through_unreachable,          // {} the point file
  keys_not_increasing,          // {} the point file, {} the line
  key_outside_frames,           // {} the point file, {} the line
  key_in_target,                // {} the target file, {} the line
  key_on_loop_seam,             // {} the point file, {} the line
  // The scene template.
  cannot_open_template,  // {} the template
  no_camera_section,
  no_location_section,
  no_location_vector,
  no_location_closing,
  no_look_at_section,
  no_look_at_vector,
  no_look_at_closing,
  // The cameras of the frames.
  camera_path_has_no_length,
  camera_meets_look_at,  // {} the frame number
  // The outputs.
  would_overwrite_input,     // {} the output
  same_output_name,          // {} the batch file
  unsafe_batch_name,         // {} the first frame's name
  non_ascii_batch_name,      // {} the first frame's name
  cannot_open_example_file,  // {} the example batch file
  example_too_long,          // {} the example batch file, {} the most characters it may hold
  cannot_write_file,         // {} the file
  unsafe_animation_name,     // {} the animation's name
  // The run as a whole.
  standard_output_failed,  // printed on standard error
  out_of_memory,
  // Warnings, on standard error; the run goes on.
  example_runs_on,     // {} the example batch file
  near_vertical_view,  // {} the frame number, {} the angle (degrees_text)
  bank_without_turns,  // {} the path's degree
  // Status lines, on standard output.
  banner,          // {} the version
  default_frames,  // {} the default frame count
  closed_path,
  computing_frames,     // followed by the progress text
  generating_frames,    // followed by the progress text
  creating_test_scene,  // {} the test scene
  // The motion report's summary, on standard output.
  report_written,  // {} the report file
  report_one_frame,
  report_steps,           // {} to {} the least and largest step, {} their spread
  report_largest_pan,     // {} degrees, {} the frame
  report_fast_pans,       // {} the frames that pan, {} the limit, {} the angle, {} the fps
  report_no_roll,         // {} degrees (0)
  report_largest_roll,    // {} degrees, {} the frame
  report_deviation,       // {} degrees, {} the frame
  report_vertical_views,  // {} the frames that look, {} the margin
  // Keyed camera settings: the point file's settings, the lens options.
  unknown_setting,       // {} the point file, {} the line
  invalid_setting,       // {} the point file, {} the line
  setting_out_of_range,  // {} the point file, {} the line
  setting_given_twice,   // {} the point file, {} the line
  setting_without_keys,  // {} the point file, {} the line
  setting_in_target,     // {} the target file, {} the line
  roll_needs_view,       // {} the point file, {} the line
  dolly_zoom_needs_subject,
  dolly_zoom_angle,  // {} the angle, {} the frame
  focus_needs_look_point,
  focus_without_aperture,  // warning; {} the template
  report_fast_pans_keyed,  // {} the frames that pan, {} the fps
};

// What a row is: an error a run ends with, a warning, or a status line.
enum class message_role { error, warning, status };

// One row of the message table.
struct message_row {
  message_kind kind;
  std::string_view text;  // as printed, "{}" standing for each argument in turn
  bool followed_by_help;  // a refusal of the command line: the help screen comes after it
  message_role role = message_role::error;
};

// The row of `kind`.
const message_row& message_of(message_kind kind);

// The text of a message that takes no argument, as printed: a view of the
// table itself, so printing it needs no memory.
std::string_view fixed_message(message_kind kind);

// The text of `kind` as printed, its "{}" marks filled with `arguments` in
// turn (a mark without an argument left empty; the marks in an argument are
// printed as they are).
std::string row_text(message_kind kind, std::initializer_list<std::string_view> arguments = {});
