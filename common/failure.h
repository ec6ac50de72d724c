#pragma once

#include "common/messages.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// Why a stage could not do its job: the message the driver prints on standard
// output before it ends the run with exit status 255, and what it names.
struct failure {
  failure(message_kind kind_of_message, std::string first = {}, std::string second = {})
      : kind(kind_of_message), argument(std::move(first)), second_argument(std::move(second)) {}

  message_kind kind;
  std::string argument;         // what the message names: a file, an argument, a frame number
  std::string second_argument;  // the other option of two that cannot be combined
  int error_number = 0;         // errno of the file layer when a file could not be read or written
};

// The outcome of a stage that produces no value: nothing, or the failure.
using status = std::optional<failure>;

// The outcome of a stage that produces a value: the value, or the failure.
template <typename T>
class result {
 public:
  result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  result(failure f) : held_(std::in_place_index<1>, std::move(f)) {}

  // True when the stage succeeded and the value is held.
  explicit operator bool() const { return held_.index() == 0; }

  // The value; only when the stage succeeded.
  T& operator*() { return std::get<0>(held_); }
  const T& operator*() const { return std::get<0>(held_); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }

  // The failure; only when the stage failed.
  const failure& error() const { return std::get<1>(held_); }

 private:
  std::variant<T, failure> held_;
};

// The message of `f` as printed on standard output (without the help screen
// that follows a refusal of the command line).
std::string message_text(const failure& f);

// The line that tells on standard error why the file layer failed
// ("travoy: scene.pov: Permission denied"), or "" when `f` holds no errno.
std::string file_error_text(const failure& f);

// A failure of the file layer for the file `name`, keeping the errno that the
// failed read or write left.
failure file_failure(message_kind kind, const std::string& name);

// The messages that more than one stage reports.
inline failure cannot_write_file(const std::string& name) {
  return file_failure(message_kind::cannot_write_file, name);
}
inline failure number_out_of_range(const std::string& point_file) {
  return {message_kind::number_out_of_range, point_file};
}
inline failure cannot_open_template(const std::string& template_file) {
  return file_failure(message_kind::cannot_open_template, template_file);
}
inline failure standard_output_failed() { return {message_kind::standard_output_failed}; }
