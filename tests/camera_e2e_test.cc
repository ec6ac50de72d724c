// The camera options end to end: every refusal leaves no file behind, and
// each option writes the frames of its rule.

#include "tests/e2e_support.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Unevenly spaced points on a line from x = 0 to x = 30.
const std::string line_path = "0 0 0\n1 0 0\n2 0 0\n20 0 0\n30 0 0\n";
const std::string open_path = "0 0 0\n10 0 0\n10 10 0\n0 10 5\n";
const std::string square_loop = "0 0 0\n10 0 0\n10 10 0\n0 10 0\n0 0 0\n";
const std::string triangle_loop = "0 0 0\n10 0 0\n5 8 0\n0 0 0\n";

// The two vectors of a frame script, as numbers.
struct frame_vectors {
  double location[3];
  double look_at[3];
};

frame_vectors vectors_of(const std::string& script) {
  frame_vectors v{};
  std::size_t at = script.find("location <");
  EXPECT_NE(at, std::string::npos);
  std::sscanf(script.c_str() + at, "location <%lf, %lf, %lf>", &v.location[0], &v.location[1],
              &v.location[2]);
  at = script.find("look_at <");
  EXPECT_NE(at, std::string::npos);
  std::sscanf(script.c_str() + at, "look_at <%lf, %lf, %lf>", &v.look_at[0], &v.look_at[1],
              &v.look_at[2]);
  return v;
}

std::string frame_file(int i) { return numbered_name("scene", 2, i) + ".POV"; }

}  // namespace

TEST(CameraOptions, RefusalsLeaveNoFile) {
  const std::vector<refused_run> cases{
      {"loop on an open path",
       open_path,
       {"--loop"},
       "\nERROR: --loop needs a closed path (last point equal to the first).\n\n"},
      {"loop with no more distinct points than the degree",
       triangle_loop,
       {"--loop"},
       "\nERROR: Not enough distinct control points for --loop.\n\n"},
      {"ease leaving no cruising step",
       open_path,
       {"-f11", "--ease=5"},
       "\nERROR: Not enough frames for --ease=5.\n\n"},
      {"ease on a closed path counts its closing step",
       square_loop,
       {"-f10", "--ease=5"},
       "\nERROR: Not enough frames for --ease=5.\n\n"},
      {"target file missing",
       open_path,
       {"-f10", "--target=nothere.3d"},
       "\nERROR: Cannot open point file: nothere.3d.\n"},
      {"target file without points",
       open_path,
       {"-f10", "--target=aim.3d"},
       "\nERROR: Not enough control points in point file: aim.3d\n\n",
       "# nothing\n"},
      {"target number out of range",
       open_path,
       {"-f10", "--target=aim.3d"},
       "\nERROR: Number out of range in point file: aim.3d\n",
       "1e999 0 0\n"},
      {"target met by the camera",
       line_path,
       {"-f31", "-p1", "--even", "--target=aim.3d"},
       "\nERROR: Camera and look_at point coincide in frame 4.\n\n",
       "3 -3 0\n3 27 0\n"},
      {"look ahead on a path of one repeated point: no length, as without --ahead",
       "1 2 3\n1 2 3\n1 2 3\n1 2 3\n",
       {"-f5", "--ahead=2"},
       "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n"},
      {"look ahead round a loop all within reach of the camera",
       "1 2 3\n1 2 3.000002\n1 2.000002 3\n1 2 3\n",
       {"-f1", "--even", "--ahead=2"},
       "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n"},
      {"look point a lap ahead",
       square_loop,
       {"-f10", "-p1", "--loop", "--ahead=40"},
       "\nERROR: Camera and look_at point coincide in frame 1.\n\n"},
  };
  for (const refused_run& c : cases) expect_refusal(c);
}

TEST(CameraOptions, TargetFileIsAnInputNoOutputMayOverwrite) {
  scratch_dir dir;
  write_inputs(dir.path, open_path, camera_template);
  write_file(dir / "scene03.POV", "5 5 5\n");
  run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f10", "--target=scene03.POV"});
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(run.out.ends_with("\nERROR: Output would overwrite input file: scene03.POV\n"))
      << run.out;
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"path.3D", "scene.pov", "scene03.POV"}));
}

TEST(CameraOptions, EvenFramesStepEquallyAlongTheLine) {
  scratch_dir dir;
  write_inputs(dir.path, line_path, camera_template);
  run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f31", "--even"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  for (int i = 1; i <= 31; ++i) {
    frame_vectors v = vectors_of(read_file(dir / frame_file(i)));
    EXPECT_NEAR(v.location[0], i - 1, 1e-9 * 30) << i;
  }
}

TEST(CameraOptions, AheadAndTargetAimTheFrames) {
  scratch_dir dir;
  write_inputs(dir.path, line_path, camera_template);
  write_file(dir / "aim.3d", "0 5 0\n30 5 -30\n");
  run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f31", "--ahead=2.5"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  for (int i : {1, 16, 31}) {
    frame_vectors v = vectors_of(read_file(dir / frame_file(i)));
    EXPECT_NEAR(v.look_at[0] - v.location[0], 2.5, 1e-9 * 30) << i;
  }
  run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f31", "--even", "--target=aim.3d"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  for (int i : {1, 16, 31}) {
    frame_vectors v = vectors_of(read_file(dir / frame_file(i)));
    EXPECT_NEAR(v.look_at[0], i - 1, 1e-12) << i;
    EXPECT_NEAR(v.look_at[2], 1.0 - i, 1e-12) << i;
  }
}

TEST(CameraOptions, LoopWritesTheFramesAskedForOnceAround) {
  scratch_dir dir;
  write_inputs(dir.path, square_loop, camera_template);
  run_result run =
      run_travoy(dir.path, {"path.3D", "scene.pov", "-f12", "--loop", "--even", "-p2"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  EXPECT_FALSE(std::filesystem::exists(dir / frame_file(13)));
  frame_vectors first = vectors_of(read_file(dir / frame_file(1)));
  frame_vectors last = vectors_of(read_file(dir / frame_file(12)));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(last.look_at[k], first.location[k], 1e-12);
}
