// The frame scripts end to end: the files a run writes, byte for byte, and
// what it prints while writing them.

#include "tests/e2e_support.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Puts a point file and a template into a fresh scratch directory, runs the program there, and
// compares the exit status and, as the case needs, the printed text, the directory listing and the
// frame contents with values worked out by hand. The constants are small paths and templates
// shared by the tests, and the helpers below build the expected text from them. Many runs use -p1,
// which keeps the camera on straight lines between control points, so each position can be checked
// by mental arithmetic. A frame's location is its own position and its look_at is normally the
// next one, so a change in stepping shows up in two neighbouring frames. Changing a shared path or
// template changes the expected numbers in several tests.
const std::string worked_template =
    "// camera path test\n"
    "camera {\n"
    "  location <0, 2, -10>  // start\n"
    "  look_at <0, 1, 0>\n"
    "}\n"
    "sphere { <0, 1, 0>, 1 pigment { color rgb <1, 0, 0> } }\n";

// A straight path, at degree 1, whose 100 positions step by (1.5, 0.25, 0.75)
// from (0, 1.75, -10).
const std::string straight_path = "0 1.75 -10\n148.5 26.5 64.25\n";

// At degree 1 with two frames: positions (0, 0, 0) and (1, 2, 3).
const std::string short_path = "0 0 0\n1 2 3\n";

// A closed square: at degree 1 with -f10 the 11 positions go round it in steps
// of 2, (0, 0, 0), (2, 0, 0), (4, 0, 0), (4, 2, 0) ... (-2, 0, 0), (0, 0, 0).
const std::string closed_square = "0 0 0\n4 0 0\n4 4 0\n0 4 0\n0 0 0\n";

// The nines and eights form vectors that no expected frame contains, so a vector the run failed to
// replace shows up at once in the comparison.
const std::string one_line_template = "camera { location <9,9,9> look_at <8,8,8> }\n";

// "Generating frame #" with frames 1 to `frames` each written over the last.
std::string progress(int frames) {
  // The number is overwritten in place: before each new one come as many backspaces as the
  // previous number had digits. Two frames give "#1", one backspace, "2". Frame 10 follows one
  // backspace and frame 11 follows two.
  std::string text = "Generating frame #";
  for (int i = 1; i <= frames; ++i) {
    if (i > 1) text += std::string(std::to_string(i - 1).size(), '\b');
    text += std::to_string(i);
  }
  return text + "\n";
}

// Changes only the first occurrence, and returns the text as it came when the marker is absent. A
// marker left in an expected frame therefore makes the comparison fail instead of being passed
// over.
std::string replaced(std::string text, const std::string& marker, const std::string& with) {
  std::size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), with);
  return text;
}

// Vectors are given as finished text because the tests compare bytes: computed ones have a space
// after each comma ("0, 0, 0"), while one given with -l keeps the user's spacing. The two line
// breaks at the end are right for a template that ends with one, since the empty remainder after
// that break is written as a line too.
std::string one_line_frame(const std::string& location, const std::string& look_at) {
  return "camera { location <" + location + "> look_at <" + look_at + "> }\n\n";
}

}  // namespace

// Leaves out -f, so the default of 100 frames applies, and gives the template without its
// extension.
TEST(Frames, WorkedExampleByteForByte) {
  scratch_dir dir;
  write_file(dir / "path.3D", straight_path);
  write_file(dir / "SCENE.POV", worked_template);
  run_result run = run_travoy(dir.path, {"path", "SCENE", "-p1"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, banner_with_default_frames() + progress(100));
  std::vector<std::string> names = list_dir(dir.path);
  // 100 frames and the two inputs. The order is by byte value: '.' sorts before '0', so the
  // template comes before SCENE001.POV, and capitals sort before the small p of path.3D. Index 1
  // is thus frame 1 and index 100 is frame 100.
  ASSERT_EQ(names.size(), 102u);
  EXPECT_EQ(names.front(), "SCENE.POV");
  EXPECT_EQ(names[1], "SCENE001.POV");
  EXPECT_EQ(names[100], "SCENE100.POV");
  EXPECT_EQ(names.back(), "path.3D");
  // Frame 2 stands one step along the path, (0, 1.75, -10) + (1.5, 0.25, 0.75) = (1.5, 2, -9.25),
  // and looks at the position of frame 3, (3, 2.25, -8.5). The trailing comment on the location
  // line has to survive.
  EXPECT_EQ(read_file(dir / "SCENE002.POV"),
            "// camera path test\n"
            "camera {\n"
            "  location <1.5, 2, -9.25>  // start\n"
            "  look_at <3, 2.25, -8.5>\n"
            "}\n"
            "sphere { <0, 1, 0>, 1 pigment { color rgb <1, 0, 0> } }\n"
            "\n");
  // Frame 1 is frame 2 with both vectors moved back one step, so the rest of the two files must be
  // identical.
  EXPECT_EQ(read_file(dir / "SCENE001.POV"),
            replaced(replaced(read_file(dir / "SCENE002.POV"), "1.5, 2, -9.25", "0, 1.75, -10"),
                     "3, 2.25, -8.5", "1.5, 2, -9.25"));
  EXPECT_EQ(read_file(dir / "SCENE.POV"), worked_template);
}

TEST(Frames, ReplaceExactlyTheTwoVectorsWhereverTheyStand) {
  struct row {
    const char* name;
    std::string template_text;
    std::string frame;  // @L and @K stand for the location and look_at texts
  };
  // Each replacement runs from the keyword to the '>' that closes its vector, including any line
  // breaks and comments in between, and the text after that '>' stays. Line breaks of every style
  // come out as a plain newline. What follows the look_at is written line by line with a newline
  // after each, so a template ending in "}" gains one, but one that ends exactly at the '>' gains
  // none.
  const row rows[] = {
      {"location over two lines",
       "camera {\n  location <0,\n 2, -10> // up\n  look_at <0, 1, 0>\n}\n",
       "camera {\n  @L // up\n  @K\n}\n\n"},
      {"look_at over three lines",
       "camera {\n  location <0, 2, -10>\n  look_at <0,\n    1,\n    0> angle 40\n}\n",
       "camera {\n  @L\n  @K angle 40\n}\n\n"},
      {"one-line camera block", "camera { location <0,2,-10> look_at <0,1,0> }\nplane { y, 0 }\n",
       "camera { @L @K }\nplane { y, 0 }\n\n"},
      {"keywords in other cases", "Camera {\n  LOCATION <0, 2, -10>\n  Look_At <0, 1, 0>\n}\n",
       "Camera {\n  @L\n  @K\n}\n\n"},
      {"no final line break", "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}",
       "camera {\n  @L\n  @K\n}\n"},
      {"ends at the look_at's '>'", "camera { location <0,2,-10>\nlook_at <0,1,0>",
       "camera { @L\n@K"},
      {"DOS line breaks", "camera {\r\n  location <0, 2, -10>\r\n  look_at <0, 1, 0>\r\n}\r\n",
       "camera {\n  @L\n  @K\n}\n\n"},
      {"old Mac line breaks after a line comment",
       "// a Mac scene\rcamera {\r  location <0, 2, -10>\r  look_at <0, 1, 0>\r}\r",
       "// a Mac scene\ncamera {\n  @L\n  @K\n}\n\n"},
      {"keywords in comments and strings before the camera",
       "// Camera: location and look_at are replaced per frame\n"
       "#declare Note = \"camera { location <9,9,9> look_at <8,8,8> }\";\n"
       "/* old camera: /* camera { location <7,7,7> } */ look_at <6,6,6> */\n"
       "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}\n",
       "// Camera: location and look_at are replaced per frame\n"
       "#declare Note = \"camera { location <9,9,9> look_at <8,8,8> }\";\n"
       "/* old camera: /* camera { location <7,7,7> } */ look_at <6,6,6> */\n"
       "camera {\n  @L\n  @K\n}\n\n"},
      {"keywords inside longer words",
       "#declare Camera_location = <0, 2, -10>;\n#declare my_look_at = <0, 1, 0>;\n"
       "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}\n",
       "#declare Camera_location = <0, 2, -10>;\n#declare my_look_at = <0, 1, 0>;\n"
       "camera {\n  @L\n  @K\n}\n\n"},
      {"a '>' in parentheses and in comments inside the vectors",
       "camera {\n  location /* < */ <(a > b ? 1 : 0), // > here\n 2, -10> // up\n"
       "  look_at <0, 1 /* > */, 0>\n}\n",
       "camera {\n  @L // up\n  @K\n}\n\n"},
      {"a long line is copied whole",
       "// " + std::string(300, '-') + "\ncamera { location <0,2,-10> look_at <0,1,0> }\n",
       "// " + std::string(300, '-') + "\ncamera { @L @K }\n\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "p.3d", short_path);
    write_file(dir / "t.pov", r.template_text);
    run_result run = run_travoy(dir.path, {"p.3d", "t.pov", "-p1", "-f2"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, title_banner() + progress(2));
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"p.3d", "t.pov", "t1.POV", "t2.POV"}));
    EXPECT_EQ(read_file(dir / "t1.POV"),
              replaced(replaced(r.frame, "@L", "location <0, 0, 0>"), "@K", "look_at <1, 2, 3>"));
    // The last frame has no next position to look at, so the final step is repeated: (1, 2, 3)
    // plus (1, 2, 3) gives (2, 4, 6).
    EXPECT_EQ(read_file(dir / "t2.POV"),
              replaced(replaced(r.frame, "@L", "location <1, 2, 3>"), "@K", "look_at <2, 4, 6>"));
  }
}

TEST(Frames, ClosedPathWritesTheFramesAskedForAndLooksAheadAtTheEnd) {
  scratch_dir dir;
  write_file(dir / "square.3d", closed_square);
  write_file(dir / "T.POV", one_line_template);
  run_result run = run_travoy(dir.path, {"square.3d", "T.POV", "-p1", "-f10"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, title_banner() + "Closed path detected, inserting control point to smooth.\n" +
                         progress(10));
  std::vector<std::string> expected_names{"T.POV"};
  // Numbers are padded to the width of the frame count, so ten frames give T01 to T10, where two
  // frames would give T1 and T2.
  for (int i = 1; i <= 10; ++i)
    expected_names.push_back((i < 10 ? "T0" : "T") + std::to_string(i) + ".POV");
  expected_names.push_back("square.3d");
  EXPECT_EQ(list_dir(dir.path), expected_names);
  EXPECT_EQ(read_file(dir / "T01.POV"), one_line_frame("0, 0, 0", "2, 0, 0"));
  // The expected positions show where the smoothing point goes: (-4, 0, 0), the second control
  // point (4, 0, 0) mirrored through the start. From (0, 4, 0) the camera heads there by way of
  // (-2, 2, 0), then returns to the start in the direction it first left it.
  EXPECT_EQ(read_file(dir / "T07.POV"), one_line_frame("0, 4, 0", "-2, 2, 0"));
  EXPECT_EQ(read_file(dir / "T09.POV"), one_line_frame("-4, 0, 0", "-2, 0, 0"));
  // Ten frames use eleven positions. The eleventh is the start again, and it is only looked at, so
  // a looping animation does not show the same view twice in a row.
  EXPECT_EQ(read_file(dir / "T10.POV"), one_line_frame("-2, 0, 0", "0, 0, 0"));
}

TEST(Frames, OneFrameLooksAlongThePathsFinalDirection) {
  struct row {
    const char* name;
    std::string points;
    std::string notice;
    std::string frame;
  };
  // The single frame stands at the path's end and looks on by the last control segment. For the
  // open path that is (4, 2, 3) - (3, 2, 1) = (1, 0, 2), giving (5, 2, 5). For the closed one the
  // segment runs from the inserted (-4, 0, 0) to (0, 0, 0), giving (4, 0, 0).
  const row rows[] = {
      {"open path", "1 1 1\n2 1 1\n3 2 1\n4 2 3\n", "", one_line_frame("4, 2, 3", "5, 2, 5")},
      {"closed path", closed_square, "Closed path detected, inserting control point to smooth.\n",
       one_line_frame("0, 0, 0", "4, 0, 0")},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "p.3d", r.points);
    write_file(dir / "T.POV", one_line_template);
    run_result run = run_travoy(dir.path, {"p.3d", "T.POV", "-f1"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, title_banner() + r.notice + progress(1));
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T.POV", "T1.POV", "p.3d"}));
    EXPECT_EQ(read_file(dir / "T1.POV"), r.frame);
  }
}

TEST(Frames, LooksPastPointsWhereThePathHoldsStill) {
  struct row {
    const char* name;
    std::string points;
    std::vector<std::string> frames;
  };
  // A look_at equal to the location would give no direction, so the frame looks at the next
  // position that differs. In the first row the x positions are 0, 0, 0, 2, 4, so frames 1 to 3
  // all look at 2. When nothing different follows, the last real step is carried on: in the third
  // row x is 0, 2, 4, 4, 4, and frames 3 to 5 look at 4 + 2 = 6.
  const row rows[] = {
      {"still at the start",
       "0 0 0\n0 0 0\n4 0 0\n",
       {one_line_frame("0, 0, 0", "2, 0, 0"), one_line_frame("0, 0, 0", "2, 0, 0"),
        one_line_frame("0, 0, 0", "2, 0, 0"), one_line_frame("2, 0, 0", "4, 0, 0"),
        one_line_frame("4, 0, 0", "6, 0, 0")}},
      {"still in the middle",
       "0 0 0\n4 0 0\n4 0 0\n4 0 0\n4 4 0\n",
       {one_line_frame("0, 0, 0", "4, 0, 0"), one_line_frame("4, 0, 0", "4, 4, 0"),
        one_line_frame("4, 0, 0", "4, 4, 0"), one_line_frame("4, 0, 0", "4, 4, 0"),
        one_line_frame("4, 4, 0", "4, 8, 0")}},
      {"still at the end",
       "0 0 0\n4 0 0\n4 0 0\n",
       {one_line_frame("0, 0, 0", "2, 0, 0"), one_line_frame("2, 0, 0", "4, 0, 0"),
        one_line_frame("4, 0, 0", "6, 0, 0"), one_line_frame("4, 0, 0", "6, 0, 0"),
        one_line_frame("4, 0, 0", "6, 0, 0")}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "p.3d", r.points);
    write_file(dir / "T.POV", one_line_template);
    run_result run = run_travoy(dir.path, {"p.3d", "T.POV", "-p1", "-f5"});
    EXPECT_EQ(run.exit_status, 0);
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(read_file(dir / ("T" + std::to_string(i + 1) + ".POV")), r.frames[i]);
    }
  }
}

TEST(Frames, APathWithNoLengthNeedsAFixedLookAt) {
  struct row {
    const char* name;
    std::string points;
    std::vector<std::string> args;
    std::string notice;
    std::size_t frames;
  };
  // Four equal points count as a closed path, because the first and last coincide, hence the
  // notice. The second path is 0.000003 + 0.000004 = 0.000007 long, below the limit, yet its ends
  // differ, so it stays open and prints none.
  const row rows[] = {
      {"every control point the same",
       "1 2 3\n1 2 3\n1 2 3\n1 2 3\n",
       {"-f3"},
       "Closed path detected, inserting control point to smooth.\n",
       3},
      {"shorter than 1e-5", "0 0 0\n0 0.000003 0\n0 0.000003 0.000004\n", {"-p2", "-f4"}, "", 4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_file(dir / "p.3d", r.points);
    write_file(dir / "T.POV", one_line_template);
    std::vector<std::string> args{"p.3d", "T.POV"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    run_result run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.out,
              title_banner() + r.notice +
                  "\nERROR: Camera path has no length: use -l to set a look_at vector.\n\n");
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T.POV", "p.3d"}));

    // The same directory serves again, which works because the failed run left only the two inputs
    // in it. With a fixed look_at no direction has to be derived from the path, so the same points
    // are accepted.
    args.push_back("-l0,1,0");
    run = run_travoy(dir.path, args);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(list_dir(dir.path).size(), 2u + r.frames);
    EXPECT_NE(read_file(dir / "T1.POV").find("look_at <0,1,0> }"), std::string::npos);
  }
}

TEST(Frames, AFixedLookAtIsWrittenAsTyped) {
  scratch_dir dir;
  write_file(dir / "p.3d", short_path);
  write_file(dir / "T.POV", one_line_template);
  run_result run = run_travoy(dir.path, {"p.3d", "T.POV", "-l100,50,25", "-p1", "-f2"});
  EXPECT_EQ(run.exit_status, 0);
  // The spacing tells the two sources apart: the computed location has spaces after its commas,
  // the look_at is the argument's own text.
  EXPECT_EQ(read_file(dir / "T1.POV"), "camera { location <0, 0, 0> look_at <100,50,25> }\n\n");
  EXPECT_EQ(read_file(dir / "T2.POV"), "camera { location <1, 2, 3> look_at <100,50,25> }\n\n");
}

TEST(Frames, OverrideNamesTheFramesAndReplacesExistingOnes) {
  scratch_dir dir;
  std::filesystem::create_directory(dir / "out");
  write_file(dir / "p.3d", short_path);
  write_file(dir / "T.POV", one_line_template);
  // Longer than the new frame, so that any of the old text left behind after the new content would
  // fail the comparison.
  write_file(dir / "out/shot1.POV", "an older frame, much longer than the new one\n");
  run_result run = run_travoy(dir.path, {"p.3d", "T.POV", "-oout/shot.pov", "-p1", "-f2"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(list_dir(dir / "out"), (std::vector<std::string>{"shot1.POV", "shot2.POV"}));
  EXPECT_EQ(read_file(dir / "out/shot1.POV"), one_line_frame("0, 0, 0", "1, 2, 3"));
  EXPECT_EQ(read_file(dir / "out/shot2.POV"), one_line_frame("1, 2, 3", "2, 4, 6"));
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T.POV", "out", "p.3d"}));
}

TEST(Frames, NamesCutOnlyTheFilePartAtItsFirstDot) {
  const std::string e_acute = "\xc3\xa9";
  struct row {
    const char* name;
    std::string template_name;
    std::vector<std::string> switches;
    std::string directory;  // where the frames appear
    std::vector<std::string> frames;
    std::string point_name = "p.3d";
  };
  // Longer than the 39 bytes a name once was cut to.
  const std::string long_directory = "animations/a_long_directory_name/scenes";
  // The stem and the frame number share eight bytes in these short names, so with two frames the
  // stem keeps at most seven. Only whole characters are kept: four e-acutes take eight bytes, and
  // three, six bytes, remain. Dots in the directory part, as in v1.2, do not end the name.
  const row rows[] = {
      {"template in ./", "./scene.pov", {}, ".", {"scene1.POV", "scene2.POV"}},
      {"dot in a directory", "v1.2/scene.pov", {}, "v1.2", {"scene1.POV", "scene2.POV"}},
      {"override in a directory", "T.POV", {"-o./out/fly.pov"}, "out", {"fly1.POV", "fly2.POV"}},
      {"override with several dots", "T.POV", {"-ofly.v2.pov"}, ".", {"fly1.POV", "fly2.POV"}},
      // Eight bytes of file part cut to seven would split the fourth e-acute.
      {"UTF-8 file part",
       e_acute + e_acute + e_acute + e_acute + ".pov",
       {},
       ".",
       {e_acute + e_acute + e_acute + "1.POV", e_acute + e_acute + e_acute + "2.POV"}},
      {"long names used whole",
       long_directory + "/flight.pov",
       {},
       long_directory,
       {"flight1.POV", "flight2.POV"},
       long_directory + "/flight.3d"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    std::filesystem::create_directory(dir / "out");
    std::filesystem::create_directory(dir / "v1.2");
    std::filesystem::create_directories((dir / r.template_name).parent_path());
    write_file(dir / r.point_name, short_path);
    write_file(dir / r.template_name, one_line_template);
    std::vector<std::string> args{r.point_name, r.template_name, "-p1", "-f2"};
    args.insert(args.end(), r.switches.begin(), r.switches.end());
    // Taken before the run, so that it holds the inputs and directories already there. The frames
    // are then added and the list sorted again to match the order of the later listing.
    std::vector<std::string> expected = list_dir(dir / r.directory);
    expected.insert(expected.end(), r.frames.begin(), r.frames.end());
    std::sort(expected.begin(), expected.end());

    run_result run = run_travoy(dir.path, args);

    EXPECT_EQ(run.exit_status, 0) << run.out;
    EXPECT_EQ(list_dir(dir / r.directory), expected);
    EXPECT_EQ(read_file(dir / r.directory / r.frames[1]), one_line_frame("1, 2, 3", "2, 4, 6"));
  }
}

TEST(Frames, AFrameThatCannotBeWrittenEndsTheRun) {
  scratch_dir dir;
  write_file(dir / "p.3d", short_path);
  write_file(dir / "T.POV", one_line_template);
  run_result run = run_travoy(dir.path, {"p.3d", "T.POV", "-omissing/shot", "-p1", "-f2"});
  EXPECT_EQ(run.exit_status, 255);
  // The frame number is printed before the file is written, and the message begins with its own
  // line break, which ends the progress line.
  EXPECT_EQ(run.out,
            title_banner() + "Generating frame #1\nERROR: Cannot write file: missing/shot1.POV\n");
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T.POV", "p.3d"}));
}

TEST(Frames, ATemplateWithoutCameraSectionWritesNothing) {
  struct row {
    const char* text;
    const char* message;
  };
  // The parts are looked for in order: camera, then location, then look_at after the location. The
  // third row has both keywords, but its look_at comes first and is passed over, so it is reported
  // as missing. A vector must follow its keyword directly as <...>; a function call or an
  // identifier is refused.
  const row rows[] = {
      {"sphere { <0, 1, 0>, 1 }\n", "\nERROR: No camera section.\n\n"},
      {"camera {\n  look_at <0, 1, 0>\n}\n", "\nERROR: No location section.\n\n"},
      {"camera {\n  look_at <0, 1, 0>\n  location <0, 2, -10>\n}\n",
       "\nERROR: No look_at section.\n\n"},
      {"// camera { location <0, 2, -10> look_at <0, 1, 0> }\n", "\nERROR: No camera section.\n\n"},
      {"camera {\n  location vrotate(<1,2,3>,<0,90,0>)\n  look_at <0, 1, 0>\n}\n",
       "\nERROR: No vector after location.\n\n"},
      {"camera {\n  location <0, 2, -10>\n  look_at Target\n}\n",
       "\nERROR: No vector after look_at.\n\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    scratch_dir dir;
    write_file(dir / "p.3d", short_path);
    write_file(dir / "T.POV", r.text);
    run_result run = run_travoy(dir.path, {"p.3d", "T.POV", "-p1", "-f2"});
    EXPECT_EQ(run.exit_status, 255);
    // No "Generating frame #" appears, so the template is checked before the first frame is begun.
    EXPECT_EQ(run.out, title_banner() + r.message);
    EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"T.POV", "p.3d"}));
  }
}
