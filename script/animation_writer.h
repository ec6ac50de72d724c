#pragma once

// The one-process animation: instead of one frame script per frame, the
// template once as NAME.pov, whose camera looks its two vectors up by POV-Ray's
// frame_number, the frames' vectors in include files of a bounded number of
// frames each (POV-Ray parses the scene, includes and all, anew for every
// frame), and NAME.ini, which renders every frame in one POV-Ray process.
//
// Every name is used as given, relative to the directory travoy runs in:
// POV-Ray looks for the scene, its includes and its pictures relative to the
// directory it runs in, so `povray NAME.ini` works from the same directory.

#include "cameras/cameras.h"
#include "common/console.h"
#include "common/failure.h"
#include "script/camera_scan.h"
#include "script/frame_name.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The most frames one include file holds. Every frame parses the whole file:
// measured with POV-Ray 3.7 on the bundled example, 250 frames' vectors add
// no parse time beyond the noise (2.8 ms a frame against 2.0 to 2.6 ms for a
// 48-frame animation), 1000 add 4 ms, and one array of all 32767 frames 100 ms.
inline constexpr int animation_include_frames = 250;

// The longest animation name POV-Ray 3.7 renders: it aborts on an input file
// name of 204 bytes or more, and the scene it reads is NAME.pov.
inline constexpr std::size_t max_animation_name_bytes = 199;

// The longest string literal POV-Ray 3.7 reads; a longer one stops the parse
// with "String too long".
inline constexpr std::size_t max_pov_string_bytes = 255;

// True when POV-Ray 3.7 renders the animation NAME that travoy writes, both
// through `povray NAME.ini` and through examples/render-frames.sh: NAME has
// at most max_animation_name_bytes bytes; it does not start with '-' or '+'
// (POV-Ray reads such an argument as an option); it holds no control
// character, no blank, no byte 0x80 or above (POV-Ray refuses them in a
// command-line argument) and none of " # ' ; = [ ] (refused there too), ','
// (it splits a name in the ini file) or '\' (an escape in POV-Ray's
// strings); and its file part is not only dots (a directory's name, or none
// left once POV-Ray drops a final dot from the pictures' names).
bool renderable_animation_name(std::string_view name);

struct animation_job {
  std::string name;  // NAME as given with --animation, possibly with a directory part;
                     // one that renderable_animation_name accepts
  std::string fixed_look_at_text;  // text given with -l, or empty
  const file_names& files;         // animation_file_names of NAME and the frames
};

// The files an animation of `frames` frames consists of, in the order they are
// written: the include files in frame order, NAME.pov, then NAME.ini.
std::vector<std::string> animation_file_names(std::string_view name, int frames);

// The name of the include file holding frame `frame` (from 1).
std::string animation_include_name(std::string_view name, int frames, int frame);

// The text of NAME.pov: the template pieces with an include of the current
// frame's file in front of the camera keyword, where POV-Ray reads it as a
// statement, and the two vectors replaced by the values it declares (a fixed
// look_at text written as given), each kept apart from a word that follows;
// with `sky`, the frame's sky vector directly in front of the look_at.
// `name` is one that renderable_animation_name accepts.
// With `angle` and `focal_point`, the frame's field of view and focal point,
// looked up like its vectors, placed as the frame scripts place them
// (place_lens).
std::string animation_scene_text(std::string_view name, const template_pieces& pieces, int frames,
                                 std::string_view fixed_look_at_text, bool sky, bool angle = false,
                                 bool focal_point = false);

// The text of the include file for frames `first` to `last` (from 1) of
// `cameras`: their vectors in arrays and the current frame's two looked up
// (only the location with a fixed look_at text), and a third, the sky, when
// the cameras have one; the angle and the focal point of `lenses` (one per
// camera, or none) likewise.
std::string animation_include_text(std::span<const frame_camera> cameras,
                                   std::span<const frame_lens> lenses, int first, int last,
                                   bool fixed_look_at);

// The text of NAME.ini: the scene, frames 1 to the last, the pictures' name.
std::string animation_ini_text(std::string_view name, int frames);

// Writes the animation of `cameras` (one per frame, at least one, with
// finite vectors: check_finite_cameras) and their `lenses` (one per camera,
// or none): the include files, NAME.pov
// and NAME.ini, and prints the progress line. A file that cannot be written
// ends the job; files written before it stay.
status write_animation(const animation_job& job, const template_pieces& pieces,
                       std::span<const frame_camera> cameras, std::span<const frame_lens> lenses,
                       console& out);
