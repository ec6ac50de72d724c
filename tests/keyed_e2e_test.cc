// Keyed camera settings end to end: every refusal names its file (and line)
// and leaves no file behind; the keyed angle lands in the template's own
// angle or in front of the look_at; the roll turns the level sky; the
// animation carries the same values as the frame scripts; the report gains
// its columns.

#include "tests/e2e_support.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Runs travoy on small point files in scratch directories and compares what it writes, byte for
// byte where the text is predictable and by value elsewhere. The refusal tests hand tables of runs
// with their expected messages to expect_refusal. The others write a path and a scene, run the
// program, then read frame scripts, the animation include or the report back as text. Exit status
// is asserted before output files are read, since those exist only after a successful run. This
// path is a straight line along z at height 2, so distances to a subject are easy to work out by
// hand.
const std::string straight = "0 2 -30\n0 2 -20\n0 2 -10\n0 2 -5\n";

// The number written after the first "angle " in `text`.
double angle_in(const std::string& text) {
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value; a missing angle therefore fails the test and yields 0.0. The 6 skips "angle " and
  // strtod stops at the first character that is no part of a number, so "angle 30 look_at" gives
  // 30.
  const std::size_t at = text.find("angle ");
  EXPECT_NE(at, std::string::npos) << text;
  return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + 6, nullptr);
}

// `width` is the number of digits in the file name and has to fit the run's frame count: the
// default 2 suits runs of 12 or 13 frames, while runs of 4 or 8 frames pass 1.
std::string frame(const scratch_dir& dir, int i, int width = 2) {
  return read_file(dir / (numbered_name("shot", width, i) + ".POV"));
}

}  // namespace

TEST(Keyed, RefusalsNameTheFileAndLineAndLeaveNoFile) {
  // Errors in a file or a frame end with the message, while errors of the command line are
  // followed by the help screen. The optional last string is the content of the target file. In
  // the final case the camera starts 1e12 from the subject and ends 2e-5 from it, a ratio of 5e16.
  // Holding the subject's size scales the tangent of the half angle by that ratio, so in double
  // precision the half angle rounds to 90 degrees.
  const std::vector<refused_run> cases{
      {"an unknown setting",
       "0 0 0\n1 0 0 zoom=2\n2 1 0\n3 1 1\n",
       {"--keys"},
       "\nERROR: Unknown setting in point file: path.3D line 2\n\n"},
      {"a setting without --keys",
       "0 0 0\n1 0 0\n2 1 0 angle=40\n3 1 1\n",
       {},
       "\nERROR: Setting without --keys in point file: path.3D line 3\n\n"},
      {"an angle out of range",
       "0 0 0\n1 0 0 10 angle=180\n2 1 0\n3 1 1\n",
       {"-f20", "--keys"},
       "\nERROR: Setting out of range in point file: path.3D line 2\n\n"},
      {"a malformed roll",
       "0 0 0 roll=-1e\n1 0 0\n2 1 0\n3 1 1\n",
       {"--keys"},
       "\nERROR: Invalid setting in point file: path.3D line 1\n\n"},
      {"a setting in the target file",
       "0 0 0\n1 0 0\n2 1 0\n3 1 1\n",
       {"--keys", "--target=aim.3d"},
       "\nERROR: Setting in a --target file: aim.3d line 1\n\n",
       "0 5 0 angle=20\n"},
      {"a dolly zoom without a subject",
       straight,
       {"--dolly-zoom"},
       "\nERROR: --dolly-zoom needs a subject: --target or -l.\n\n" + help_screen()},
      {"focus on the next position",
       straight,
       {"--focus"},
       "\nERROR: --focus needs a look point: --target, -l or --ahead.\n\n" + help_screen()},
      {"a dolly zoom through its subject",
       "0 0 -1e12\n0 0 -1\n0 0 -2e-5\n",
       {"-f3", "-p2", "-l0,0,0", "--dolly-zoom"},
       "\nERROR: Dolly zoom needs an angle of 180 degrees at frame 3\n\n"},
  };
  for (const refused_run& c : cases) expect_refusal(c);
}

TEST(Keyed, RollNeedsAViewAndTheLensOptionsAPicture) {
  const std::vector<refused_run> cases{
      {"a roll with a named look_at",
       "0 0 0\n1 0 0\n2 1 0 roll=10\n3 1 1\n",
       {"--keys", "-lTarget"},
       "\nERROR: Roll needs a -l vector of three numbers: path.3D line 3\n\n"},
  };
  for (const refused_run& c : cases) expect_refusal(c);
  scratch_dir dir;
  write_inputs(dir.path, straight, camera_template);
  // The -l vector supplies the look point that --focus requires, which leaves -t as the conflict
  // under test.
  const run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-t", "--focus", "-l0,0,0"});
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_NE(run.out.find("Options cannot be combined: --focus and -t"), std::string::npos)
      << run.out;
}

TEST(Keyed, AngleGoesInPlaceOrInFrontOfTheLookAt) {
  // The third point's extra number, 11, is the frame that reaches it, hence the check of 60 at
  // frame 11. The last point has no setting, so 60 must still hold at frame 13.
  const std::string points = "0 2 -30 angle=30\n0 2 -20\n0 2 -10 11 angle=60\n0 2 -5\n";
  struct row {
    const char* what;
    std::string scene;
    std::string head;  // frame 1's camera block up to its look_at vector, with the angle 30
  };
  // With an angle in the template only its number changes and the remark behind it stays; without
  // one, the angle is inserted on the look_at's own line.
  const row rows[] = {
      {"the template's own angle",
       "camera {\n  location <0, 2, -10>\n  angle 45 // wide\n  look_at <0, 1, 0>\n}\n",
       "camera {\n  location <0, 2, -30>\n  angle 30 // wide\n  look_at <"},
      {"no angle in the template", camera_template,
       "camera {\n  location <0, 2, -30>\n  angle 30 look_at <"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    write_inputs(dir.path, points, r.scene);
    const run_result run =
        run_travoy(dir.path, {"path.3D", "scene.pov", "-f13", "--keys", "--even", "-oshot"});
    ASSERT_EQ(run.exit_status, 0) << run.out;
    // Only the text up to the look_at vector is compared, because the numbers after it depend on
    // the path's direction.
    EXPECT_EQ(frame(dir, 1).substr(0, r.head.size()), r.head);
    EXPECT_EQ(angle_in(frame(dir, 11)), 60.0);
    EXPECT_EQ(angle_in(frame(dir, 13)), 60.0);
    // Starts at 2 because each frame is compared with the one before: the angle has to climb
    // strictly from 30 and stay under 60 until frame 11.
    for (int i = 2; i <= 10; ++i) {
      const double a = angle_in(frame(dir, i));
      EXPECT_GT(a, angle_in(frame(dir, i - 1))) << i;
      EXPECT_LT(a, 60.0) << i;
    }
  }
}

TEST(Keyed, ZeroRollsWriteTheLevelSkiesAndARollTurnsThem) {
  const std::string path = "0 2 -30\n5 3 -20\n10 4 -10\n8 5 0\n";
  scratch_dir level;
  scratch_dir zero;
  scratch_dir rolled;
  write_inputs(level.path, path, camera_template);
  write_inputs(zero.path, "0 2 -30 roll=0\n5 3 -20\n10 4 -10\n8 5 0 roll=0\n", camera_template);
  // The roll of 30 is keyed on the second point only, and the points after it carry no setting.
  write_inputs(rolled.path, "0 2 -30 roll=0\n5 3 -20 roll=30\n10 4 -10\n8 5 0\n", camera_template);
  ASSERT_EQ(
      run_travoy(level.path, {"path.3D", "scene.pov", "-f12", "--level", "-oshot"}).exit_status, 0);
  // Pointers, because a braced list of the directories themselves would copy them. These runs have
  // no --level: the roll settings alone must produce the level skies.
  for (const auto* dir : {&zero, &rolled}) {
    ASSERT_EQ(
        run_travoy(dir->path, {"path.3D", "scene.pov", "-f12", "--keys", "-oshot"}).exit_status, 0);
  }
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frame(zero, i), frame(level, i));
  }
  // The last frame holds the roll of 30 degrees: its sky leans off the level
  // one by that much about the view.
  const std::string last = frame(rolled, 12);
  const point location = script_vector(last, "location");
  const point look_at = script_vector(last, "look_at");
  const point sky = script_vector(last, "sky");
  const point level_sky = script_vector(frame(level, 12), "sky");
  const point view = look_at - location;
  const point v = (1.0 / length(view)) * view;
  // Drops the part of `s` along the view and scales the rest to length 1. A sky need not be
  // perpendicular to the view, so the angle between raw skies would not be the roll. With the view
  // along z, (0, 3, 4) becomes (0, 3, 0) and then (0, 1, 0). `v` must have length 1 and `s` must
  // not be parallel to it.
  auto across = [&v](const point& s) {
    const point a = s - dot(s, v) * v;
    return (1.0 / length(a)) * a;
  };
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
  // clamp prevents that.
  const double degrees = std::acos(std::clamp(dot(across(sky), across(level_sky)), -1.0, 1.0)) *
                         180.0 / std::numbers::pi;
  EXPECT_NEAR(degrees, 30.0, 1e-9);
}

TEST(Keyed, TheAnimationCarriesTheFramesValues) {
  scratch_dir frames;
  scratch_dir animation;
  const std::string points = "0 2 -30 angle=30\n0 2 -20\n0 2 -10 angle=60\n0 2 -5\n";
  const std::string scene =
      "camera {\n  location <0, 2, -10>\n  aperture 0.4 blur_samples 8\n  look_at <0, 1, 0>\n}\n";
  write_inputs(frames.path, points, scene);
  write_inputs(animation.path, points, scene);
  // Both runs share these options, so only the form of the output differs between them.
  const std::vector<std::string> options{"-f8", "--keys", "-l0,1.5,0", "--dolly-zoom", "--focus"};
  std::vector<std::string> args{"path.3D", "scene.pov", "-oshot"};
  args.insert(args.end(), options.begin(), options.end());
  const run_result written = run_travoy(frames.path, args);
  ASSERT_EQ(written.exit_status, 0) << written.out;
  // The scene has aperture and blur_samples, so --focus has nothing to warn about.
  EXPECT_EQ(written.err, "");
  args = {"path.3D", "scene.pov", "--animation=fly"};
  args.insert(args.end(), options.begin(), options.end());
  ASSERT_EQ(run_travoy(animation.path, args).exit_status, 0);
  const std::string include = read_file(animation / "fly_1.inc");
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    const std::string script = frame(frames, i, 1);
    // The angle is kept as text, not parsed, so the include must hold the very same digits.
    std::string angle_text = script.substr(script.find("angle ") + 6);
    angle_text = angle_text.substr(0, angle_text.find(' '));
    // The line break and indent in front and the comma or line break behind make the whole entry
    // match, so 30 cannot be found inside 130. The eighth and last entry has no comma.
    EXPECT_NE(include.find("\n  " + angle_text + (i < 8 ? ",\n" : "\n")), std::string::npos)
        << angle_text;
    EXPECT_NE(script.find("focal_point <0, 1.5, 0> "), std::string::npos);
  }
  EXPECT_NE(read_file(animation / "fly.pov")
                .find("angle Travoy_Angle focal_point "
                      "Travoy_Focal_Point look_at <0,1.5,0>"),
            std::string::npos);
}

TEST(Keyed, FocusWithoutApertureWarnsOnceAndWrites) {
  scratch_dir dir;
  write_inputs(dir.path, straight, camera_template);
  const run_result run =
      run_travoy(dir.path, {"path.3D", "scene.pov", "-f4", "-l0,0,0", "--focus", "-oshot"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  // Exact equality proves that the warning appears once, not once for each of the four frames.
  EXPECT_EQ(run.err,
            "\nWARNING: The camera has no aperture and blur_samples, so --focus blurs nothing: "
            "scene.pov\n");
  EXPECT_NE(frame(dir, 4, 1).find("focal_point <0, 0, 0> look_at <0,0,0>"), std::string::npos);
}

TEST(Keyed, TheReportGainsAngleAndFocusDistanceColumns) {
  scratch_dir dir;
  write_inputs(dir.path, straight, camera_template);
  const run_result run = run_travoy(dir.path, {"path.3D", "scene.pov", "-f4", "-l0,2,0",
                                               "--dolly-zoom", "--focus", "--report=m"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  const std::string csv = read_file(dir / "m.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "frame,location_x,location_y,location_z,look_at_x,look_at_y,look_at_z,step,"
            "speed_change,pan,roll,elevation,distance,pan_limit,deviation,angle,focus_distance");
  // Frame 1 at the template's angle, 30 units from its subject.
  const std::string first = csv.substr(csv.find('\n') + 1);
  // The leading comma and the closing line break tie the match to the last two columns. The
  // subject lies at the path's height, so the distance from (0, 2, -30) to (0, 2, 0) is exactly
  // 30.
  EXPECT_NE(first.find(",67.38,30\n"), std::string::npos) << first;
  EXPECT_NE(run.out.find("faster than a seven-second pan (at each frame's angle, 25 fps)"),
            std::string::npos)
      << run.out;
}
