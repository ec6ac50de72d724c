#include "batch/batch_file.h"

#include "common/file_io.h"
#include "common/limits.h"
#include "common/text.h"
#include "script/frame_name.h"

#include <algorithm>

namespace {

// Bytes read from the example file: enough for one character more than the
// text may hold, each character taking at most two bytes (a carriage return
// and its line feed), plus one byte to tell whether a carriage return at the
// end of the prefix ends a line alone or with a line feed after it.
constexpr std::size_t example_read_limit = 2 * (example_text_length + 1) + 1;

// Characters a shell gives a meaning of their own (quoting, expansion,
// redirection, globbing, command separation), so a name holding one could
// make a batch file line run something else.
constexpr std::string_view shell_special_characters = "!\"#$&'()*;<>?[\\]`{|}~";

bool is_control_or_space(unsigned char c) { return c <= ' ' || c == 0x7F; }

// POV-Ray 3.7 fails to parse a command-line option that holds a byte from
// here on ("Failed to parse command-line option").
constexpr unsigned char first_byte_povray_refuses = 0x80;

}  // namespace

status batch_name_refusal(std::string_view name) {
  auto shell_syntax = [](char c) {
    return is_control_or_space(static_cast<unsigned char>(c)) ||
           shell_special_characters.find(c) != std::string_view::npos;
  };
  if (std::any_of(name.begin(), name.end(), shell_syntax)) {
    return failure{message_kind::unsafe_batch_name, std::string(name)};
  }
  auto refused_by_povray = [](char c) {
    return static_cast<unsigned char>(c) >= first_byte_povray_refuses;
  };
  if (std::any_of(name.begin(), name.end(), refused_by_povray)) {
    return failure{message_kind::non_ascii_batch_name, std::string(name)};
  }
  return std::nullopt;
}

std::optional<std::string> example_text(std::string_view file_bytes) {
  std::string text = with_line_feeds(file_bytes);
  text.resize(std::min(text.find('\0'), text.size()));
  if (text.size() > example_text_length) return std::nullopt;
  return text;
}

result<std::string> read_example(const std::string& name) {
  std::optional<std::string> bytes = read_file_prefix(name, example_read_limit);
  if (!bytes) return file_failure(message_kind::cannot_open_example_file, name);
  std::optional<std::string> text = example_text(*bytes);
  if (!text) {
    return failure{message_kind::example_too_long, name, std::to_string(example_text_length)};
  }
  return std::move(*text);
}

void append_frame_text(std::string& out, std::string_view example, std::string_view name) {
  std::size_t start = 0;
  for (std::size_t tilde = example.find('~'); tilde != std::string_view::npos;
       tilde = example.find('~', start)) {
    out.append(example.substr(start, tilde - start));
    out.append(name);
    start = tilde + 1;
  }
  out.append(example.substr(start));
}

std::string batch_text(std::string_view example, const batch_job& job) {
  const frame_base& base = job.plan.base;
  const int frames = job.plan.frames;
  std::string text;
  if (frames > 0) {
    // Every frame name has the same length, so the size is known beforehand.
    std::size_t tildes = static_cast<std::size_t>(std::count(example.begin(), example.end(), '~'));
    std::size_t frame_size = example.size() - tildes + tildes * frame_name(base, 1).size();
    text.reserve(frame_size * static_cast<std::size_t>(frames));
  }
  for (int i = 1; i <= frames; ++i) append_frame_text(text, example, frame_name(base, i));
  return text;
}

status write_batch_file(const batch_job& job, std::string_view example, console& out) {
  if (example.find('~') != std::string::npos && !example.ends_with('\n') && job.plan.frames > 1) {
    warn(out, row_text(message_kind::example_runs_on, {job.example_batch_file}));
  }
  std::string text = batch_text(example, job);
  if (!write_file_atomically(job.batch_file, text)) return cannot_write_file(job.batch_file);
  return std::nullopt;
}
