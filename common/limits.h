#pragma once

// The limits of a run and the fixed conventions of its names, command line,
// inputs, console and preview, in one place for every stage that enforces or
// relies on them. Most are kept as the program has always had them, so that
// old point files, batch files and scripts work unchanged; each says what it
// is for.

#include "common/point.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// The most frames, control points and degree + 1 a run can have: the largest
// 16-bit signed count.
inline constexpr int max_count = 32767;

// The longest name typed on the command line (point file, template, batch
// files, -o base, --target) in bytes: the system's path limit, which counts
// the terminating NUL. A longer name is refused, never cut.
inline constexpr std::size_t max_name_length = PATH_MAX - 1;

// The longest -l vector text in bytes.
inline constexpr std::size_t max_look_at_length = 39;

// The longest file part of a frame name without its extension: the base name
// cut so that it and the frame number fit in 8 characters.
inline constexpr std::size_t frame_file_part_length = 8;

// The characters after which a name's file part begins: the slash, and the
// backslash that scripts written for other systems separate directories with.
inline constexpr std::string_view directory_separators = "/\\";

// The default extensions, upper case as the program has always written them.
// The point file's, added to a positional name whose file part has no '.'.
inline constexpr std::string_view point_file_extension = ".3D";
// The template's, added likewise; also the extension of every frame script.
inline constexpr std::string_view script_extension = ".POV";
// The batch files' (-b, -d), added to a name whose file part has no '.'.
inline constexpr std::string_view batch_file_extension = ".BAT";

// The example batch file read when -d names none.
inline constexpr std::string_view default_example_batch_file = "3dsample.bat";

// The test scene's name: the base name kept up to this many characters,
// counted from its last directory separator (which itself counts) ...
inline constexpr std::size_t test_scene_base_length = 6;
// ... followed by this.
inline constexpr std::string_view test_scene_suffix = "_3D.POV";

// The most characters the example batch file's text may hold (after every
// line end is made one line feed, up to its first NUL); a longer one is
// refused.
inline constexpr std::size_t example_text_length = 999;

// A point file's line shorter than this (its length counted up to its first
// NUL) holds no point: a lone character on a line is ignored.
inline constexpr std::size_t min_point_line_length = 2;

// The characters a switch may start with: '-', and '/' as scripts written for
// other systems type them ("/f50").
inline constexpr std::string_view switch_prefixes = "-/";

// The most single-letter switches one command line may carry; long options
// do not count.
inline constexpr int max_switches = 4;

// A progress number is rewritten in place by stepping back over it with this
// character, never with a carriage return, so the text before it on the line
// stays.
inline constexpr char progress_back_step = '\b';

// The preview's bounding box starts at minus this for its maxima and at this
// for its minima, not at the extremes of a double: a coordinate that never
// comes above -preview_box_start leaves its maximum there (and likewise for
// the minimum).
inline constexpr double preview_box_start = 1215752191.0;

// The preview's pixel coordinates are 16-bit: beyond this range they
// saturate.
inline constexpr int min_pixel_coordinate = std::numeric_limits<std::int16_t>::min();
inline constexpr int max_pixel_coordinate = std::numeric_limits<std::int16_t>::max();

// The preview's 16-colour palette, in its order (black, blue, green, cyan,
// red, magenta, brown, light grey, then their bright forms), as the ANSI
// foreground colours (SGR parameters) that show each; ANSI's own order
// differs (ANSI 1 is red, 4 is blue).
inline constexpr std::array<int, 16> palette_ansi_colours{30, 34, 32, 36, 31, 35, 33, 37,
                                                          90, 94, 92, 96, 91, 95, 93, 97};

// POV-Ray refuses a camera whose look_at point is closer to its location than
// this.
inline constexpr double min_camera_separation = 1e-5;

// True when POV-Ray would refuse a camera at `location` looking at `look_at`
// (for finite points).
inline bool too_close(const point& location, const point& look_at) {
  return distance(location, look_at) < min_camera_separation;
}
