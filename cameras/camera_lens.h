#pragma once

// The lens and roll of every frame's camera, on top of its location, look_at
// and sky: a field of view and a roll keyed along the path (each a monotone
// cubic in the frame, spline/keyed_values.h), the dolly zoom that holds the
// subject's size in the picture, and focal blur that follows the look point.

#include "cameras/cameras.h"
#include "common/failure.h"
#include "common/point.h"
#include "spline/keyed_values.h"

#include <optional>
#include <span>
#include <vector>

// A setting carried by a control point, and where on the path it is met: at
// the point's key frame when it has one, else at the frame whose position is
// nearest to `place`, looked for from `earliest` (or the frame after the
// setting's key before, if later) to `latest`.
struct setting_anchor {
  point place;
  std::optional<double> frame{};  // the point's key frame
  double earliest = 1.0;
  double latest = 1.0;
  double value = 0.0;
};

// The keys of one setting from its anchors, in path order, frames counted
// from 1 along `cameras`' locations: each anchor at its frame; of two that
// fall on the same frame the later counts, so the frames increase.
std::vector<value_key> keys_of_anchors(std::span<const setting_anchor> anchors,
                                       std::span<const frame_camera> cameras);

// What the lens of the frames follows; all off by default, which leaves the
// cameras as they are.
struct lens_rule {
  std::vector<value_key> angle_keys{};  // the keyed field of view; empty: not keyed
  std::vector<value_key> roll_keys{};   // the keyed roll; empty: not keyed
  double first_angle = 0.0;  // the template's field of view, for a dolly zoom without angle keys
  bool dolly_zoom = false;   // the angle follows the distance to the look point
  bool focus = false;        // the focal point is the look point
};

// Sets `lenses` to every camera's lens: its angle (the keyed one; with
// dolly_zoom the angle whose tan(angle / 2) x distance to the look_at is
// that of frame 1 at its keyed or first_angle) and focal point (its look_at,
// with focus), one per camera, or none (empty) when the rule keys no angle
// and has neither dolly_zoom nor focus. Turns every camera's sky about its
// view by the keyed roll: positive leans the picture's up towards its right
// (the cameras need their skies, and a look_at apart from their location). A
// roll of 0 leaves the sky exactly as it was. Fails, with dolly_zoom, at the
// first frame whose angle, as written (15 significant digits), is not inside
// (0, 180) degrees.
status apply_lens(const lens_rule& rule, std::vector<frame_camera>& cameras,
                  std::vector<frame_lens>& lenses);

// The field of view that keeps a subject at `distance` the size it has at
// `first_distance` under `first_angle` degrees: 2 atan(tan(first_angle / 2)
// x first_distance / distance), in degrees.
double dolly_zoom_angle(double first_angle, double first_distance, double distance);
