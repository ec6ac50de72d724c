// --animation=NAME: one POV-Ray animation in place of the frame scripts.

#include "tests/e2e_support.h"

#include <gtest/gtest.h>

namespace {

// The last point repeats the first, which is what makes the run treat the path as closed.
const std::string closed_points = "0 0 0\n4 0 0\n4 4 0\n0 4 1\n0 0 0\n";

}  // namespace

TEST(Animation, WritesIncludesSceneAndIniInsteadOfFrameScripts) {
  struct row {
    std::string name;
    std::string points;
    std::vector<std::string> args;
    std::string console;  // after the banner
    std::vector<std::string> files;
  };
  // At 300 frames there are two include files, at 4 frames one. The rows also put --animation once
  // after -f and once before it.
  const row rows[] = {
      {"open path",
       four_points,
       {"path", "scene.pov", "-f300", "--animation=fly"},
       "Generating frame #250\b\b\b300\n",
       {"fly.ini", "fly.pov", "fly_1.inc", "fly_2.inc", "path.3D", "scene.pov"}},
      {"closed path: the frames asked for",
       closed_points,
       {"path", "scene.pov", "--animation=loop", "-f4"},
       "Closed path detected, inserting control point to smooth.\nGenerating frame #4\n",
       {"loop.ini", "loop.pov", "loop_1.inc", "path.3D", "scene.pov"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_inputs(dir.path, r.points, camera_template);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, title_banner() + r.console);
    // The whole listing is compared, so a frame script written beside the animation fails the row.
    EXPECT_EQ(list_dir(dir.path), r.files);
  }
}

TEST(Animation, AClosedPathAnimatesTheFramesAskedFor) {
  scratch_dir dir;
  write_inputs(dir.path, closed_points, camera_template);
  ASSERT_EQ(run_travoy(dir.path, {"path", "scene.pov", "-f7", "--animation=loop"}).exit_status, 0);
  std::string ini = read_file(dir / "loop.ini");
  // The line breaks in the searched text pin both numbers whole: Final_Frame=70 would not match.
  EXPECT_NE(ini.find("\nInitial_Frame=1\nFinal_Frame=7\n"), std::string::npos) << ini;
  std::string include = read_file(dir / "loop_1.inc");
  EXPECT_NE(include.find("frames 1 to 7,"), std::string::npos) << include;
}

TEST(Animation, OutputsNeverReplaceTheRunsInputs) {
  struct row {
    std::string name;
    std::string points_file;
    std::string animation;
    std::string clash;
  };
  // Each name sends one output onto an input: NAME.pov, NAME.ini and NAME_1.inc in turn.
  const row rows[] = {
      {"scene is the template", "path.3D", "scene", "scene.pov"},
      {"ini is the point file", "fly.ini", "fly", "fly.ini"},
      {"an include is the point file", "fly_1.inc", "fly", "fly_1.inc"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / r.points_file, four_points);
    write_file(dir / "scene.pov", camera_template);
    // Taken once the inputs are in place, so the listing after the run must show them and nothing
    // more.
    std::vector<std::string> before = list_dir(dir.path);
    run_result run =
        run_travoy(dir.path, {r.points_file, "scene.pov", "-f3", "--animation=" + r.animation});
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out), "\nERROR: Output would overwrite input file: " + r.clash + "\n");
    EXPECT_EQ(list_dir(dir.path), before);
    // Listings compare names alone; an overwritten template would keep its name, so its text is
    // read back.
    EXPECT_EQ(read_file(dir / "scene.pov"), camera_template);
  }
}

TEST(Animation, ANamePovRayCannotTakeIsRefusedBeforeAnythingIsWritten) {
  // One trouble per name: a leading dash, a final part of two dots, a blank, a semicolon, bytes
  // above 0x7f, a backslash, and a length of 200 characters.
  const std::string refused[] = {
      "-fly", "shots/..", "shots/my take", "a;b", "fl\xc3\xa9", "a\\b", std::string(200, 'n'),
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template);
    std::vector<std::string> before = list_dir(dir.path);
    run_result run = run_travoy(dir.path, {"path", "scene.pov", "-f3", "--animation=" + name});
    EXPECT_EQ(run.exit_status, 255);
    // The message repeats the name as given, with its directory part.
    EXPECT_EQ(error_part(run.out), "\nERROR: Name not safe for POV-Ray: " + name + "\n");
    EXPECT_EQ(list_dir(dir.path), before);
  }
}
