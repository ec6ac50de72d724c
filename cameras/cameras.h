#pragma once

// Every frame's camera, computed once for the writers: where it stands, the
// point it looks at, under every camera option (the default rules, a fixed
// look_at, a look point further along the path, a target path, a loop), and
// which way is up in its picture (the sky vector, with --up, --level, --bank).

#include "common/failure.h"
#include "common/point.h"
#include "spline/camera_path.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The camera of one frame: where it stands, the point it looks at (the
// look_at is not written when the run has a fixed look_at text) and the sky
// vector written in front of the look_at, when the run orients its pictures.
struct frame_camera {
  point location;
  point look_at;
  std::optional<point> sky{};
};

// The lens of one frame, when the run sets it (cameras/camera_lens.h): its
// horizontal field of view in degrees and its focal point. A run keeps these
// beside its cameras, one per frame, or none at all when no frame sets
// either, so that a run without lens settings holds only its cameras.
struct frame_lens {
  std::optional<double> angle{};
  std::optional<point> focal_point{};
};

// The lens of frame `index` (from 0) of a run whose frames' lenses are
// `lenses`: none set when the run keeps none.
inline frame_lens lens_of(std::span<const frame_lens> lenses, std::size_t index) {
  return lenses.empty() ? frame_lens{} : lenses[index];
}

// POV-Ray's own sky, the up direction of a scene that names none.
inline constexpr point pov_ray_up{0.0, 1.0, 0.0};

// Which way is up in the pictures; all off by default, which writes no sky.
struct up_rule {
  std::optional<point> up;    // --up=X,Y,Z, unit length: the scene's up direction
  bool level = false;         // --level: a level horizon that never spins
  double bank_degrees = 0.0;  // --bank=MAX (which implies level): lean into turns; 0: not
};

// Where the cameras look, beyond the path itself.
struct look_rule {
  bool fixed_look_at = false;  // -l: the look_at text is written as typed; no point computed
  double ahead = 0.0;          // look this far along the path by arc length; 0: not
  bool target = false;         // a target path gives the look points
  std::optional<point> fixed_look_at_point{};  // -l's vector, when its text is three numbers
  up_rule orientation{};                       // the sky vectors, if any
  double steady_frames = 0.0;  // --steady: the width (frames) the views are smoothed over; 0: not
};

// One camera for each of the first `frames` positions of `path.camera` (the
// frames of the run; a closed path's last position only closes the loop), at
// its path position, looking
// - with a fixed look_at (-l): at rule.fixed_look_at_point when its text is
//   three numbers (the text is still written as typed), else nowhere computed
//   (the look_at holds the location);
// - with a target path: at the target's position of the same index;
// - with rule.ahead > 0: at the point that far further along the path
//   (wrapping on a closed path, straight on past an open path's end);
// - otherwise by the default rules: at the next frame's position, the last
//   frame continuing the last step (a single frame looking along the last two
//   control points, or on a loop along the loop's direction at its start,
//   which on a keyed loop needs the path's parameters; a loop's last frame
//   at the closing position), a position
//   closer than 1e-5 to the camera giving way to the next one far enough away,
//   else to the continuation of the last move that was.
// A vector that is not finite is left for check_finite_cameras. Fails by
// the default rules when a camera has no position far enough to look at,
// and with a look point ahead, when its control points all lie within 1e-5
// of a camera its look point meets (the path has no length); with a target
// or a look point ahead, naming the frame, when a look point comes within
// 1e-5 of its camera (POV-Ray refuses such a camera).
// With rule.steady_frames, the views (when known) are then steadied by
// aim/steady.h's steady_views, each look_at moved to the steadied view at
// the same distance (a view steady_views leaves as it is keeps its look_at
// exactly).
// Then the sky of every frame, by rule.orientation: with level, the level up
// vectors of the frames' views (orientation/camera_up.h), rolled into the
// path's turns with bank_degrees (needing path.camera's parameters; the
// turns smoothed by steady_turns when the views are steadied); else
// with an up direction, that direction; else none. A camera whose fixed
// look_at point is within 1e-5 of it is refused, naming the frame.
result<std::vector<frame_camera>> cameras_of_run(const run_path& path, int frames,
                                                 const look_rule& rule);

// The input whose numbers gave a camera's vector: the point file, or the
// target path's file.
enum class camera_input { point_file, target_file };

// The check of cameras whose vectors a scene cannot hold, made once after the
// cameras and before anything is written: the point file for the first
// location that is not finite, else for the first frame whose look point (not
// with a fixed look_at; a target's is the target file's) or sky is not finite;
// nothing when all are finite. The caller names the file in its refusal.
std::optional<camera_input> check_finite_cameras(std::span<const frame_camera> cameras,
                                                 const look_rule& rule);

// The warning for cameras left with POV-Ray's default sky (no level) of which
// one looks within near_vertical_degrees of the up axis, naming the first
// such frame and --level; nothing when none does, or when the views are not
// known (a fixed look_at text that is not three numbers). A camera at its
// look_at point looks nowhere, not up.
std::optional<std::string> near_vertical_warning(std::span<const frame_camera> cameras,
                                                 const look_rule& rule);

// The warning for --bank on a path of degree 1 (or less), whose straight
// pieces have no curvature to lean into, naming the degree; nothing for any
// other run.
std::optional<std::string> bank_warning(const camera_path& path, const look_rule& rule);
