#pragma once

// Names of the frame scripts: a base name followed by the frame number,
// zero-padded to the width of the largest frame number, the file part of the
// base shortened so that base and number fit in 8 characters.

#include <string>
#include <string_view>

struct frame_base {
  std::string prefix;  // directory part and (shortened) file part
  int width = 0;       // number of digits of every frame number
};

// The base name for `num_positions` path positions (before any closed-path
// decrease): the override base when it is not empty, else the template's name;
// its directory part whole and its file part (after the last '\' or '/') up
// to its first '.', cut to at most 8 - width bytes, never inside a UTF-8
// sequence.
frame_base frame_base_name(std::string_view template_file, std::string_view base_name_override,
                           int num_positions);

// The name of frame `i` (from 1) without extension, e.g. "SCENE007".
std::string frame_name(const frame_base& base, int i);

// The number of frames the writers produce: one less than the positions on a
// closed path, whose last position only closes the loop.
inline int frame_count(int num_positions, bool closed) {
  return closed ? num_positions - 1 : num_positions;
}
