// The cameras of a run under each camera option: a target path followed frame
// by frame, a look point ahead, the loop's last frame, and the refusal of a
// camera that meets its look point.

#include "script/run_cameras.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Copies the path's fields into a job. cameras_of_run takes the locations from the job but the
// look points from the run's path, so the two must describe the same path.
frame_job job_of(const camera_path& path) {
  frame_job job;
  job.point_file = "path.3d";
  job.position = path.position;
  job.closed = path.closed;
  job.control_points = path.control_points;
  job.loop = path.loop;
  return job;
}

const std::vector<point> line{{0, 5, 0}, {3, 5, 0}, {4, 5, 0}, {10, 5, 0}};

}  // namespace

// A target of two points has one straight segment, so its positions must be the same with even
// spacing and without it.
TEST(RunCameras, TwoPointTargetIsFollowedLinearly) {
  for (bool even : {false, true}) {
    SCOPED_TRACE(even);
    const int frames = 11;
    run_path path;
    path.camera = make_camera_path(line, false, {3, frames, {.even = even}, false});
    path.target = make_camera_path(std::vector<point>{{0, 0, 0}, {20, 0, -10}}, false,
                                   {1, frames, {.even = even}, false});
    std::vector<frame_camera> cameras;
    ASSERT_FALSE(cameras_of_run(job_of(path.camera), path, {0.0, "aim.3d"}, cameras));
    ASSERT_EQ(cameras.size(), static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
      // Eleven frames make ten steps: at i = 5 the target is halfway, at (10, 0, -5).
      const double f = i / 10.0;
      EXPECT_NEAR(cameras[i].look_at.x, 20.0 * f, 1e-12) << i;
      EXPECT_NEAR(cameras[i].look_at.z, -10.0 * f, 1e-12) << i;
      EXPECT_EQ(cameras[i].location, path.camera.position[i]);
    }
  }
}

TEST(RunCameras, LookAheadOnAStraightPathIsExactlyTheDistanceAway) {
  run_path path;
  path.camera = make_camera_path(line, false, {3, 50, {}, true, 2.5});
  std::vector<frame_camera> cameras;
  ASSERT_FALSE(cameras_of_run(job_of(path.camera), path, {2.5, ""}, cameras));
  ASSERT_EQ(cameras.size(), 50u);
  for (const frame_camera& c : cameras) {
    // The tolerance is 1e-9 of the path's length of 10. The distance alone would also accept a
    // point behind the camera, so the next check compares x with its sign. The last camera, at x =
    // 10, has to look past the path's end, at 12.5.
    EXPECT_NEAR(distance(c.location, c.look_at), 2.5, 1e-9 * 10.0);
    EXPECT_NEAR(c.look_at.x - c.location.x, 2.5, 1e-9 * 10.0);
  }
}

TEST(RunCameras, LoopsLastFrameLooksAtTheFirstFramesPosition) {
  const std::vector<point> ring{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {-4, 0, 0}, {0, 0, 0}};
  run_path path;
  path.camera = make_camera_path(ring, true, {3, 9, {.even = true, .loop = true}, false});
  std::vector<frame_camera> cameras;
  ASSERT_FALSE(cameras_of_run(job_of(path.camera), path, {}, cameras));
  // Nine positions give eight frames, since the last position repeats the first.
  ASSERT_EQ(cameras.size(), 8u);
  EXPECT_EQ(cameras.back().look_at, path.camera.position.front());
  // The other frames look at the position that follows their own.
  EXPECT_EQ(cameras[3].look_at, path.camera.position[4]);
}

TEST(RunCameras, CameraMeetingItsLookPointIsRefusedNamingTheFrame) {
  // The target crosses the camera path at the third frame.
  run_path path;
  // In five even steps the camera is at x = 0, 2.5, 5, 7.5 and 10 with y = 5, while the target has
  // x = 5 and climbs through the same values in y. Both are at (5, 5, 0) in the third frame.
  path.camera = make_camera_path(line, false, {1, 5, {.even = true}, false});
  path.target = make_camera_path(std::vector<point>{{5, 0, 0}, {5, 10, 0}}, false,
                                 {1, 5, {.even = true}, false});
  std::vector<frame_camera> cameras;
  status refused = cameras_of_run(job_of(path.camera), path, {0.0, "aim.3d"}, cameras);
  ASSERT_TRUE(refused);
  EXPECT_EQ(message_text(*refused), "\nERROR: Camera and look_at point coincide in frame 3.\n\n");

  // A look point a whole lap ahead on a closed path is the camera itself.
  const std::vector<point> ring{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {-4, 0, 0}, {0, 0, 0}};
  run_path loop;
  // The lap's length has to be measured on a first path before the second can be built to look
  // that far ahead. Each camera then looks at itself, so the first frame is already refused.
  const double lap =
      total_length(make_camera_path(ring, true, {3, 9, {.even = true, .loop = true}, true}).curve);
  loop.camera = make_camera_path(ring, true, {3, 9, {.even = true, .loop = true}, true, lap});
  refused = cameras_of_run(job_of(loop.camera), loop, {lap, ""}, cameras);
  ASSERT_TRUE(refused);
  EXPECT_EQ(message_text(*refused), "\nERROR: Camera and look_at point coincide in frame 1.\n\n");
}
