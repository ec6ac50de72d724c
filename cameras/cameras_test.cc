// Every frame's camera: the default rules (the next position, the last step
// continued, positions too close to the camera passed over, the refusals),
// and the other camera options: a target path followed frame by frame, a look
// point ahead, the loop's last frame, and the refusal of a camera that meets
// its look point.

#include "cameras/cameras.h"

#include "common/text.h"
#include "common/view_geometry.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// The frames of a path: its positions, but for a closed path's closing one.
int frames_of(const camera_path& path) {
  // A closed path repeats its start as the closing position, so that one is taken off: nine
  // positions on a loop are eight frames. A closed path must therefore hold at least one position,
  // or the count goes below zero.
  return static_cast<int>(path.position.size()) - (path.closed ? 1 : 0);
}

// A point as a frame script writes it: "x, y, z", each with 15 significant digits.
std::string point_text(const point& p) {
  // With 15 significant digits a double takes at most 22 characters (sign, point, digits, an
  // exponent such as e+308), so three of them with their separators and the ending zero fit in
  // 100.
  char text[100];
  // Fifteen digits hide the last-bit rounding of a sum, so a look point computed as 0.5 + 0.499996
  // can be compared with the plain text 0.999996.
  std::snprintf(text, sizeof text, "%.15g, %.15g, %.15g", p.x, p.y, p.z);
  return text;
}

// What one run gave. An empty result means success. The cameras stay empty when cameras_of_run
// refuses, but are filled in when the later check of their numbers refuses.
struct cameras_run {
  status result;
  std::vector<frame_camera> cameras;
};

// The cameras, by the default rules (or with a fixed look_at), of a path at
// `position` made from `control`, and the refusal of the cameras or of the
// check of their vectors that follows them in a run.
cameras_run default_cameras_of(const std::vector<point>& position, bool closed,
                               const std::vector<point>& control, bool fixed_look_at = false) {
  run_path path;
  path.camera.position = position;
  path.camera.closed = closed;
  path.camera.control_points = control;
  cameras_run done;
  // The members not listed keep their defaults: no sky, no steadying, and no fixed_look_at_point.
  // So a fixed look_at here stands for a text whose point is unknown, and no camera can be refused
  // for standing on it.
  const look_rule rule{fixed_look_at, 0.0, false};
  result<std::vector<frame_camera>> made = cameras_of_run(path, frames_of(path.camera), rule);
  if (!made) {
    // Returns before the finite check, which needs cameras to look through.
    done.result = made.error();
    return done;
  }
  done.cameras = *made;
  // The paths built here have no target, so a vector that is not finite can be blamed on the point
  // file without looking at which input the check names.
  if (check_finite_cameras(done.cameras, rule)) done.result = number_out_of_range("path.3d");
  return done;
}

// Four points on one straight line with uneven gaps of 3, 1 and 6, ten units in all. The tests use
// them both as control points and directly as positions.
const std::vector<point> line{{0, 5, 0}, {3, 5, 0}, {4, 5, 0}, {10, 5, 0}};

}  // namespace

// Each row gives a short path and the look point expected of each frame, compared as text. The
// long paths that follow are checked at chosen frames instead, since listing more than 130 look
// points would hide the ones that matter.
TEST(DefaultCameras, LookAheadAlongThePathAndPastPointsWhereItHoldsStill) {
  struct row {
    const char* name;
    std::vector<point> position;
    bool closed;
    std::vector<point> control;
    // The number of texts is also the number of cameras expected, so a closed row lists one fewer
    // than its positions.
    std::vector<const char*> look_at;  // of frames 1, 2, ...
  };
  // 132 positions: x = -1 first, then 130 at the origin, then x = 5. A camera at the start of the
  // still stretch has to search past 129 equal positions before it finds one to look at.
  std::vector<point> still_then_away(1, {-1, 0, 0});
  still_then_away.insert(still_then_away.end(), 130, {0, 0, 0});
  still_then_away.push_back({5, 0, 0});
  // The mirror case, 131 positions: x = 5, then the origin to the end. No later position is far
  // enough away, so the still frames fall back on the last move, -5 along x, and look at -5, 0, 0.
  std::vector<point> away_then_still(1, {5, 0, 0});
  away_then_still.insert(away_then_still.end(), 130, {0, 0, 0});

  // Expected values follow from the positions by hand. The last frame adds its last step: from 1,
  // 0, 0 to 3, 0, 0 is +2, giving 5, 0, 0. A closed path that is not a loop does the same: 2, 0.5,
  // 0 plus 1, 0.5, 0 is 3, 1, 0, not the closing position. A single frame adds the difference of
  // the last two control points: 1, 1, 1 plus 2, 0, -0.5 is 3, 1, 0.5. In the last row, 0.000006
  // and 0.000009 are each below 1e-5, but together they make a distance of about 1.08e-5.
  const row rows[] = {
      {"next position, last step repeated",
       {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
       false,
       {},
       {"1, 0, 0", "3, 0, 0", "5, 0, 0"}},
      {"next position in three dimensions, uneven steps",
       {{1, 2, 3}, {2, 4, 3}, {2, 5, 7}, {0, 5, 8}},
       false,
       {},
       {"2, 4, 3", "2, 5, 7", "0, 5, 8", "-2, 5, 9"}},
      {"two frames: the last continues the only step",
       {{1, 1, 1}, {2, 3, 5}},
       false,
       {},
       {"2, 3, 5", "3, 5, 9"}},
      {"closed path: the closing position is not a frame",
       {{0, 0, 0}, {1, 0, 0}, {2, 0.5, 0}, {0, 0, 0}},
       true,
       {},
       {"1, 0, 0", "2, 0.5, 0", "3, 1, 0"}},
      {"one frame looks along the last two control points",
       {{1, 1, 1}},
       false,
       {{0, 0, 0}, {5, 5, 5}, {7, 5, 4.5}},
       {"3, 1, 0.5"}},
      {"one frame of a closed path",
       {{1, 1, 1}, {1, 1, 1}},
       true,
       {{1, 1, 1}, {2, 1, 1}, {1, 3, 1}, {1, 1, 1}},
       {"1, -1, 1"}},
      {"repeated start: the first position that moved",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
       false,
       {},
       {"1, 0, 0", "1, 0, 0", "1, 0, 0", "2, 0, 0"}},
      {"repeated start: the first later position far enough, not a later one",
       {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
       false,
       {},
       {"1, 0, 0", "1, 0, 0", "3, 0, 0", "5, 0, 0"}},
      {"still in the middle: a later position before an earlier one",
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 3, 0}},
       false,
       {},
       {"2, 0, 0", "2, 3, 0", "2, 3, 0", "2, 3, 0", "2, 6, 0"}},
      {"repeated end: the last move continued",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}},
       false,
       {},
       {"1, 0, 0", "2, 0, 0", "3, 0, 0", "3, 0, 0", "3, 0, 0"}},
      {"repeated end in three dimensions: the latest move far enough",
       {{0, 0, 0}, {1, 1, 0}, {1, 2, 2}, {1, 2, 2}, {1, 2, 2}},
       false,
       {},
       {"1, 1, 0", "1, 2, 2", "1, 3, 4", "1, 3, 4", "1, 3, 4"}},
      {"closer than 1e-5 is too close",
       {{0, 0, 0}, {0.000004, 0, 0}, {0.5, 0, 0}},
       false,
       {},
       {"0.5, 0, 0", "0.5, 0, 0", "0.999996, 0, 0"}},
      {"exactly 1e-5 is far enough",
       {{0, 0, 0}, {0.00001, 0, 0}, {1, 0, 0}},
       false,
       {},
       {"1e-05, 0, 0", "1, 0, 0", "1.99999, 0, 0"}},
      {"a later position exactly 1e-5 away is far enough",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0.00001}, {1, 0, 0}},
       false,
       {},
       {"0, 0, 1e-05", "0, 0, 1e-05", "1, 0, 0", "2, 0, -1e-05"}},
      {"far enough by y and z together",
       {{0, 0, 0}, {0, 0.000006, 0.000009}, {1, 1, 1}},
       false,
       {},
       {"0, 6e-06, 9e-06", "1, 1, 1", "2, 1.999994, 1.999991"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    cameras_run done = default_cameras_of(r.position, r.closed, r.control);
    ASSERT_EQ(done.result, std::nullopt);
    // Asserted before the loop, which indexes the cameras by the number of expected texts.
    ASSERT_EQ(done.cameras.size(), r.look_at.size());
    for (std::size_t i = 0; i < r.look_at.size(); ++i) {
      EXPECT_EQ(point_text(done.cameras[i].look_at), r.look_at[i]) << "frame " << i + 1;
      // Compared exactly, not as text: a camera stands at its path position unchanged, even where
      // the look point had to be searched for.
      EXPECT_EQ(done.cameras[i].location, r.position[i]) << "frame " << i + 1;
    }
  }

  // Long stretches where the path holds still, beginning off any boundary.
  struct stretch_row {
    const char* name;
    // A reference, so that the rows share the two long paths instead of copying them; those
    // vectors must outlive the rows.
    const std::vector<point>& position;
    // Counted from 1, as the messages count frames; the check below subtracts 1 to index the
    // cameras.
    std::size_t frame;
    const char* look_at;
  };
  // In the first path, frame 1 simply looks at the next position, frames standing at the origin
  // look at x = 5, and frame 132, already there, repeats its last step of 5 and looks at x = 10.
  const stretch_row stretches[] = {
      {"before the stretch", still_then_away, 1, "0, 0, 0"},
      {"first frame of the stretch", still_then_away, 2, "5, 0, 0"},
      {"inside the stretch", still_then_away, 70, "5, 0, 0"},
      {"last frame of the stretch", still_then_away, 130, "5, 0, 0"},
      {"after the stretch", still_then_away, 132, "10, 0, 0"},
      {"stretch to the end, first frame of it", away_then_still, 2, "-5, 0, 0"},
      {"stretch to the end, run boundary", away_then_still, 65, "-5, 0, 0"},
      {"stretch to the end, last frame", away_then_still, 131, "-5, 0, 0"},
  };
  for (const stretch_row& r : stretches) {
    SCOPED_TRACE(r.name);
    cameras_run done = default_cameras_of(r.position, false, {});
    ASSERT_EQ(done.result, std::nullopt);
    // Keeps the index taken from the row's frame number within the cameras.
    ASSERT_EQ(done.cameras.size(), r.position.size());
    EXPECT_EQ(point_text(done.cameras[r.frame - 1].look_at), r.look_at);
  }
}

// Runs each path twice: by the default rules, where each row must be refused with its exact
// message, and with a fixed look_at, where a row is refused just when a location itself is not
// finite.
TEST(DefaultCameras, RefuseAPathWhoseCamerasCannotBeWritten) {
  // The largest finite double passes as a coordinate, but a sum or difference of two of them
  // overflows. In the first row the last step adds huge to a y that is already huge, which gives
  // infinity in the look point while the locations stay finite.
  const double huge = std::numeric_limits<double>::max();
  const std::string overflow = "\nERROR: Number out of range in point file: path.3d\n";
  const std::string no_length =
      "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n";
  struct row {
    const char* name;
    std::vector<point> position;
    std::vector<point> control;
    bool closed;
    std::string message;
    // True for the two rows with an infinite or NaN location. Overflowing look points and paths
    // without length no longer matter once no look point is computed.
    bool refused_with_fixed_look_at;  // also with -l, which leaves only the locations
  };
  // The NaN row expects the out-of-range message, not the one about length: a position that is not
  // a number must not be passed over as too close. In the last row the outer cameras are 0.000012
  // apart and can look at or away from each other, but the middle one is 0.000006 from both, and
  // one such camera is enough to refuse the run.
  const row rows[] = {
      {"the last step repeated", {{0, 0, 0}, {1, 0, 0}, {0, huge, 0}}, {}, false, overflow, false},
      {"the direction of the control points",
       {{0, 0, 1}},
       {{0, 0, huge}, {0, 0, -huge}},
       false,
       overflow,
       false},
      {"the last move continued",
       {{0, 0, -huge}, {0, 0, huge}, {0, 0, huge}},
       {},
       false,
       overflow,
       false},
      {"a location",
       {{0, 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0}},
       {},
       false,
       overflow,
       true},
      {"a location that is not a number after a stretch where the path holds still",
       {{0, 0, 0}, {0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0}},
       {},
       false,
       overflow,
       true},
      {"a path that is one point", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {}, false, no_length, false},
      {"a closed path that is one point",
       {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
       {},
       true,
       no_length,
       false},
      {"a path shorter than 1e-5",
       {{0, 0, 0}, {0.000004, 0, 0}, {0, 0.000004, 0.000004}},
       {},
       false,
       no_length,
       false},
      {"one frame whose control points are one point",
       {{1, 1, 1}},
       {{1, 1, 1}, {1, 1, 1}},
       false,
       no_length,
       false},
      {"only the middle camera has no position far enough",
       {{0, 0, 0}, {0.000006, 0, 0}, {0.000012, 0, 0}},
       {},
       false,
       no_length,
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    cameras_run done = default_cameras_of(r.position, r.closed, r.control);
    EXPECT_EQ(done.result ? message_text(*done.result) : "(computed)", r.message);

    // The same path again with the look_at fixed by a text, which leaves the locations as the one
    // thing that can be refused.
    cameras_run fixed = default_cameras_of(r.position, r.closed, r.control, true);
    EXPECT_EQ(fixed.result.has_value(), r.refused_with_fixed_look_at);
    if (!fixed.result) {
      // The closing position of a closed path is left out here too, so the loop below stays within
      // both lists.
      ASSERT_EQ(fixed.cameras.size(), r.position.size() - (r.closed ? 1 : 0));
      for (std::size_t i = 0; i < fixed.cameras.size(); ++i) {
        EXPECT_EQ(fixed.cameras[i].location, r.position[i]);
      }
    }
  }
}

// The target is a single straight piece from 0, 0, 0 to 20, 0, -10, so its eleven positions lie a
// tenth of the way apart, with or without even spacing; the test runs both.
TEST(RunCameras, TwoPointTargetIsFollowedLinearly) {
  for (bool even : {false, true}) {
    SCOPED_TRACE(even);
    const int frames = 11;
    run_path path;
    path.camera = make_camera_path(line, false, {3, frames, {.even = even}, false});
    path.target = make_camera_path(std::vector<point>{{0, 0, 0}, {20, 0, -10}}, false,
                                   {1, frames, {.even = even}, false});
    // The third value turns on the target rule; the look points come from path.target at the same
    // index as the camera, whatever the camera's own speed.
    const result<std::vector<frame_camera>> made =
        cameras_of_run(path, frames_of(path.camera), {false, 0.0, true});
    ASSERT_TRUE(made);
    const std::vector<frame_camera>& cameras = *made;
    ASSERT_EQ(cameras.size(), static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      // The fraction of the target covered at frame i: at i = 5 it is 0.5, so the look point is at
      // x = 10, z = -5.
      const double f = i / 10.0;
      EXPECT_NEAR(cameras[i].look_at.x, 20.0 * f, 1e-12) << i;
      EXPECT_NEAR(cameras[i].look_at.z, -10.0 * f, 1e-12) << i;
      EXPECT_EQ(cameras[i].location, path.camera.position[i]);
    }
  }
}

// On a straight path the distance along the path equals the distance through space, so the
// look-ahead can be measured directly. Cameras nearer than 2.5 to the end at x = 10 test the
// straight continuation past it.
TEST(RunCameras, LookAheadOnAStraightPathIsExactlyTheDistanceAway) {
  run_path path;
  // The look-ahead distance is given both to the path when it is made and to the rule below; keep
  // the two equal.
  path.camera = make_camera_path(line, false, {3, 50, {}, true, false, 2.5});
  const result<std::vector<frame_camera>> made =
      cameras_of_run(path, frames_of(path.camera), {false, 2.5, false});
  ASSERT_TRUE(made);
  const std::vector<frame_camera>& cameras = *made;
  ASSERT_EQ(cameras.size(), 50u);
  for (const frame_camera& c : cameras) {
    // The tolerance is a billionth of the path's length, which is 10.
    EXPECT_NEAR(distance(c.location, c.look_at), 2.5, 1e-9 * 10.0);
    // The distance alone would also accept a point 2.5 behind the camera; the signed difference in
    // x shows that it lies ahead.
    EXPECT_NEAR(c.look_at.x - c.location.x, 2.5, 1e-9 * 10.0);
  }
}

TEST(RunCameras, LoopsLastFrameLooksAtTheFirstFramesPosition) {
  const std::vector<point> ring{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {-4, 0, 0}, {0, 0, 0}};
  run_path path;
  // Nine positions, the ninth closing the loop, so eight cameras are expected below.
  path.camera = make_camera_path(ring, true, {3, 9, {.even = true, .loop = true}, false});
  const result<std::vector<frame_camera>> made = cameras_of_run(path, frames_of(path.camera), {});
  ASSERT_TRUE(made);
  const std::vector<frame_camera>& cameras = *made;
  ASSERT_EQ(cameras.size(), 8u);
  // Frame 8 looks at the closing position, which must equal the first one exactly, since no
  // tolerance is allowed here. Continuing the last step, as on a closed path that is not a loop,
  // would miss it.
  EXPECT_EQ(cameras.back().look_at, path.camera.position.front());
  EXPECT_EQ(cameras[3].look_at, path.camera.position[4]);
}

TEST(RunCameras, ALoopsSingleFrameLooksAlongTheLoopAtItsStart) {
  // Not along its last two control points (-4 0 0 to 0 0 0, along +x): the
  // way the loop leaves its first position, which a run of many frames takes
  // its first step along.
  const std::vector<point> ring{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {-4, 0, 0}, {0, 0, 0}};
  for (bool even : {false, true}) {
    SCOPED_TRACE(even);
    run_path one;
    // Two positions, the start and the closing one, make one frame. They are the same place, so
    // the next position gives no direction and the rule for a single frame has to supply it.
    one.camera = make_camera_path(ring, true, {3, 2, {.even = even, .loop = true}, false});
    const result<std::vector<frame_camera>> made = cameras_of_run(one, 1, {});
    ASSERT_TRUE(made);
    ASSERT_EQ(made->size(), 1u);
    // A dense run of the same loop, whose first step serves as a measure of the direction in which
    // the loop leaves its start.
    const camera_path many =
        make_camera_path(ring, true, {3, 10001, {.even = even, .loop = true}, false});
    // The two directions can be compared only if both runs start from the same place.
    ASSERT_EQ(made->front().location, many.position[0]);
    const point view = made->front().look_at - made->front().location;
    // A step of a ten-thousandth of the lap turns off the start's direction
    // by half its turn, well under 0.1 degrees on this ring.
    EXPECT_LT(degrees_between(view, many.position[1] - many.position[0]), 0.1);
  }
}

TEST(RunCameras, CameraMeetingItsLookPointIsRefusedNamingTheFrame) {
  // The target crosses the camera path at the third frame.
  run_path path;
  // Even spacing puts the five cameras at x = 0, 2.5, 5, 7.5 and 10 with y = 5, while the target
  // goes through y = 0, 2.5, 5, 7.5 and 10 at x = 5. Both are at 5, 5, 0 in frame 3, and in no
  // other frame.
  path.camera = make_camera_path(line, false, {1, 5, {.even = true}, false});
  path.target = make_camera_path(std::vector<point>{{5, 0, 0}, {5, 10, 0}}, false,
                                 {1, 5, {.even = true}, false});
  result<std::vector<frame_camera>> refused =
      cameras_of_run(path, frames_of(path.camera), {false, 0.0, true});
  ASSERT_FALSE(refused);
  EXPECT_EQ(message_text(refused.error()),
            "\nERROR: Camera and look_at point coincide in frame 3.\n\n");

  // A look point a whole lap ahead on a closed path is the camera itself.
  const std::vector<point> ring{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {-4, 0, 0}, {0, 0, 0}};
  run_path loop;
  // The loop is made a first time just to measure it, because the path made next needs the length
  // of the lap as its look-ahead distance.
  const double lap = total_length(
      make_camera_path(ring, true, {3, 9, {.even = true, .loop = true}, true}).measured);
  loop.camera =
      make_camera_path(ring, true, {3, 9, {.even = true, .loop = true}, true, false, lap});
  // Every camera meets its look point here, so the message must name the first frame.
  refused = cameras_of_run(loop, frames_of(loop.camera), {false, lap, false});
  ASSERT_FALSE(refused);
  EXPECT_EQ(message_text(refused.error()),
            "\nERROR: Camera and look_at point coincide in frame 1.\n\n");
}

// Each row puts one camera into 600 good ones, so whatever is found comes from that camera, and a
// fault in the last frame shows that the search goes to the end.
TEST(CheckFiniteCameras, FindsTheFirstVectorThatIsNotFiniteAndTheInputItCameFrom) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  const std::optional<camera_input> in_path = camera_input::point_file;
  const std::optional<camera_input> in_target = camera_input::target_file;
  struct row {
    const char* name;
    std::size_t frame;
    frame_camera camera;
    look_rule rule;
    std::optional<camera_input> found;  // nothing: accepted
  };
  // A bad look_at is blamed on the target's file when the run has a target, else on the point
  // file. With a fixed text it is ignored, since it is not written. A bad location or sky in these
  // rows is blamed on the point file.
  const row rows[] = {
      {"location of the last frame", 600, {{0, inf, 0}, {0, 0, 0}}, {false, 0.0, false}, in_path},
      {"look_at of the last frame", 600, {{0, 0, 0}, {0, 0, -inf}}, {false, 0.0, false}, in_path},
      {"a look_at a fixed text replaces",
       600,
       {{0, 0, 0}, {0, 0, -inf}},
       {true, 0.0, false},
       std::nullopt},
      {"a look point on the target path",
       3,
       {{0, 0, 0}, {nan, 0, 0}},
       {false, 0.0, true},
       in_target},
      {"a location on a run with a target",
       3,
       {{nan, 0, 0}, {1, 0, 0}},
       {false, 0.0, true},
       in_path},
      {"a sky", 1, {{0, 0, 0}, {1, 0, 0}, point{0, nan, 0}}, {false, 0.0, false}, in_path},
      {"all finite", 1, {{0, 0, 0}, {1, 0, 0}, point{0, 1, 0}}, {false, 0.0, false}, std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<frame_camera> cameras(600, frame_camera{{0, 0, 0}, {1, 0, 0}});
    cameras[r.frame - 1] = r.camera;
    EXPECT_EQ(check_finite_cameras(cameras, r.rule), r.found);
  }
  // Every location is checked before any look point.
  std::vector<frame_camera> cameras(4, frame_camera{{0, 0, 0}, {1, 0, 0}});
  // The look point of frame 1 would blame the target file, the location of frame 4 the point file.
  // A single pass frame by frame would meet the first of these first and give the wrong answer.
  cameras[0].look_at = {inf, 0, 0};
  cameras[3].location = {inf, 0, 0};
  const look_rule rule{false, 0.0, true};
  EXPECT_EQ(check_finite_cameras(cameras, rule), in_path);
}

TEST(RunCameras, AFixedLookAtPointOnThePathIsRefusedNamingTheFrame) {
  // Frames along x at 0, 3, 4 and 10; POV-Ray refuses a camera closer than
  // 1e-5 to its look_at, with or without a sky.
  struct row {
    const char* name;
    point look_at;
    bool level;
    const char* message;  // nothing: the cameras are computed
  };
  const char* frame_1 = "\nERROR: Camera and look_at point coincide in frame 1.\n\n";
  const char* frame_3 = "\nERROR: Camera and look_at point coincide in frame 3.\n\n";
  // The rows lie on both sides of the limit: 0.000009 from the third camera is refused, 0.000011
  // is accepted. The point 3.5, 5, 0 is on the path but half a unit from the nearest cameras, and
  // being on the path is no reason to refuse.
  const row rows[] = {
      {"at the first frame", {0, 5, 0}, false, frame_1},
      {"at the first frame, level", {0, 5, 0}, true, frame_1},
      {"within 1e-5 of the third", {4, 5, 0.000009}, false, frame_3},
      {"between frames", {3.5, 5, 0}, false, nullptr},
      {"just far enough from the third", {4, 5, 0.000011}, false, nullptr},
  };
  run_path path;
  // The positions are set by hand instead of being computed, so the frames stand exactly at the
  // points of the line.
  path.camera.position = line;
  path.camera.control_points = line;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    look_rule rule;
    rule.fixed_look_at = true;
    rule.fixed_look_at_point = r.look_at;
    rule.orientation.level = r.level;
    const result<std::vector<frame_camera>> made = cameras_of_run(path, 4, rule);
    EXPECT_EQ(made ? std::string("(computed)") : message_text(made.error()),
              r.message ? r.message : "(computed)");
  }
}

TEST(NearVerticalWarning, NamesTheFirstFrameLookingNearlyStraightUpButNotOneLookingNowhere) {
  const point up{0, 1, 0};
  struct row {
    const char* name;
    std::vector<frame_camera> cameras;
    const char* frame;  // nothing: no warning
  };
  // The slanted views rise by 1 and move sideways by the tangent of the angle, so they are 0.9 and
  // 1.1 degrees off the vertical, on either side of the limit. The last row has a view of zero
  // length, which has no angle and must not count as vertical.
  const row rows[] = {
      {"straight up at frame 2", {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 3, 0}}}, "2"},
      {"0.9 degrees off vertical at frame 1",
       {{{0, 0, 0}, {std::tan(radians(0.9)), 1, 0}}, {{0, 0, 0}, {1, 0, 0}}},
       "1"},
      {"1.1 degrees off vertical", {{{0, 0, 0}, {std::tan(radians(1.1)), 1, 0}}}, nullptr},
      {"a camera at its look_at", {{{1, 2, 3}, {1, 2, 3}}, {{1, 2, 3}, {2, 2, 3}}}, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    look_rule rule;
    rule.fixed_look_at = true;
    // Having a point marks the views as known; without it there would be no warning. The views
    // themselves come from each camera's look_at: seen from the origin this point is straight up,
    // yet the 1.1 degree row expects no warning.
    rule.fixed_look_at_point = up;
    const std::optional<std::string> warning = near_vertical_warning(r.cameras, rule);
    ASSERT_EQ(warning.has_value(), r.frame != nullptr);
    if (warning) {
      // The expected text is built from the same message row, so this checks the frame number and
      // the limit put into it, not the wording.
      EXPECT_EQ(*warning, row_text(message_kind::near_vertical_view,
                                   {r.frame, degrees_text(near_vertical_degrees)}));
    }
  }
}

TEST(RunCameras, ATargetPassingThroughAStandingCameraNamesTheFrameTheyMeet) {
  // The camera stands still at 5 5 0; the target passes through it at frame
  // 3. Not a path without length: the target, not the path, is looked at.
  run_path path;
  path.camera.position.assign(5, point{5, 5, 0});
  path.camera.control_points.assign(2, point{5, 5, 0});
  camera_path target;
  // The target climbs through y = 3, 4, 5, 6 and 7 at x = 5, so it is at the camera in the third
  // frame and a whole unit or more away in the others.
  for (int i = 0; i < 5; ++i) target.position.push_back({5, 3.0 + i, 0});
  path.target = target;
  // The rule is left at its defaults: the target in the path is enough for it to be followed. By
  // the default rules this standing camera would be refused for a path without length instead.
  const result<std::vector<frame_camera>> refused = cameras_of_run(path, 5, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(message_text(refused.error()),
            "\nERROR: Camera and look_at point coincide in frame 3.\n\n");
}

TEST(RunCameras, BankingKeepsTheLevelSkyOfEveryFrameThatDoesNotTurn) {
  // Up, over the top and down in the plane x = 0, where seen from above the
  // path does not turn, then round a bend to the side: the frames in the
  // plane keep --level's skies exactly, those on the bend lean.
  const std::vector<point> over{{0, 2, -20}, {0, 2, -10}, {0, 2, -4}, {0, 8, 0},
                                {0, 14, -4}, {0, 8, -8},  {0, 4, -2}, {0, 3, 6},
                                {0, 3, 14},  {0, 3, 22},  {8, 3, 28}, {16, 3, 28}};
  run_path path;
  path.camera = make_camera_path(over, false, {3, 60, {}, false, true});
  look_rule level;
  level.orientation.level = true;
  // A copy of the level rule, so the two runs differ in the bank alone and any difference between
  // their skies comes from it.
  look_rule bank = level;
  bank.orientation.bank_degrees = 45.0;
  const result<std::vector<frame_camera>> levelled = cameras_of_run(path, 60, level);
  const result<std::vector<frame_camera>> banked = cameras_of_run(path, 60, bank);
  ASSERT_TRUE(levelled && banked);
  int in_plane = 0;
  int leaning = 0;
  for (std::size_t i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const frame_camera& c = (*banked)[i];
    // Both skies must be present before they are compared through their optionals.
    ASSERT_TRUE(c.sky && (*levelled)[i].sky);
    // Exact zeros pick out the frames whose camera and look point both lie in the plane x = 0.
    // Asking for the location alone would let in a frame that already looks out of the plane into
    // the bend.
    if (c.location.x == 0.0 && c.look_at.x == 0.0) {
      ++in_plane;
      EXPECT_EQ(*c.sky, *(*levelled)[i].sky);
    } else if (*c.sky != *(*levelled)[i].sky) {
      ++leaning;
    }
  }
  // Without these counts the test could pass with no frame in the plane to compare, or with a bank
  // that leans nowhere.
  EXPECT_GT(in_plane, 20);
  EXPECT_GT(leaning, 5);
}
