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
  std::string example_batch_file;  // the user's example batch file
  frame_plan plan;                 // the frames, named as the frame scripts are
};

// The example text taken from the example file's bytes: every line end (a
// carriage return and line feed, or a lone carriage return) made one line
// feed, then cut at the first NUL and to at most 999 characters.
std::string example_text(std::string_view file_bytes);

// Appends `example` with each '~' replaced by `name`, except that a '~' which
// is the example's last character is dropped.
void append_frame_text(std::string& out, std::string_view example, std::string_view name);

// Why `name` cannot stand for a '~' of a batch file, whose lines a shell runs
// and hand the name to POV-Ray: white space, a control character or one of
// ! " # $ & ' ( ) * ; < > ? [ \ ] ` { | } ~, which a shell reads as syntax
// (unsafe_batch_name), or a byte 0x80 and above (UTF-8 characters), which
// POV-Ray 3.7 refuses on its command line (non_ascii_batch_name). Nothing
// when it can; the failure names `name`.
status batch_name_refusal(std::string_view name);

// True when `name` can stand for a '~' of a batch file (batch_name_refusal
// finds nothing).
bool safe_in_batch_file(std::string_view name);

// The whole batch file: the example once per frame of the job, in frame order,
// with the frame names that the frame scripts get (without extension).
std::string batch_text(std::string_view example, const batch_job& job);

// Reads the example batch file and writes the batch file whole; fails when the
// example cannot be read or the batch file cannot be written. Warns on `out`
// that the repetitions of an example text which holds a '~' but does not end
// in a line break run on into each other.
status write_batch_file(const batch_job& job, console& out);
