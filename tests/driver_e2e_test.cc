// The run as a whole: command line refusals, the point file checks, and the
// guard that keeps outputs off the run's inputs and off each other.

#include "common/limits.h"
#include "tests/e2e_support.h"

#include <gtest/gtest.h>

namespace {

// The help screen exactly as a user sees it.
const std::string expected_help =
    "Travoy v1.00 - smooth B-spline camera paths for POV-Ray animations,\n"
    "by the Travoy developers (see README.md)\n"
    "=================================================================\n"
    "Command line:\n"
    "  Travoy  pointfile[.3d]  scriptfile[.pov]\n\n"
    "Optional switches:\n"
    "  -f(# frames) how many frames to generate (default 100)\n"
    "  -b(filename) create output batch file (filename optional)\n"
    "  -d(filename) example batch file to base output on\n"
    "  -o(filename) override filename for the output scripts\n"
    "  -p(#)        degree of polynomial for spline (default 3)\n"
    "  -xy -xz -yz  view curve in xy, xz, or yz plane without generating scripts\n"
    "  -l(x,y,z)    use static look_at vector of x,y,z (i.e. -l100,50,25)\n"
    "  -t           create test script with path as spheres\n"
    "  --even           space the frames evenly along the path\n"
    "  --ease=N         start and stop smoothly over N frames (implies --even)\n"
    "  --ahead=D        look at the point D units further along the path\n"
    "  --target=FILE    look at the matching position of the path in FILE\n"
    "  --loop           make a closed path one seamless periodic loop\n"
    "  --through        make the path pass through every control point\n"
    "  --keys           a fourth number on a point's line is its frame, angle=A roll=R its lens\n"
    "  --up=X,Y,Z       the scene's up direction, the sky of every frame (default 0,1,0)\n"
    "  --level          keep the horizon level, and the picture steady looking straight up\n"
    "  --bank=MAX       lean into turns, the sharpest by MAX degrees (implies --level)\n"
    "  --animation=NAME write NAME.pov and NAME.ini, one POV-Ray animation\n"
    "  --report=NAME    write NAME.csv, the cameras' motion, and print a summary\n"
    "  --fps=N          the frame rate of the report's pans and of --export (default 25)\n"
    "  --export=FILE    write the cameras to FILE: .gltf, .glb or .chan (may be given twice)\n"
    "  --aspect=W:H     the pictures' width to height for --export (default 4:3)\n"
    "  --dolly-zoom     zoom as the subject comes closer, so it keeps its size\n"
    "  --focus          focus each frame on the point it looks at\n"
    "  --steady[=SECS]  smooth the view over SECS seconds at --fps (default 0.5)\n"
    "  --turn-limit=DEG slow where the view turns fast: at most DEG degrees a frame\n"
    "  --help           this screen (alone; --version alone the version); more: man travoy\n";

}  // namespace

// The arguments are refused before the banner is printed, so the whole output is the message and
// the help screen, compared exactly.
TEST(Driver, RefusedCommandLinesPrintMessageAndHelpWriteNothingAndExit255) {
  struct row {
    std::vector<std::string> args;
    std::string output;
  };
  // Fewer than two names give the help without a message. An invalid option is printed right
  // before the help, with no line break between them. 40000 lies above the largest frame count,
  // 32767. A batch name of max_name_length - 3 characters comes to one too many once the four of
  // .BAT are added.
  const row rows[] = {
      {{}, expected_help},
      {{"path"}, expected_help},
      {{"path", "scene", "-q"}, "\nERROR: Invalid option.\n\n-q" + expected_help},
      {{"path", "scene", "-o"}, "\nERROR: File name must be specified.\n\n" + expected_help},
      {{"path", "scene", "-d"}, "\nERROR: File name must be specified.\n\n" + expected_help},
      {{"path", "scene", "-t", "-f5", "-p2", "-b", "-xy"},
       "\nERROR: Invalid option.\n\n-xy" + expected_help},
      {{"path", "scene", "-f40000"}, "\nERROR: Invalid number: -f40000\n\n" + expected_help},
      {{"path", "scene", "-p-2"}, "\nERROR: Invalid number: -p-2\n\n" + expected_help},
      {{"path", "scene", "-b" + std::string(max_name_length - 3, 'n')},
       "\nERROR: Name too long: -b" + std::string(max_name_length - 3, 'n') + "\n\n" +
           expected_help},
  };
  for (const row& r : rows) {
    // These rows have no name, so the joined arguments identify a failing one.
    std::string trace;
    for (const std::string& a : r.args) trace += a + " ";
    SCOPED_TRACE(trace);
    scratch_dir dir;
    // Both inputs are present and well formed, so the refusal can come from the arguments alone.
    write_file(dir / "path.3D", four_points);
    write_file(dir / "scene.POV", camera_template);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.out, r.output);
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"path.3D", "scene.POV"}));
  }
}

TEST(Driver, HelpOrVersionAsTheOnlyArgumentIsPrintedWithStatusZero) {
  struct row {
    std::string arg;
    std::string output;
  };
  const row rows[] = {{"--help", expected_help}, {"--version", "Travoy v1.00\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.arg);
    // The directory is left empty because neither option needs a point file or a template.
    scratch_dir dir;
    run_result run = run_travoy(dir.path, {r.arg});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, r.output);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(list_dir(dir.path).empty());
  }
}

TEST(Driver, PointFileProblemsEndTheRunBeforeAnythingIsWritten) {
  struct row {
    std::string name;
    std::string points;
    std::vector<std::string> switches;
    std::string message;
  };
  // Both ends are included, so this makes 32768 points, not 32767.
  std::string many;
  for (int i = 0; i <= 32767; ++i) many += std::to_string(i) + " 0 0\n";
  // A spline of degree n needs n + 1 points, and the first three rows fall one short. In the
  // degree 5 row the lone 0 does not make a sixth point, which would have been enough. In the last
  // row each coordinate fits a double, but the step from 1e308 to -1e308 is 2e308, past the
  // largest of about 1.8e308.
  const row rows[] = {
      {"three points, degree 3",
       "0 0 0\n1 1 1\n2 0 2\n",
       {},
       "\nERROR: Not enough control points for spline.\n\n"},
      {"two points, degree 2",
       "0 0 0\n1 1 1\n",
       {"-p2"},
       "\nERROR: Not enough control points for spline.\n\n"},
      {"five points, degree 5",
       "0\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n",
       {"-p5"},
       "\nERROR: Not enough control points for spline.\n\n"},
      {"32768 points", many, {}, "\nERROR: Too many control points.\n\n"},
      {"overflowing number",
       "0 0 0\n1 1e999 1\n2 2 2\n3 3 3\n",
       {},
       "\nERROR: Number out of range in point file: path.3D\n"},
      {"path overflows",
       "1e308 0 0\n1e308 0 0\n1e308 0 0\n-1e308 0 0\n",
       {"-p1", "-f3"},
       "\nERROR: Number out of range in point file: path.3D\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "path.3D", r.points);
    write_file(dir / "scene.POV", camera_template);
    // Given without extensions, the names resolve to path.3D and scene.POV.
    std::vector<std::string> args{"path", "scene"};
    args.insert(args.end(), r.switches.begin(), r.switches.end());
    run_result run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 255);
    // The banner goes to the same output ahead of the message; it is left out here, and the test
    // for a missing point file compares both.
    EXPECT_EQ(error_part(run.out), r.message);
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"path.3D", "scene.POV"}));
  }
}

TEST(Driver, MissingPointFileIsNamedWithAFullStop) {
  scratch_dir dir;
  // The template is missing too, but the point file is the one reported.
  run_result run = run_travoy(dir.path, {"nothing", "scene"});
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(run.out,
            banner_with_default_frames() + "\nERROR: Cannot open point file: nothing.3D.\n");
  scratch_dir other;
  // A directory of the right name gives the same message as a missing file, rather than being
  // taken for a point file with no points.
  std::filesystem::create_directory(other / "adir.3D");
  EXPECT_EQ(run_travoy(other.path, {"adir", "scene"}).out,
            banner_with_default_frames() + "\nERROR: Cannot open point file: adir.3D.\n");
}

TEST(Driver, EnoughPointsForTheDegreeRunToTheEndWithStatusZero) {
  scratch_dir dir;
  // Two points are the least that degree 1 accepts, the counterpart to the rows above that are
  // refused for being one short.
  write_file(dir / "path.3D", "0 0 0\n5 5 5\n");
  write_file(dir / "scene.POV", camera_template);
  run_result run = run_travoy(dir.path, {"path", "scene", "-p1", "-f2"});
  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_EQ(list_dir(dir.path),
            (std::vector<std::string>{"path.3D", "scene.POV", "scene1.POV", "scene2.POV"}));
}

TEST(Driver, ClosedPathIsAnnouncedAndCountedBeforeTheExtraPoint) {
  scratch_dir dir;
  // Four points for degree 3 whose last repeats the first: accepted.
  write_file(dir / "loop.3D", "0 0 0\n10 0 0\n10 10 0\n0 0 0\n");
  write_file(dir / "scene.POV", camera_template);
  run_result run = run_travoy(dir.path, {"loop", "scene", "-f3"});
  EXPECT_EQ(run.exit_status, 0);
  // Searching backwards from position 0 can match at the start alone, so this tests that the
  // output begins with the text: the notice about the closed path comes before the first progress
  // line.
  EXPECT_EQ(
      run.out.rfind(title_banner() + "Closed path detected, inserting control point to smooth.\n"
                                     "Generating frame #",
                    0),
      0u);
  // Two inputs and three frames: the control point added for a closed path does not bring a fourth
  // file.
  EXPECT_EQ(list_dir(dir.path).size(), 2u + 3u);
}

TEST(Driver, OutputsNeverReplaceTheRunsInputs) {
  struct row {
    std::string name;
    std::vector<std::string> files;  // created before the run, besides path.3D
    std::vector<std::string> args;
    std::string clash;
  };
  // Names are cut to eight characters before the extension: SCENE001 gives up its last one to the
  // number, so frame 1 is SCENE001.POV again. -bjob and -djob both become job.BAT. With -t the
  // output is the base name plus _3D.POV. The row with --loop would be refused for its path as
  // well, yet expects the overwrite message, which fixes the order of the checks. A preview writes
  // no frames, but its batch name is still checked.
  const row rows[] = {
      {"frame script is the template",
       {"SCENE001.POV"},
       {"path", "SCENE001.POV", "-f3"},
       "SCENE001.POV"},
      {"frame script is the point file",
       {"s.pov", "OUT2.POV"},
       {"OUT2.POV", "s.pov", "-f3", "-p2", "-oOUT"},
       "OUT2.POV"},
      {"batch file is the template",
       {"scene.pov"},
       {"path", "scene.pov", "-bscene.pov"},
       "scene.pov"},
      {"batch file is the template, checked before the path is made (and refused)",
       {"scene.pov"},
       {"path", "scene.pov", "-bscene.pov", "--loop"},
       "scene.pov"},
      {"batch file is the example",
       {"scene.pov", "job.BAT"},
       {"path", "scene.pov", "-bjob", "-djob"},
       "job.BAT"},
      {"test scene is the template",
       {"AB_3D.POV"},
       {"path", "AB_3D.POV", "-oAB", "-t"},
       "AB_3D.POV"},
      {"batch in preview mode is the point file",
       {"scene.pov", "3dsample.bat"},
       {"path.3D", "scene.pov", "-xy", "-bpath.3D"},
       "path.3D"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "path.3D", four_points);
    // The listed files all get the template's text, even OUT2.POV, which serves as the point file:
    // the clash is reported before its contents matter.
    for (const std::string& f : r.files) write_file(dir / f, camera_template);
    std::vector<std::string> before = list_dir(dir.path);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out), "\nERROR: Output would overwrite input file: " + r.clash + "\n");
    EXPECT_EQ(list_dir(dir.path), before);
    // An overwritten file would leave the listing unchanged, so the contents are compared as well.
    for (const std::string& f : r.files) EXPECT_EQ(read_file(dir / f), camera_template);
    EXPECT_EQ(read_file(dir / "path.3D"), four_points);
  }
}

TEST(Driver, TheGuardChecksEveryFrameNameUpToTheLast) {
  // Four points whose last repeats the first: a closed path.
  const std::string closed_points = "0 0 0\n1 0 0\n2 1 0\n0 0 0\n";
  struct row {
    const char* name;
    std::string points;
    std::vector<std::string> args;  // the first is the point file, named like a frame
  };
  // The base gives way to the number within eight characters: scene with 1000 becomes scen1000,
  // with 10000 sce10000. The width follows the count of positions, and a closed path has one more
  // than its frames: -f99 makes 100 positions, hence scene099. -ofly.v2.pov is cut at its first
  // dot to fly.
  const row rows[] = {
      {"last of 100 frames", four_points, {"scene100.POV", "scene.pov"}},
      {"first of 100 frames", four_points, {"scene001.POV", "scene.pov"}},
      {"width 1", four_points, {"scene9.POV", "scene.pov", "-f9"}},
      // -f9 closed: 10 positions, frames 01 to 09.
      {"width 2, closed", closed_points, {"scene09.POV", "scene.pov", "-f9"}},
      {"width 3, closed", closed_points, {"scene099.POV", "scene.pov", "-f99"}},
      {"width 4", four_points, {"scen1000.POV", "scene.pov", "-f1000"}},
      {"width 5, closed", closed_points, {"sce10000.POV", "scene.pov", "-f10000"}},
      {"width 5, the largest count", four_points, {"sce32767.POV", "scene.pov", "-f32767"}},
      {"override base", four_points, {"fly12.POV", "scene.pov", "-f12", "-ofly.v2.pov"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / r.args[0], r.points);
    write_file(dir / "scene.pov", camera_template);
    std::vector<std::string> before = list_dir(dir.path);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out),
              "\nERROR: Output would overwrite input file: " + r.args[0] + "\n");
    // Even when the clash is with the last of 32767 frames nothing may be written, so the names
    // have to be gone through before the first frame.
    EXPECT_EQ(list_dir(dir.path), before);
    EXPECT_EQ(read_file(dir / r.args[0]), r.points);
  }
}

TEST(Driver, TwoOutputsWithOneNameWriteNothing) {
  struct row {
    const char* name;
    std::vector<std::string> args;
    std::string clash;
  };
  // None of these names is an input, so the clash is between two outputs of one run. ./scene3.POV
  // is spelled differently from scene3.POV but leads to the same file, and the message gives the
  // name as typed after -b.
  const row rows[] = {
      {"batch file is a frame script", {"path", "scene.pov", "-f9", "-bscene2.POV"}, "scene2.POV"},
      {"batch file is the last frame script",
       {"path", "scene.pov", "-f12", "-bscene12.POV"},
       "scene12.POV"},
      {"batch file is a frame script by another name",
       {"path", "scene.pov", "-f3", "-b./scene3.POV"},
       "./scene3.POV"},
      {"batch file is the test scene",
       {"path", "scene.pov", "-t", "-bscene_3D.POV"},
       "scene_3D.POV"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    // The example batch file is present, so -b has its pattern and the run can fail on the names
    // alone.
    write_inputs(dir.path, four_points, camera_template, "render ~\n");
    std::vector<std::string> before = list_dir(dir.path);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out),
              "\nERROR: Two outputs would have the same name: " + r.clash + "\n");
    EXPECT_EQ(list_dir(dir.path), before);
  }
}

TEST(Driver, AHardLinkToAnInputIsCaughtByIdentity) {
  scratch_dir dir;
  write_inputs(dir.path, four_points, camera_template);
  // scene2.POV and scene.pov are now one file under two names. Writing frame 2 through the link
  // would change the template, and comparing names alone would not show it.
  std::filesystem::create_hard_link(dir / "scene.pov", dir / "scene2.POV");
  run_result run = run_travoy(dir.path, {"path", "scene.pov", "-f3"});
  EXPECT_EQ(run.exit_status, 255);
  // The message gives the name of the output, not of the input it is linked to.
  EXPECT_EQ(error_part(run.out), "\nERROR: Output would overwrite input file: scene2.POV\n");
  EXPECT_EQ(read_file(dir / "scene.pov"), camera_template);
}
