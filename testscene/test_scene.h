#pragma once

// The test scene: the template followed by one sphere per path position.

#include "common/console.h"
#include "common/failure.h"
#include "common/point.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The test scene's name: the override base (or else the template's name), its
// part after the last directory separator cut to at most six characters (five
// after a separator, and never inside a UTF-8 sequence) and before any '.',
// followed by "_3D.POV".
std::string test_scene_name(std::string_view template_file, std::string_view base_name_override);

// The template as the test scene copies it: every line end (a carriage return
// and line feed, or a lone carriage return) made one line feed, every line
// ended by a line break, plus one empty line when the template ends with a
// line break (an empty template gives one empty line).
std::string template_copy(std::string_view template_text);

// The radius of every sphere: 0.9 times the mean distance from each position to
// its neighbour (the next one; the previous one for the last), the mean taken
// as 1 when it is 0. Nothing when a position or the radius is not finite.
std::optional<double> sphere_radius(std::span<const point> position);

// Appends the sphere line of one position, e.g.
// "sphere { <1.5, -2.25, 10.5>, 0.45  pigment {color Red} }\n".
void append_sphere_line(std::string& out, const point& p, double radius,
                        std::string_view colour = "Red");

// Announces and writes the test scene `scene_name`: the template text copied,
// then one red sphere per position and, last, one green sphere 1.5 times as
// large at each of `keyed` (where keys put the camera). `point_file` is named
// when the sphere radius overflows.
status write_test_scene(std::string_view template_text, const std::string& scene_name,
                        std::span<const point> position, const std::string& point_file,
                        console& out, std::span<const point> keyed = {});
