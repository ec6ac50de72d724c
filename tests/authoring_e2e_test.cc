// --through and --keys end to end: every refusal names the line and leaves no
// file behind; a keyed point is where the camera is at its frame; without
// --keys a fourth number changes nothing.

#include "common/view_geometry.h"
#include "tests/e2e_support.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string square_loop = "0 0 0\n10 0 0\n10 10 0\n0 10 0\n0 0 0\n";

// `count` points wandering round, one a line.
std::string wander(int count) {
  std::string text;
  char line[96];
  for (int i = 0; i < count; ++i) {
    // Built from the index alone, so each run gets the same points. snprintf cuts a long line to
    // the buffer instead of writing past it; for 60 points the coordinates stay below 42, far from
    // filling 96 characters.
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", 30 * std::sin(i * 0.37) + i * 0.2,
                  3 + 2 * std::sin(i * 0.11), 30 * std::cos(i * 0.23));
    text += line;
  }
  return text;
}

// The location vector of a frame script, as numbers.
std::vector<double> location_of(const std::string& script) {
  // As a vector, the place compares with a table row's expected numbers in one check.
  const point p = script_vector(script, "location");
  return {p.x, p.y, p.z};
}

}  // namespace

TEST(Authoring, RefusalsNameTheLineAndLeaveNoFile) {
  const std::vector<refused_run> cases{
      {"neighbours coincide",
       "0 0 0\n1 0 0\n# a comment\n1 0 0\n3 1 0\n",
       {"--through"},
       "\nERROR: Neighbouring points coincide for --through: path.3D line 4\n\n"},
      {"a loop's last distinct point is its first",
       "0 0 0\n5 0 0\n5 5 0\n9 9 9\n0 0 0\n0 0 0\n",
       {"--through", "--loop", "-p2"},
       "\nERROR: Neighbouring points coincide for --through: path.3D line 5\n\n"},
      {"a closed path through its points has one point fewer",
       "0 0 0\n5 0 0\n0 0 0\n",
       {"--through", "-p3"},
       "\nERROR: Not enough control points for spline.\n\n"},
      {"a curve through the points beyond the largest double",
       "0 0 0\n1.7e308 0 0\n-1.7e308 0 0\n3 1 1\n",
       {"--through"},
       "\nERROR: Number out of range in point file: path.3D\n"},
      {"degree above what can be solved",
       wander(60),
       {"--through", "-p49"},
       "\nERROR: Degree too high for --through: path.3D\n\n"},
      {"target neighbours coincide",
       "0 0 0\n1 0 0\n2 1 0\n3 1 1\n",
       {"--through", "--target=aim.3d"},
       "\nERROR: Neighbouring points coincide for --through: aim.3d line 2\n\n",
       "0 5 0\n0 5 0\n"},
      {"keys that do not increase",
       "0 0 0\n1 0 0 30\n2 1 0 30\n3 1 1\n",
       {"-f40", "--keys"},
       "\nERROR: Keys do not increase: path.3D line 3\n\n"},
      {"a key at frame 1 on a line after the first",
       "0 0 0\n1 0 0 1\n2 1 0\n3 1 1\n",
       {"-f40", "--keys"},
       "\nERROR: Keys do not increase: path.3D line 2\n\n"},
      {"one frame after the first point keyed at frame 1",
       "0 0 0 1\n20 0 0\n",
       {"-f1", "--keys", "-p1"},
       "\nERROR: Keys do not increase: path.3D line 2\n\n"},
      {"a key at the last frame on a line before the last",
       "0 0 0\n1 0 0\n2 1 0 40\n3 1 1\n",
       {"-f40", "--keys", "--through"},
       "\nERROR: Keys do not increase: path.3D line 3\n\n"},
      {"a key past the last frame",
       "0 0 0\n1 0 0 30\n2 1 0 40.5\n3 1 1\n",
       {"-f40", "--keys"},
       "\nERROR: Key outside 1 to the last frame: path.3D line 3\n\n"},
      {"a key before the first frame",
       "0 0 0 0.5\n1 0 0\n2 1 0\n3 1 1\n",
       {"-f40", "--keys", "--through"},
       "\nERROR: Key outside 1 to the last frame: path.3D line 1\n\n"},
      {"a key in the target file",
       "0 0 0\n1 0 0\n2 1 0\n3 1 1\n",
       {"-f40", "--keys", "--target=aim.3d"},
       "\nERROR: Key in a --target file: aim.3d line 2\n\n",
       "# aim\n0 5 0 7\n"},
      {"a key on the first line of a loop",
       "0 0 0 5\n10 0 0\n10 10 0\n0 10 0\n0 0 0\n",
       {"-f40", "--keys", "--loop"},
       "\nERROR: Key on the seam of --loop: path.3D line 1\n\n"},
      {"a key on the closing line of a loop",
       "0 0 0\n10 0 0\n10 10 0\n0 10 0\n0 0 0 40\n",
       {"-f40", "--keys", "--loop", "--through"},
       "\nERROR: Key on the seam of --loop: path.3D line 5\n\n"},
      {"eased ramp past the first key",
       "0 0 0\n1 0 0 8\n2 1 0\n3 1 1\n",
       {"-f40", "--keys", "--ease=7"},
       "\nERROR: Not enough frames for --ease=7.\n\n"},
  };
  for (const refused_run& c : cases) expect_refusal(c);
}

TEST(Authoring, KeyedPointsAreWhereTheCameraIsAtTheirFrames) {
  struct row {
    const char* what;
    std::string points;
    std::vector<std::string> args;
    int frame;
    std::vector<double> where;
  };
  // Keys stand on some lines and not on others, so the rows also cover points whose frames are
  // left to the curve. The first two rows make the same run and look at its two keys, 12 and 33.
  const row rows[] = {
      {"open", "0 0 0\n4 0 0\n10 3 0 12\n12 8 1\n20 8 2 33\n30 0 0\n", {"-f40"}, 12, {10, 3, 0}},
      {"open, second key",
       "0 0 0\n4 0 0\n10 3 0 12\n12 8 1\n20 8 2 33\n30 0 0\n",
       {"-f40"},
       33,
       {20, 8, 2}},
      {"loop", "0 0 0\n10 0 0\n10 10 0 9\n0 10 0\n0 0 0\n", {"-f30", "--loop"}, 9, {10, 10, 0}},
      {"eased",
       "0 0 0\n4 0 0\n10 3 0 12\n12 8 1\n20 8 2 33\n30 0 0\n",
       {"-f40", "--ease=5"},
       12,
       {10, 3, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    write_inputs(dir.path, r.points, camera_template);
    // The rows expect the camera exactly at a listed point, which needs --through: without it the
    // points are control points that the curve need not touch.
    std::vector<std::string> args{"path.3D", "scene.pov", "--through", "--keys", "-oshot"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    run_result run = run_travoy(dir.path, args);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    // Runs of 30 and 40 frames number their scripts with two digits, so the loop's key at frame 9
    // is read from shot09.POV. The comparison has no tolerance: the numbers in the script must be
    // the point's own.
    EXPECT_EQ(location_of(read_file(dir / (numbered_name("shot", 2, r.frame) + ".POV"))), r.where);
  }
}

TEST(Authoring, WithoutKeysAFourthNumberChangesNothing) {
  scratch_dir plain;
  scratch_dir keyed;
  write_inputs(plain.path, "0 0 0\n4 0 0\n10 3 0\n12 8 1\n", camera_template);
  // The fourth fields are a usable key, a word that is no number, and 99, past the last of 20
  // frames. With keys switched on the last of these would be refused, so success here shows that
  // the field is not looked at.
  write_inputs(keyed.path, "0 0 0\n4 0 0 17\n10 3 0 x\n12 8 1 99\n", camera_template);
  for (const auto* dir : {&plain, &keyed}) {
    ASSERT_EQ(run_travoy(dir->path, {"path.3D", "scene.pov", "-f20", "--through"}).exit_status, 0);
  }
  for (int i = 1; i <= 20; ++i) {
    const std::string name = numbered_name("scene", 2, i) + ".POV";
    // Whole scripts are compared, so a change in the view direction shows as well as one in the
    // location.
    EXPECT_EQ(read_file(keyed / name), read_file(plain / name)) << i;
  }
}

TEST(Authoring, ALoopsFirstLineKeyedAtFrameOneIsNotOnTheSeam) {
  // Frame 1 is where a loop's lap starts anyway: the key holds it there.
  for (const char* through : {"", "--through"}) {
    // An empty text stands for the run without the option; it is filtered out below, since passing
    // it on would hand the program an empty argument.
    SCOPED_TRACE(through);
    scratch_dir dir;
    write_inputs(dir.path, "0 0 0 1\n10 0 0\n10 10 0 20\n0 10 0\n0 0 0\n", camera_template);
    std::vector<std::string> args{"path.3D", "scene.pov", "-f40", "--keys", "--loop"};
    if (*through != '\0') args.push_back(through);
    const run_result run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 0) << run.out;
    // The last of the 40 scripts exists when the run has gone through to its end.
    EXPECT_TRUE(std::filesystem::exists(dir / "scene40.POV"));
  }
}

TEST(Authoring, AKeyedLoopsSingleFrameLooksAlongTheLoopWhereItsLapStarts) {
  // The lap starts at the first point's place on the curve, not at the
  // curve's beginning; the single frame looks the way a run of many frames
  // takes its first step, not along the last two points (9 3 0 from
  // 6 3.5 -7, 76 degrees off it).
  const std::string keyed_loop =
      "9 3 0 1\n6 3.5 7\n-2 4 9\n-8 3 5\n-8 2.5 -4\n-2 3 -9\n6 3.5 -7\n9 3 0\n";
  // The start of the lap is checked on the default curve, with --even and with --through, as each
  // may place the first point differently.
  for (const char* option : {"", "--even", "--through"}) {
    SCOPED_TRACE(option);
    scratch_dir one;
    scratch_dir many;
    write_inputs(one.path, keyed_loop, camera_template);
    write_inputs(many.path, keyed_loop, camera_template);
    std::vector<std::string> args{"path.3D", "scene.pov", "-ofly", "--keys", "--loop"};
    if (*option != '\0') args.push_back(option);
    // The frame count goes in last so that args.back() can be replaced for the second run while
    // the other arguments stay the same.
    args.push_back("-f1");
    ASSERT_EQ(run_travoy(one.path, args).exit_status, 0);
    args.back() = "-f2000";
    ASSERT_EQ(run_travoy(many.path, args).exit_status, 0);
    // The number in a script's name is as wide as the frame count: fly1 for a single frame,
    // fly0001 for 2000.
    const std::string single = read_file(one / "fly1.POV");
    const point location = script_vector(single, "location");
    const point first = script_vector(read_file(many / "fly0001.POV"), "location");
    const point second = script_vector(read_file(many / "fly0002.POV"), "location");
    // Both runs must start at the very same place, with no tolerance; otherwise the two directions
    // compared below would be taken at different points of the loop.
    EXPECT_EQ(location, first);
    // A step of a two-thousandth of the lap turns off the start's direction
    // by half its turn: a few tenths of a degree at most on this loop.
    EXPECT_LT(degrees_between(script_vector(single, "look_at") - location, second - first), 0.5);
  }
}
