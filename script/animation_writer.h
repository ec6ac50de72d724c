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

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The most frames one include file holds. Every frame parses the whole file:
// measured with POV-Ray 3.7 on the bundled example, 250 frames' vectors add
// no parse time beyond the noise (2.8 ms a frame against 2.0 to 2.6 ms for a
// 48-frame animation), 1000 add 4 ms, and one array of all 32767 frames 100 ms.
inline constexpr int animation_include_frames = 250;

struct animation_job {
  std::string name;            // NAME as given with --animation, possibly with a directory part
  std::string static_look_at;  // text given with -l, or empty
  std::string point_file;      // named in the out-of-range message
};

// The files an animation of `frames` frames consists of, in the order they are
// written: the include files in frame order, NAME.pov, then NAME.ini.
std::vector<std::string> animation_file_names(std::string_view name, int frames);

// The name of the include file holding frame `frame` (from 1).
std::string animation_include_name(std::string_view name, int frames, int frame);

// The text of NAME.pov: the template pieces with an include of the current
// frame's file in front of the location's line and the two vectors replaced by
// the values it declares (a fixed look_at text written as given).
std::string animation_scene_text(std::string_view name, const template_pieces& pieces, int frames,
                                 std::string_view static_look_at);

// The text of the include file for frames `first` to `last` (from 1) of
// `cameras`: their vectors in arrays and the current frame's two looked up
// (only the location with a fixed look_at text).
std::string animation_include_text(std::span<const frame_camera> cameras, int first, int last,
                                   bool fixed_look_at);

// The text of NAME.ini: the scene, frames 1 to the last, the pictures' name.
std::string animation_ini_text(std::string_view name, int frames);

// Writes the animation of `cameras` (one per frame, at least one): checks
// every vector that will be written, then writes the include files, NAME.pov
// and NAME.ini, and prints the progress line. A file that cannot be written
// ends the job; files written before it stay.
status write_animation(const animation_job& job, const template_pieces& pieces,
                       std::span<const frame_camera> cameras, console& out);
