// End-to-end tests of the test scene (-t).

#include "tests/e2e_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The CRLF line ends are deliberate: the copy must come out with bare line feeds.
const char* const scene_template =
    "camera {\r\n  location <0, 0, -10>\r\n  look_at <0, 0, 0>\r\n}\r\n";
// The second "\n" at the end is the extra empty line that a template ending with a line break
// gets.
const char* const scene_copy = "camera {\n  location <0, 0, -10>\n  look_at <0, 0, 0>\n}\n\n";

// A straight degree-1 path from (0,0,0) to (0,0,2): with -f3 its positions are
// exactly the ends and the midpoint, one unit apart.
const char* const line_path = "0 0 0\n0 0 2\n";

// Takes centre and radius as text, so that the tests also pin down how the numbers are printed.
std::string sphere(const std::string& centre, const std::string& radius) {
  return "sphere { <" + centre + ">, " + radius + "  pigment {color Red} }\n";
}

// The neighbour distances are 1, 1 and, for the last position looking back, 1 again. Their mean is
// 1, so each radius is 0.9.
TEST(TestSceneRun, WritesTheTemplateAndOneSpherePerPosition) {
  scratch_dir dir;
  write_file(dir / "PATH.3D", line_path);
  write_file(dir / "SCENE.POV", scene_template);

  run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-p1", "-f3", "-t"});

  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_EQ(run.out, title_banner() + "Creating test script file: SCENE_3D.POV\n");
  EXPECT_EQ(
      read_file(dir / "SCENE_3D.POV"),
      scene_copy + sphere("0, 0, 0", "0.9") + sphere("0, 0, 1", "0.9") + sphere("0, 0, 2", "0.9"));
  // The test scene replaces the frame scripts.
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"PATH.3D", "SCENE.POV", "SCENE_3D.POV"}));
}

// With only the two ends, each position has the other as its neighbour at distance 2: the mean is
// (2 + 2) / 2 = 2 and the radius 0.9 * 2 = 1.8.
TEST(TestSceneRun, TwoPositionsGetNineTenthsOfTheirDistance) {
  scratch_dir dir;
  write_file(dir / "PATH.3D", line_path);
  write_file(dir / "SCENE.POV", "");

  run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-p1", "-f2", "-t"});

  EXPECT_EQ(run.exit_status, 0) << run.out;
  // An empty template gives one empty line before the spheres.
  EXPECT_EQ(read_file(dir / "SCENE_3D.POV"),
            "\n" + sphere("0, 0, 0", "1.8") + sphere("0, 0, 2", "1.8"));
}

// All distances are 0, so the mean is replaced by 1 and the radius is 0.9 rather than 0. The
// template lacks a final line break, so the added one merely ends its last line and no empty line
// comes before the spheres.
TEST(TestSceneRun, PositionsAtOnePointGetRadiusNineTenths) {
  scratch_dir dir;
  // Four equal points: a closed path, so -f3 gives four positions.
  write_file(dir / "PATH.3D", "1 1 1\n1 1 1\n1 1 1\n1 1 1\n");
  write_file(dir / "SCENE.POV", "// no final line break");

  run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-f3", "-t"});

  EXPECT_EQ(run.exit_status, 0) << run.out;
  std::string spheres;
  for (int i = 0; i < 4; ++i) spheres += sphere("1, 1, 1", "0.9");
  EXPECT_EQ(read_file(dir / "SCENE_3D.POV"), "// no final line break\n" + spheres);
}

// The name keeps at most six characters and stops at a '.', so "FLY.X" gives "FLY" and "LONGNAME"
// gives "LONGNA". After a directory the separator uses up one of the six, which leaves "LONGN" in
// "sub/".
TEST(TestSceneRun, IsNamedFromTheOverrideOrTheTemplate) {
  struct row {
    std::string template_name;
    std::string override_switch;
    const char* scene;
  };
  const row rows[] = {
      {"SCENE.POV", "-oFLY.X", "FLY_3D.POV"},
      {"LONGNAME.POV", "", "LONGNA_3D.POV"},
      {"sub/LONGNAME.POV", "", "sub/LONGN_3D.POV"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.template_name + " " + r.override_switch);
    scratch_dir dir;
    std::filesystem::create_directory(dir / "sub");
    write_file(dir / "PATH.3D", line_path);
    write_file(dir / r.template_name, "x\n");
    std::vector<std::string> args{"PATH.3D", r.template_name, "-p1", "-f2", "-t"};
    // An empty entry means that the switch is left out, not that an empty argument is passed.
    if (!r.override_switch.empty()) args.push_back(r.override_switch);

    run_result run = run_travoy(dir.path, args);

    EXPECT_EQ(run.exit_status, 0) << run.out;
    EXPECT_EQ(run.out, title_banner() + "Creating test script file: " + r.scene + "\n");
    EXPECT_EQ(read_file(dir / r.scene),
              "x\n\n" + sphere("0, 0, 0", "1.8") + sphere("0, 0, 2", "1.8"));
  }
}

// With both -xy and -t given, the announcement of the test scene must be the whole output and its
// file the only new one.
TEST(TestSceneRun, TakesPrecedenceOverThePreview) {
  scratch_dir dir;
  write_file(dir / "PATH.3D", line_path);
  write_file(dir / "SCENE.POV", "x\n");

  run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-p1", "-f2", "-xy", "-t"});

  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_EQ(run.out, title_banner() + "Creating test script file: SCENE_3D.POV\n");
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"PATH.3D", "SCENE.POV", "SCENE_3D.POV"}));
}

// The template is given as "SCENE" but reported as "SCENE.POV". The message names the template
// even when -o supplies the base of the scene's name, and no "Creating" line comes before it.
TEST(TestSceneRun, AMissingTemplateIsNamedAndNothingIsWritten) {
  for (std::vector<std::string> extra : {std::vector<std::string>{}, {"-oFLY"}}) {
    SCOPED_TRACE(extra.empty() ? "without -o" : "with -o");
    scratch_dir dir;
    write_file(dir / "PATH.3D", line_path);
    std::vector<std::string> args{"PATH.3D", "SCENE", "-p1", "-f2", "-t"};
    args.insert(args.end(), extra.begin(), extra.end());

    run_result run = run_travoy(dir.path, args);

    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.out, title_banner() + "\nERROR: Cannot open script file: SCENE.POV\n");
    EXPECT_EQ(list_dir(dir.path), std::vector<std::string>{"PATH.3D"});
  }
}

// Each coordinate fits a double, but their difference of 2e308 exceeds the largest one, about
// 1.8e308. write_test_scene works out the radius before it announces anything, so the output has
// no "Creating" line and the directory gains no file.
TEST(TestSceneRun, AnOverflowingRadiusIsReportedBeforeWriting) {
  scratch_dir dir;
  // Finite ends whose distance is not.
  write_file(dir / "PATH.3D", "-1e308 0 0\n1e308 0 0\n");
  write_file(dir / "SCENE.POV", "x\n");

  run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-p1", "-f2", "-t"});

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(run.out, title_banner() + "\nERROR: Number out of range in point file: PATH.3D\n");
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"PATH.3D", "SCENE.POV"}));
}

// The announcement is printed before the write is tried, so both it and the error are expected.
// The listing also shows that the failed write leaves no additional file behind.
TEST(TestSceneRun, AnUnwritableSceneIsReported) {
  scratch_dir dir;
  write_file(dir / "PATH.3D", line_path);
  write_file(dir / "SCENE.POV", "x\n");
  // A directory of that name cannot be replaced by the scene.
  std::filesystem::create_directory(dir / "SCENE_3D.POV");

  run_result run = run_travoy(dir.path, {"PATH.3D", "SCENE.POV", "-p1", "-f2", "-t"});

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(run.out, title_banner() + "Creating test script file: SCENE_3D.POV\n" +
                         "\nERROR: Cannot write file: SCENE_3D.POV\n");
  EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"PATH.3D", "SCENE.POV", "SCENE_3D.POV"}));
  // The directory standing in the way must survive with nothing put into it.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "SCENE_3D.POV"));
}

}  // namespace
