// The orientation options end to end: the sky each frame script carries, read
// back from the files, checked for what it promises (a level horizon, a lean
// into turns, the scene's up axis), and the warning of a run without them.

#include "common/point.h"
#include "tests/e2e_support.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Straight up, over the top in level flight, straight down again.
const std::string climb = "0 0 0\n0 10 0\n0 20 0\n5 25 0\n15 25 0\n20 20 0\n20 10 0\n20 0 0\n";

// A flat path: a straight leg, a turn one way, a straight leg, a sharper turn
// the other way, a straight leg (four points in a line make a straight piece
// of the cubic).
const std::string turns =
    "0 0 0\n10 0 0\n20 0 0\n30 0 0\n35 0 5\n35 0 15\n35 0 25\n35 0 35\n38 0 38\n48 0 38\n58 0 "
    "38\n68 0 38\n";

// The horizon counts as level when the picture's right vector leans out of
// the horizontal by less than this sine: the numbers are read back from their
// 15 significant digits.
constexpr double level_tolerance = 1e-9;

struct frame_camera_text {
  point location, sky, look_at;
  bool has_sky = false;
  std::size_t sky_at = std::string::npos, look_at_at = std::string::npos;
};

frame_camera_text camera_of(const std::string& script) {
  frame_camera_text c;
  c.location = script_vector(script, "location");
  c.look_at_at = script.find("look_at <");
  c.look_at = script_vector(script, "look_at");
  c.sky_at = script.find("sky <");
  c.has_sky = c.sky_at != std::string::npos;
  if (c.has_sky) c.sky = script_vector(script, "sky");
  return c;
}

double degrees_between(const point& a, const point& b) {
  return std::acos(std::clamp(dot(unit(a), unit(b)), -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// The angle between the view and the line of `up`, in degrees.
double from_vertical(const point& view, const point& up) {
  const double d = degrees_between(view, up);
  return std::min(d, 180.0 - d);
}

std::vector<frame_camera_text> cameras_written(const scratch_dir& dir, const std::string& base,
                                               int frames, int width) {
  std::vector<frame_camera_text> cameras;
  for (int i = 1; i <= frames; ++i) {
    cameras.push_back(camera_of(read_file(dir / (numbered_name(base, width, i) + ".POV"))));
  }
  return cameras;
}

// Every frame script of the run with `args` equals the one without them once
// its sky is taken out, and that sky stands directly in front of look_at.
void expect_only_the_sky_added(const std::string& points, const std::vector<std::string>& args,
                               int frames) {
  scratch_dir with, without;
  write_inputs(with.path, points, camera_template);
  write_inputs(without.path, points, camera_template);
  std::vector<std::string> oriented{"path.3D", "scene.pov", "-f" + std::to_string(frames)};
  oriented.insert(oriented.end(), args.begin(), args.end());
  ASSERT_EQ(run_travoy(with.path, oriented).exit_status, 0);
  ASSERT_EQ(
      run_travoy(without.path, {"path.3D", "scene.pov", "-f" + std::to_string(frames)}).exit_status,
      0);
  for (int i = 1; i <= frames; ++i) {
    const std::string name = numbered_name("scene", 2, i) + ".POV";
    SCOPED_TRACE(name);
    std::string script = read_file(with / name);
    const std::size_t sky = script.find("sky <");
    ASSERT_NE(sky, std::string::npos);
    const std::size_t end = script.find("> ", sky);
    ASSERT_EQ(script.compare(end, 10, "> look_at "), 0);
    script.erase(sky, end + 2 - sky);
    EXPECT_EQ(script, read_file(without / name));
  }
}

}  // namespace

TEST(Orientation, LevelClimbUpAndOverIsLevelAwayFromVerticalAndNeverParallel) {
  scratch_dir dir;
  write_inputs(dir.path, climb, camera_template);
  const run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f90", "--level"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  EXPECT_EQ(run.err, "");
  const point up{0, 1, 0};
  int level_frames = 0;
  for (const frame_camera_text& c : cameras_written(dir, "scene", 90, 2)) {
    ASSERT_TRUE(c.has_sky);
    const point view = c.look_at - c.location;
    EXPECT_GT(length(cross(unit(c.sky), unit(view))), 0.17);
    if (from_vertical(view, up) >= 20.0) {
      ++level_frames;
      EXPECT_EQ(c.sky, up);  // the picture it gives without the option
      EXPECT_LT(std::abs(dot(unit(cross(c.sky, view)), up)), level_tolerance);
    }
  }
  EXPECT_GT(level_frames, 20);
  expect_only_the_sky_added(climb, {"--level"}, 90);
}

TEST(Orientation, UpAloneIsTheSkyOfEveryFrameAndLevelFollowsIt) {
  // The climb in a scene whose up is z.
  const std::string z_climb = "0 0 0\n0 0 10\n0 0 20\n5 0 25\n15 0 25\n20 0 20\n20 0 10\n20 0 0\n";
  scratch_dir dir;
  write_inputs(dir.path, z_climb, camera_template);
  ASSERT_EQ(run_travoy(dir.path, {"path.3D", "scene.pov", "-f40", "--up=0,0,3"}).exit_status, 0);
  for (const frame_camera_text& c : cameras_written(dir, "scene", 40, 2)) {
    EXPECT_EQ(c.sky, (point{0, 0, 1}));
  }
  const run_result level =
      run_travoy(dir.path, {"path.3D", "scene.pov", "-f40", "--up=0,0,1", "--level"});
  ASSERT_EQ(level.exit_status, 0);
  const point up{0, 0, 1};
  for (const frame_camera_text& c : cameras_written(dir, "scene", 40, 2)) {
    const point view = c.look_at - c.location;
    if (from_vertical(view, up) < 20.0) continue;
    EXPECT_EQ(c.sky, up);
    EXPECT_LT(std::abs(dot(unit(cross(c.sky, view)), up)), level_tolerance);
  }
  expect_only_the_sky_added(z_climb, {"--up=0,0,1"}, 12);
}

TEST(Orientation, SkiesWriteAZeroForAComponentLostInRounding) {
  // A sky component this small beside the sky's length turns no picture by a
  // visible amount (a pixel is 1e-4 radians even 10000 pixels across), and
  // is far above what the rounding of the rotations leaves where the exact
  // component is 0 (a few units of 1e-16).
  constexpr double least_component = 1e-9;
  struct dust_case {
    std::string points;
    std::string up;
    std::string option;
  };
  const std::vector<dust_case> cases{
      {turns, "--up=0,0,1", "--level"},
      {turns, "--up=0,0,1", "--bank=30"},
      // Up the side of a loop and on upside down over the top: the up axis reversed.
      {"0 0 0\n10 0 0\n20 0 0\n25 10 0\n20 20 0\n10 20 0\n0 20 0\n", "--up=0,1,0", "--level"},
  };
  for (const dust_case& row : cases) {
    SCOPED_TRACE(row.up + " " + row.option);
    scratch_dir dir;
    write_inputs(dir.path, row.points, camera_template);
    ASSERT_EQ(
        run_travoy(dir.path, {"path.3D", "scene.pov", "-f40", row.up, row.option}).exit_status, 0);
    for (int i = 1; i <= 40; ++i) {
      const std::string script = read_file(dir / (numbered_name("scene", 2, i) + ".POV"));
      const std::size_t sky = script.find("sky <");
      ASSERT_NE(sky, std::string::npos);
      SCOPED_TRACE(script.substr(sky, script.find('>', sky) + 1 - sky));
      const point v = camera_of(script).sky;
      for (double component : {v.x, v.y, v.z}) {
        EXPECT_TRUE(component == 0.0 || std::abs(component) >= least_component * length(v));
        EXPECT_FALSE(component == 0.0 && std::signbit(component));
      }
    }
  }
}

TEST(Orientation, BankLeansIntoLeftAndRightTurnsAndNotOnStraightLegs) {
  const double max_degrees = 25.0;
  for (const char* sampling : {"", "--even"}) {
    SCOPED_TRACE(sampling);
    scratch_dir dir;
    write_inputs(dir.path, turns, camera_template);
    std::vector<std::string> args{"path.3D", "scene.pov", "-f400",
                                  "--bank=" + std::to_string(max_degrees)};
    if (*sampling != '\0') args.push_back(sampling);
    ASSERT_EQ(run_travoy(dir.path, args).exit_status, 0);
    const std::vector<frame_camera_text> cameras = cameras_written(dir, "scene", 400, 3);
    double largest = 0.0;
    int left = 0, right = 0, straight = 0;
    for (std::size_t i = 1; i + 1 < cameras.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      const frame_camera_text& c = cameras[i];
      largest = std::max(largest, degrees_between(c.sky, {0, 1, 0}));
      // Where the positions bend, and which way: towards the inside of the
      // turn, the side of the view it lies on.
      const point bend =
          (cameras[i + 1].location - c.location) - (c.location - cameras[i - 1].location);
      if (length(bend) < 1e-12) {
        ++straight;
        EXPECT_EQ(c.sky, (point{0, 1, 0}));
        continue;
      }
      EXPECT_GE(dot(c.sky, bend), 0.0);
      ++(dot(cross(c.look_at - c.location, bend), point{0, 1, 0}) > 0.0 ? left : right);
    }
    EXPECT_GT(straight, 30);
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
    EXPECT_NEAR(largest, max_degrees, 1e-9);
  }
}

TEST(Orientation, ARunLookingStraightUpWithoutLevelSaysSoOnce) {
  scratch_dir dir;
  write_inputs(dir.path, climb, camera_template);
  const run_result plain = run_travoy(dir.path, {"path.3D", "scene.pov", "-f30"});
  ASSERT_EQ(plain.exit_status, 0);
  EXPECT_EQ(plain.err,
            "\nWARNING: Frame 1 looks within 1 degree of straight up or down, where the "
            "picture's orientation is left to chance: --level keeps it level.\n");
  // The frames are written as always.
  EXPECT_EQ(read_file(dir / "scene01.POV").find("sky"), std::string::npos);
  struct quiet_case {
    std::vector<std::string> args;
  };
  for (const quiet_case& c : std::vector<quiet_case>{{{"--level"}},
                                                     {{"--bank=10"}},
                                                     {{"-l100,0,0"}},
                                                     {{"--up=1,0,0", "-l0,0,100"}},
                                                     {{"-lCenter"}}}) {
    std::vector<std::string> args{"path.3D", "scene.pov", "-f30"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.front());
    const run_result run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
  }
  // Looking at a point far above, every frame looks up.
  const run_result below = run_travoy(dir.path, {"path.3D", "scene.pov", "-f30", "-l0,1e6,0"});
  EXPECT_NE(below.err.find("Frame 1 looks within"), std::string::npos);
}

TEST(Orientation, BankingAPathOfDegreeOneSaysOnceThatItLeansNothing) {
  scratch_dir dir;
  write_inputs(dir.path, "0 0 0\n10 0 0\n10 0 10\n0 0 10\n", camera_template);
  const std::string flat =
      "\nWARNING: --bank leans no picture: a path of degree 1 has no curvature to lean into.\n";
  struct row {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<row> rows{
      {{"-p1", "--bank=20"}, flat},
      {{"-p1", "--bank=20", "--through"}, flat},
      {{"-p1", "--bank=20", "--animation=fly"}, flat},
      {{"-p1", "--level"}, ""},
      {{"-p2", "--bank=20"}, ""},
  };
  for (const row& r : rows) {
    std::vector<std::string> args{"path.3D", "scene.pov", "-f30"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    SCOPED_TRACE(r.args.back());
    const run_result run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, r.err);
  }
}

TEST(Orientation, AnimationCarriesTheSkyAsAThirdVectorPerFrame) {
  scratch_dir dir;
  write_inputs(dir.path, climb, camera_template);
  ASSERT_EQ(run_travoy(dir.path, {"path.3D", "scene.pov", "-f30", "--level", "--animation=fly"})
                .exit_status,
            0);
  const std::string scene = read_file(dir / "fly.pov");
  EXPECT_NE(scene.find("sky Travoy_Sky look_at Travoy_Look_At"), std::string::npos);
  const std::string include = read_file(dir / "fly_1.inc");
  EXPECT_NE(include.find("#declare Travoy_Skies = array[30] {\n"), std::string::npos);
  EXPECT_NE(include.find("#declare Travoy_Sky = Travoy_Skies[Travoy_Frame - 1];\n"),
            std::string::npos);
  // The same skies as the frame scripts, in the same text.
  ASSERT_EQ(run_travoy(dir.path, {"path.3D", "scene.pov", "-f30", "--level"}).exit_status, 0);
  for (int i = 1; i <= 30; ++i) {
    const std::string script = read_file(dir / (numbered_name("scene", 2, i) + ".POV"));
    const std::size_t sky = script.find("sky <") + 4;
    const std::string vector = script.substr(sky, script.find('>', sky) - sky + 1);
    EXPECT_NE(include.find("  " + vector + (i < 30 ? ",\n" : "\n")), std::string::npos) << vector;
  }
}

// The test scene takes the orientation options and stays as it is; its
// report is the report of the oriented flight.
TEST(Orientation, TheTestSceneTakesThemAndReportsTheOrientedFlight) {
  for (const std::string option : {"--level", "--bank=30", "--up=0,0,1"}) {
    SCOPED_TRACE(option);
    scratch_dir plain;
    scratch_dir oriented;
    scratch_dir frames;
    for (const scratch_dir* dir : {&plain, &oriented, &frames}) {
      write_inputs(dir->path, climb, camera_template);
    }
    ASSERT_EQ(run_travoy(plain.path, {"path.3D", "scene.pov", "-f30", "-t"}).exit_status, 0);
    const run_result run =
        run_travoy(oriented.path, {"path.3D", "scene.pov", "-f30", "-t", option, "--report=r"});
    ASSERT_EQ(run.exit_status, 0) << run.out;
    ASSERT_EQ(
        run_travoy(frames.path, {"path.3D", "scene.pov", "-f30", option, "--report=r"}).exit_status,
        0);
    EXPECT_EQ(read_file(oriented / "scene_3D.POV"), read_file(plain / "scene_3D.POV"));
    EXPECT_EQ(read_file(oriented / "r.csv"), read_file(frames / "r.csv"));
    EXPECT_NE(read_file(oriented / "r.csv").find("up_x"), std::string::npos);
  }
}

TEST(Orientation, RefusalsLeaveNoFile) {
  scratch_dir dir;
  write_inputs(dir.path, climb, camera_template);
  struct refusal_case {
    std::vector<std::string> args;
    std::string message;  // of the command line: the help screen follows
  };
  const std::vector<refusal_case> cases{
      {{"--up=0,0,0"}, "\nERROR: Invalid number: --up=0,0,0\n\n"},
      {{"--bank=90"}, "\nERROR: Invalid number: --bank=90\n\n"},
      {{"--level", "-lCenter"}, "\nERROR: Options cannot be combined: --level and -l\n\n"},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> args{"path.3D", "scene.pov", "-f30"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const run_result run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out), c.message + help_screen());
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"path.3D", "scene.pov"}));
  }
  // A fixed look_at on the path, with or without a sky, and before anything
  // else is written: POV-Ray would refuse the camera there.
  for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
           {"--level", "-l0,0,0"}, {"-l0,0,0"}, {"-l20,0,0", "--report=r"}}) {
    SCOPED_TRACE(extra.front());
    std::vector<std::string> args{"path.3D", "scene.pov", "-f30"};
    args.insert(args.end(), extra.begin(), extra.end());
    const run_result run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out),
              std::string("\nERROR: Camera and look_at point coincide in frame ") +
                  (extra.front() == "-l20,0,0" ? "30" : "1") + ".\n\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"path.3D", "scene.pov"}));
  }
}
