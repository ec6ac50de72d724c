#pragma once

// The frames of a run: how many there are, how many path positions they take,
// and their names, a base name followed by the frame number, zero-padded to
// the digits of the position count, the file part of the base shortened so
// that base and number fit in 8 characters.

#include <string>
#include <string_view>
#include <utility>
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

// The file name of frame script `i` (from 1): the frame's name with the script
// extension, e.g. "SCENE007.POV".
std::string frame_script_name(const frame_base& base, int i);

// The names of the files of one output, in the order they are written: given
// one by one, or the frame scripts of a plan, each made by frame_script_name
// when asked for, so that a run of many frames keeps no list of their names.
class file_names {
 public:
  file_names() = default;
  explicit file_names(std::vector<std::string> names) : names_(std::move(names)) {}
  // The plan's frame scripts, in frame order.
  explicit file_names(const frame_plan& plan) : base_(plan.base), frames_(plan.frames) {}

  std::size_t size() const;
  // The name of file `k`, from 0; k < size().
  std::string operator[](std::size_t k) const;

 private:
  std::vector<std::string> names_;
  frame_base base_;
  int frames_ = 0;  // frame scripts named after base_; 0: the names given
};
