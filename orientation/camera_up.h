#pragma once

// Which way is up in each frame's picture: the sky vector POV-Ray gets in
// front of each look_at. Level: the horizon held perpendicular to the scene's
// up direction wherever the view is clear of the vertical, carried through the
// vertical by parallel transport (a rotation-minimizing frame) so that the
// picture never spins, and blended smoothly back to level on the way out.
// Banked: on top of that, each picture rolled towards the inside of the turn
// the path makes there, seen from above.

#include "common/point.h"
#include "common/view_geometry.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// How much of the level up vector a picture at `degrees` from vertical takes:
// 0 within transport_zone_degrees, 1 from level_zone_degrees on, and between
// them 3x^2 - 2x^3 of the way across, so that the blend starts and ends with
// no kink.
double level_weight(double degrees);

// One frame's orientation: the sky vector to write, and the picture's up
// vector (unit length, perpendicular to the view) it gives.
struct frame_up {
  point sky;
  point picture_up;
};

// The level orientation of frames looking along `views` (look_at - location,
// each nonzero) in a scene whose unit up direction is `up`:
// - at least level_zone_degrees from the up axis the sky is `up` or, flying
//   upside down, `-up` (the same picture as with no sky, or that turned over);
// - which of the two follows the picture's up vector from frame to frame, so
//   that passing over the top keeps the picture upside down, the first level
//   frame's chosen so that through a vertical loop the picture's up points
//   to the loop's inside (an inside loop), wherever the run starts;
// - within transport_zone_degrees the picture's up vector is carried over
//   from the frame before (frames before the first one clear of that zone are
//   carried back from it), and between the two zones it blends from the
//   carried-over vector to the level one by level_weight.
// No sky is parallel to its view.
std::vector<frame_up> level_up_vectors(std::span<const point> views, const point& up);

// How sharply the path turns seen from above, at a point where its velocity
// (first derivative) is `velocity` and its second derivative `acceleration`:
// the signed curvature of its projection on the plane perpendicular to the
// unit vector `up`, up . (velocity x acceleration) / |horizontal velocity|^3,
// positive when it bends towards up x velocity. Faded out by the level_weight
// of the velocity's angle from vertical, so that it is 0 on a straight climb
// and stays bounded where the horizontal velocity vanishes.
double turn_sharpness(const point& velocity, const point& acceleration, const point& up);

// Rolls each picture towards the inside of its turn: the frame with the
// sharpest turn (the largest |turns[i]|) by `max_degrees`, every other one in
// proportion to its turn, the roll taken about the frame's view so that a
// camera looking along its travel leans its up vector towards the centre of
// the turn. Frames with no turn keep their sky as it was.
void bank_up_vectors(std::span<const point> views, std::span<const double> turns,
                     double max_degrees, std::vector<frame_up>& ups);

// A sky component smaller than this fraction of the sky's length is written
// as 0: where the exact component is 0 the rotations that compute the sky
// leave a few units of 1e-16 per frame carried over, and a component this
// small turns the picture by well under a pixel (1e-4 radians even 10000
// pixels across).
inline constexpr double sky_rounding_tolerance = 1e-9;

// `sky` with every component below sky_rounding_tolerance times its length,
// and every negative zero, made 0.
point without_rounding_dust(const point& sky);

// The first frame (from 0) whose view is closer than near_vertical_degrees to
// the line of `up`, or nothing; a zero view looks nowhere and is passed over.
std::optional<std::size_t> first_near_vertical(std::span<const point> views, const point& up);
