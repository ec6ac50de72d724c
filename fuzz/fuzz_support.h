#pragma once

// Helpers shared by the fuzz harnesses: property checks that stop the run, so
// that libFuzzer keeps the input, and a scratch directory for the harnesses
// that write files.

#include "common/point.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Stops the process with `what` on standard error unless `holds`.
void check(bool holds, std::string_view what);

// The bytes as a text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The first line of `bytes`, up to its first '\n' and at most `limit` bytes
// long; the line and its '\n' are consumed.
std::string_view take_line(std::string_view& bytes, std::size_t limit);

// Creates a fresh temporary directory, makes it the working directory and
// arranges for it to be removed with its contents when the process exits.
void enter_scratch_directory();

// The names of the entries of the working directory, sorted.
std::vector<std::string> scratch_entries();

// Removes every entry of the working directory.
void clear_scratch_directory();

// Writes `bytes` to the named file, creating or truncating it; a name that
// cannot be written (a fuzzed one such as ".") is left as it is.
void write_bytes(const std::string& name, std::string_view bytes);

// The bytes of the named file; an empty text when it is no regular file or
// cannot be read.
std::string file_bytes(const std::string& name);

// `generated` itself, or with `raw` its 24 bytes overwritten by the next bytes
// of the input (fewer at its end, the rest zero), which are consumed.
point fuzzed_position(point generated, bool raw, std::string_view& bytes);

// `text` with every carriage return and line feed pair and every lone
// carriage return made one line feed, written out independently of the file
// layer's version.
std::string line_feeds_only(std::string_view text);

// A coordinate as a scene script writes it, by printf's "%.15g", written out
// independently of the writers' text helpers.
std::string scene_number(double value);

// A point as a scene script writes it inside a vector ("x, y, z"), each
// coordinate by scene_number.
std::string scene_point(const point& p);

// True when a cut of `text` after `at` bytes would split a UTF-8 sequence: a
// byte that begins one (0xC0 to 0xF7) and the continuation bytes (0x80 to
// 0xBF) that follow it, as many as it announces or as stand there. Found by
// reading the text forwards, independently of the program's backward search.
bool splits_utf8_sequence(std::string_view text, std::size_t at);
