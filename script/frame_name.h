#pragma once

// The frames of a run: how many there are, how many path positions they take,
// and their names, a base name followed by the frame number, zero-padded to
// the digits of the position count, the file part of the base shortened so
// that base and number fit in 8 characters.

#include <string>
#include <string_view>
#include <vector>

struct frame_base {
  std::string prefix;  // directory part and (shortened) file part
  int width = 0;       // number of digits of every frame number
};

// What every writer of a run's frames, the batch file and the output check
// need to know of the frames, worked out once.
struct frame_plan {
  int frames = 0;         // the frames written, numbered from 1
  int num_positions = 0;  // the path positions: the frames, plus the closing one of a closed path
  frame_base base;        // the frame names' base and number width
};

// The plan of `num_frames` frames on a path that is `closed` (its last
// position only closes the loop, so it has one position more than frames).
// The names' base is the override when it is not empty, else the template's
// name: its directory part whole and its file part (after the last '\' or
// '/') up to its first '.', cut to at most 8 - width bytes, never inside a
// UTF-8 sequence; the width is the number of digits of the position count.
frame_plan plan_frames(int num_frames, bool closed, std::string_view template_file,
                       std::string_view base_name_override);

// The name of frame `i` (from 1) without extension, e.g. "SCENE007".
std::string frame_name(const frame_base& base, int i);

// The file names of the plan's frame scripts, in frame order: each frame's
// name with the script extension, e.g. "SCENE007.POV".
std::vector<std::string> frame_script_names(const frame_plan& plan);
