#pragma once

// A steady aim, computed over the whole run at once: each frame's view
// smoothed over the frames around it by a centred Gaussian (so that the aim
// leads nothing and lags nothing), held within steady_bound_degrees of the
// view it replaces; and a bank's lean smoothed over a window of its own, as
// wide as a gentle roll needs.

#include "common/point.h"

#include <span>
#include <vector>

// --steady without a value: the Gaussian's width in seconds.
inline constexpr double default_steady_seconds = 0.5;

// A steadied view never strays further than this from the view it replaces
// (the direction of travel, or of the subject).
inline constexpr double steady_bound_degrees = 20.0;

// Deviations up to this pass unchanged; beyond it they are eased towards
// steady_bound_degrees (k + (b - k) tanh((a - k) / (b - k)), which leaves the
// slope 1 at the knee and never reaches b), so that a view held at the bound
// still turns smoothly.
inline constexpr double steady_knee_degrees = 18.0;

// Where the smoothed views stray too far, the view follows the taut string
// (the straightest line) through the room between the direction of travel
// and the smoothed view, at most this far from the travel: it leads into a
// hairpin and lags out of it by nearly the bound, and so turns the least
// there that any view held within the bound can.
inline constexpr double string_bound_degrees = 19.8;

// The string's room is widened by this much on either side, so that where
// the smoothed view meets the travel (a straight stretch, the middle of a
// bend) the string is not pinned to one line.
inline constexpr double string_slack_degrees = 0.3;

// The string's corners are rounded off by a Gaussian this wide (frames).
inline constexpr double string_rounding_frames = 1.0;

// The most a steadied bank's lean changes from frame to frame: its window is
// widened until every step is within this, well inside 3 degrees a frame.
inline constexpr double bank_lean_step_degrees = 2.0;

// The Gaussian is cut off this many widths from its centre, where its
// weight is below 3.4e-4 of the centre's.
inline constexpr double gaussian_reach = 4.0;

// The Gaussian's width (its standard deviation) in frames for `seconds` at
// `fps` frames a second.
double steady_width_frames(double seconds, int fps);

// `values` smoothed by a centred Gaussian whose standard deviation is
// `width` frames (0: unchanged), cut off at gaussian_reach widths and at the
// run's length. Before the first value and after the last the run goes on by
// odd reflection about its end (2 a[0] - a[k]), so that the end values and a
// straight trend through them are kept. A run and its reverse give reversed
// results, bit for bit.
std::vector<double> centred_smooth(std::span<const double> values, double width);

// The views (look_at - location, each nonzero) of a run of frames, steadied.
// The unit views are unrolled onto a plane (rolled along it without
// slipping, so that a turn becomes a straight run as long as the angle),
// where they are smoothed by centred_smooth's filter over `width` frames.
// In each of the plane's two coordinates (along and across the way the
// views spread the most), where the smoothed coordinate strays further than
// string_bound_degrees from the views' own (and gaussian_reach widths
// either side), it is replaced by the taut string through the room between
// the two, cut to that bound; the result is rounded off by
// string_rounding_frames, and each view is then
// turned towards the string's point by its distance from it, eased by
// steady_knee_degrees towards (never beyond) steady_bound_degrees, at the
// given view's length. The first and last frame, and every frame whose
// steadied view differs from its own by rounding alone (a straight
// stretch), keep their views exactly.
std::vector<point> steady_views(std::span<const point> views, double width);

// The lean of a banked run (the turns of orientation/camera_up.h's
// bank_up_vectors, any scale), smoothed by centred_smooth over the least
// width from `width` up (growing by a quarter each time) at which, with the
// largest lean at `max_degrees`, no frame's lean differs from the one before
// by more than bank_lean_step_degrees; the widening stops at the run's
// length or at 2 max_degrees / bank_lean_step_degrees frames, wide enough for
// a lean from -max_degrees to max_degrees in one frame.
std::vector<double> steady_turns(std::span<const double> turns, double max_degrees, double width);
