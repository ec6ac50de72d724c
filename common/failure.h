#pragma once

#include <optional>
#include <string>
#include <string_view>

// Why a stage could not do its job: the exact text the driver prints on
// standard output before it ends the run with exit status 255.
struct failure {
  std::string message;
};

// The outcome of a stage that produces no value: nothing, or the failure.
using status = std::optional<failure>;

// The messages that more than one stage reports.
inline failure cannot_write_file(const std::string& name) {
  return {"\nERROR: Cannot write file: " + name + "\n"};
}
inline failure number_out_of_range(const std::string& point_file) {
  return {"\nERROR: Number out of range in point file: " + point_file + "\n"};
}
inline failure cannot_open_script_file(const std::string& script_file) {
  return {"\nERROR: Cannot open script file: " + script_file + "\n"};
}

// Printed on standard error when standard output cannot be written (a full
// disk, a closed standard output).
inline constexpr std::string_view standard_output_failed_message =
    "\nERROR: Cannot write to standard output.\n\n";
inline failure standard_output_failed() { return {std::string(standard_output_failed_message)}; }

// Printed when memory runs out: a text of its own, since a failure value could
// need memory too.
inline constexpr std::string_view out_of_memory_message = "\nERROR: Out of memory.\n\n";
