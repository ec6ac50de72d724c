#pragma once

// The batch file: the example batch file repeated once per frame, each '~'
// replaced by the frame's name.

#include "common/console.h"
#include "common/failure.h"
#include "script/frame_name.h"

#include <string>
#include <string_view>

struct batch_job {
  std::string batch_file;          // the batch file to write
  std::string example_batch_file;  // the user's example batch file, named in the warning
  frame_plan plan;                 // the frames, named as the frame scripts are
};

// The example text taken from the example file's bytes (at least its first
// 2 * example_text_length + 3 bytes): every line end made one line feed (CR LF
// and a lone CR as well as LF), then cut at the first NUL; nothing when more
// than example_text_length characters stand before it.
std::optional<std::string> example_text(std::string_view file_bytes);

// The example text of the example batch file `name`, read before anything is
// written; fails when the file cannot be read (cannot_open_example_file) or
// its text is longer than example_text_length characters (example_too_long).
result<std::string> read_example(const std::string& name);

// Appends `example` with each '~' replaced by `name`.
void append_frame_text(std::string& out, std::string_view example, std::string_view name);

// Why `name` cannot stand for a '~' of a batch file, whose lines a shell runs
// and hand the name to POV-Ray: white space, a control character or one of
// ! " # $ & ' ( ) * ; < > ? [ \ ] ` { | } ~, which a shell reads as syntax
// (unsafe_batch_name), or a byte 0x80 and above (UTF-8 characters), which
// POV-Ray 3.7 refuses on its command line (non_ascii_batch_name). Nothing
// when it can; the failure names `name`.
status batch_name_refusal(std::string_view name);

// The whole batch file: the example once per frame of the job, in frame order,
// with the frame names that the frame scripts get (without extension).
std::string batch_text(std::string_view example, const batch_job& job);

// Writes the batch file whole from the example text `example`
// (read_example); fails when it cannot be written. Warns on `out` that the
// repetitions of an example text which holds a '~' but does not end in a line
// break run on into each other.
status write_batch_file(const batch_job& job, std::string_view example, console& out);
