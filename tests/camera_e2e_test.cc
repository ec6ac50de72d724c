// The camera options end to end: every refusal leaves no file behind, and
// each option writes the frames of its rule.

#include "tests/e2e_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Unevenly spaced points on a line from x = 0 to x = 30.
const std::string line_path = "0 0 0\n1 0 0\n2 0 0\n20 0 0\n30 0 0\n";
// The last point, 0 10 5, differs from the first, so --loop refuses this path. Four points are
// enough for the default degree of 3.
const std::string open_path = "0 0 0\n10 0 0\n10 10 0\n0 10 5\n";
// Closed, with four distinct points, one more than the default degree of 3, which is enough for
// --loop. At degree 1 one lap is 40 units, and the --ahead=40 row relies on that.
const std::string square_loop = "0 0 0\n10 0 0\n10 10 0\n0 10 0\n0 0 0\n";
const std::string triangle_loop = "0 0 0\n10 0 0\n5 8 0\n0 0 0\n";
// Coordinates the point reader takes, on an open path longer than a double
// holds (by parameter its positions, mixtures of the points, stay in range).
const std::string beyond_doubles = "1.7e308 0 0\n-1.7e308 0 0\n1.7e308 1 0\n";

// The two vectors of a frame script, as numbers.
struct frame_vectors {
  double location[3];
  double look_at[3];
};

frame_vectors vectors_of(const std::string& script) {
  const point location = script_vector(script, "location");
  const point look_at = script_vector(script, "look_at");
  return {{location.x, location.y, location.z}, {look_at.x, look_at.y, look_at.z}};
}

// The width is fixed at two digits, which fits runs of 10 to 99 frames: frame 3 is scene03.POV.
// Shorter runs need width 1.
std::string frame_file(int i) { return numbered_name("scene", 2, i) + ".POV"; }

}  // namespace

TEST(CameraOptions, RefusalsLeaveNoFile) {
  // The numbers sit right at the limits. With -f11 an open path has 10 steps and --ease=5 takes
  // five at each end, leaving none; the closed square with -f10 also has 10, its closing step
  // included. Where the target meets the camera, both paths are 30 long over 30 steps: frame 4
  // puts the camera at x = 3 and the target at y = -3 + 3 = 0, the same point. On the square, 40
  // units ahead is a full lap, back at the camera. A fifth field is the text of aim.3d.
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
      {"ease of five digits leaving no cruising step",
       open_path,
       {"-f20001", "--ease=10000"},
       "\nERROR: Not enough frames for --ease=10000.\n\n"},
      // Longer than the largest double: measuring it ends, and says so.
      {"even path beyond the range of doubles",
       beyond_doubles,
       {"-p1", "--even"},
       "\nERROR: Number out of range in point file: path.3D\n"},
      {"look ahead on a path beyond the range of doubles",
       beyond_doubles,
       {"-p1", "--ahead=1"},
       "\nERROR: Number out of range in point file: path.3D\n"},
      {"even target beyond the range of doubles",
       open_path,
       {"-f10", "--even", "--target=aim.3d"},
       "\nERROR: Number out of range in point file: aim.3d\n",
       beyond_doubles},
      {"preview of an even target beyond the range of doubles",
       open_path,
       {"-f10", "-xy", "--even", "--target=aim.3d"},
       "\nERROR: Number out of range in point file: aim.3d\n",
       beyond_doubles},
  };
  for (const refused_run& c : cases) expect_refusal(c);
}

TEST(CameraOptions, TargetFileIsAnInputNoOutputMayOverwrite) {
  scratch_dir dir;
  write_inputs(dir.path, open_path, camera_template);
  // Ten frames are numbered with two digits, so this is the name of the third frame.
  write_file(dir / "scene03.POV", "5 5 5\n");
  run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f10", "--target=scene03.POV"});
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(run.out.ends_with("\nERROR: Output would overwrite input file: scene03.POV\n"))
      << run.out;
  // Frames 1 and 2 do not clash themselves; finding neither shows that the names are checked ahead
  // of the first write.
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"path.3D", "scene.pov", "scene03.POV"}));
}

// Frames spaced by parameter would bunch near x = 0, where the control points do. With --even, 31
// frames make 30 steps over 30 units, so frame i stands at x = i - 1.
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
  // Without --even the camera's x is not i - 1, so the distance between the two vectors is checked
  // instead of the position. Frame 31 stands at the end, x = 30, and its look point lies beyond it
  // at 32.5.
  run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f31", "--ahead=2.5"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  for (int i : {1, 16, 31}) {
    frame_vectors v = vectors_of(read_file(dir / frame_file(i)));
    EXPECT_NEAR(v.look_at[0] - v.location[0], 2.5, 1e-9 * 30) << i;
  }
  // This run replaces the frames of the one before, which have the same names. Its status has to
  // be checked before reading, or leftover frames of the first run could be measured.
  run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f31", "--even", "--target=aim.3d"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  // The target runs straight from (0, 5, 0) to (30, 5, -30), and a frame looks at the point as far
  // along it as the camera is along its own path: frame 16 is halfway, so x = 15 and z = -15.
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
  // A thirteenth position would repeat the start, since the loop closes there.
  EXPECT_FALSE(std::filesystem::exists(dir / frame_file(13)));
  frame_vectors first = vectors_of(read_file(dir / frame_file(1)));
  frame_vectors last = vectors_of(read_file(dir / frame_file(12)));
  // Frame 12 looks at the place where frame 1 stands, so the view has no break when the animation
  // starts over.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(last.look_at[k], first.location[k], 1e-12);
}

TEST(CameraOptions, AcceptedAtTheBoundaries) {
  struct accepted_case {
    const char* what;
    std::string points;
    std::vector<std::string> args;
    int frames;
    std::string target = "";  // written as aim.3d when not empty
  };
  // About 4e155 long: the squares of its coordinates and distances overflow.
  const std::string wide_points = "0 0 0\n1e155 0 0\n0 1e155 0\n1e155 1e155 1e155\n";
  // With -f12 there are 11 steps, so --ease=5 at both ends leaves one, a step more than the
  // refused -f11. The square of 1e155 is 1e310, past the largest double of about 1.8e308, so those
  // rows need lengths that are not taken by plain squaring.
  const std::vector<accepted_case> cases{
      {"ease leaving one cruising step", open_path, {"-f12", "--ease=5"}, 12},
      // Squares of these coordinates overflow a double.
      {"even path at 1e155", "0 0 0\n1e155 0 0\n", {"-p1", "-f3", "--even"}, 3},
      {"looking ahead on a path at 1e155",
       "0 0 0\n1e155 0 0\n",
       {"-p1", "-f3", "--ahead=1e154"},
       3},
      {"through points at 1e155", wide_points, {"-f10", "--through"}, 10},
      {"evenly through points at 1e155", wide_points, {"-f10", "--through", "--even"}, 10},
      {"eased at 1e155", wide_points, {"-f10", "--ease=2"}, 10},
      {"a loop through points at 1e155",
       "0 0 0\n1e155 0 0\n1e155 1e155 0\n0 1e155 0\n0 0 0\n",
       {"-f8", "--loop", "--through"},
       8},
      {"a closed target with a loop",
       square_loop,
       {"-f8", "--loop", "--target=aim.3d"},
       8,
       "0 5 20\n5 5 20\n5 10 20\n0 5 20\n"},
  };
  for (const accepted_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    write_inputs(dir.path, c.points, camera_template);
    if (!c.target.empty()) write_file(dir / "aim.3d", c.target);
    std::vector<std::string> args{"path.3D", "scene.pov"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    run_result run = run_travoy(dir.path, args);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    // Numbers are as wide as the frame count: scene12.POV for 12 frames, scene8.POV for 8. For
    // these counts one more frame has as many digits, so the name that must be absent is the one
    // an extra frame would get.
    const int width = static_cast<int>(std::to_string(c.frames).size());
    EXPECT_TRUE(std::filesystem::exists(dir / (numbered_name("scene", width, c.frames) + ".POV")));
    EXPECT_FALSE(
        std::filesystem::exists(dir / (numbered_name("scene", width, c.frames + 1) + ".POV")));
  }
}

TEST(CameraOptions, OneFrameLooksAheadPastTheEnd) {
  scratch_dir dir;
  write_inputs(dir.path, line_path, camera_template);
  run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f1", "--even", "--ahead=2"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  frame_vectors v = vectors_of(read_file(dir / (numbered_name("scene", 1, 1) + ".POV")));
  // A single frame stands at the end of the path, not at its start.
  EXPECT_EQ(v.location[0], 30.0);
  EXPECT_NEAR(v.look_at[0], 32.0, 1e-9 * 30);
}

TEST(CameraOptions, TargetIsNeverLooped) {
  // A closed target is followed as a clamped path from its first point, also
  // when the camera's path is one loop.
  scratch_dir dir;
  write_inputs(dir.path, square_loop, camera_template);
  // Closed with three distinct points: as the camera's path at degree 3, --loop would refuse it,
  // so the run's success already shows that the target is not looped.
  write_file(dir / "aim.3d", "0 5 20\n5 5 20\n5 10 20\n0 5 20\n");
  run_result run =
      run_travoy(dir.path, {"path.3D", "scene.pov", "-f8", "--loop", "--target=aim.3d"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  frame_vectors first = vectors_of(read_file(dir / (numbered_name("scene", 1, 1) + ".POV")));
  // A clamped spline starts exactly on its first control point, hence the comparison without a
  // tolerance.
  EXPECT_EQ(first.look_at[0], 0.0);
  EXPECT_EQ(first.look_at[1], 5.0);
  EXPECT_EQ(first.look_at[2], 20.0);
}
