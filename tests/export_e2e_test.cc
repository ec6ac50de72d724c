// --export=FILE and --aspect=W:H: the same cameras with every output mode,
// several files in one run, the .chan beside the frame scripts, a run without
// lens settings as it always was, each frame's angle in the .chan, a keyed
// roll carried by the rotation, and the refusals and clashes that write
// nothing.

#include "tests/e2e_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Export, EveryOutputModeExportsTheSameCameras) {
  std::map<std::string, std::string> first;
  for (const mode_run& r : nine_frame_output_modes()) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template);
    std::vector<std::string> args{"path",
                                  "scene.pov",
                                  "-f9",
                                  "--even",
                                  "--export=shot.gltf",
                                  "--export=shot.glb",
                                  "--export=shot.chan"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    run_result run = run_travoy(dir.path, args);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    std::vector<std::string> expected = r.files;
    for (const char* name : {"path.3D", "scene.pov", "shot.chan", "shot.glb", "shot.gltf"}) {
      expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_dir(dir.path), expected);
    for (const char* name : {"shot.gltf", "shot.glb", "shot.chan"}) {
      const std::string bytes = read_file(dir / name);
      if (!first.contains(name)) first[name] = bytes;
      EXPECT_EQ(bytes, first[name]) << name;
    }
  }
}

// The .chan's lines hold the frame scripts' locations, mirrored, and the
// vertical field of view of the template's default angle at --aspect.
TEST(Export, ChanHoldsTheFrameScriptsLocations) {
  scratch_dir dir;
  write_inputs(dir.path, four_points, camera_template);
  run_result run =
      run_travoy(dir.path, {"path", "scene.pov", "-f6", "--export=Shot.CHAN", "--aspect=1:1"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  std::istringstream lines(read_file(dir / "Shot.CHAN"));
  std::string line;
  int frame = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    ++frame;
    const point at =
        script_vector(read_file(dir / (numbered_name("scene", 1, frame) + ".POV")), "location");
    std::istringstream fields(line);
    int number = 0;
    point t;
    double rx = 0, ry = 0, rz = 0, vfov = 0;
    ASSERT_TRUE(fields >> number >> t.x >> t.y >> t.z >> rx >> ry >> rz >> vfov);
    EXPECT_EQ(number, frame);
    EXPECT_EQ(t, (point{at.x, at.y, -at.z}));
    // POV-Ray's default angle seen in a square picture.
    EXPECT_NEAR(vfov, 67.38, 1e-9);
  }
  EXPECT_EQ(frame, 6);
}

// Files a run without lens settings exported before the frames' angles were
// carried (tests/fixtures/export): they stay byte for byte the same, with and
// without --keys.
TEST(Export, WithoutSettingsAsBefore) {
  const std::filesystem::path fixtures = std::filesystem::path(TRAVOY_FIXTURES) / "export";
  for (bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "--keys" : "no keys");
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template);
    write_file(dir / "aim.3d", "0 1 5\n2 1 3\n");
    std::vector<std::string> args{"path",
                                  "scene.pov",
                                  "-f5",
                                  "--even",
                                  "--target=aim.3d",
                                  "--export=plain.gltf",
                                  "--export=plain.glb",
                                  "--export=plain.chan"};
    if (keys) args.emplace_back("--keys");
    run_result run = run_travoy(dir.path, args);
    ASSERT_EQ(run.exit_status, 0) << run.out;
    for (const char* name : {"plain.gltf", "plain.glb", "plain.chan"}) {
      EXPECT_EQ(read_file(dir / name), read_file(fixtures / name)) << name;
    }
  }
}

// The number written after "angle " in a frame script.
double script_angle(const std::string& script) {
  const std::size_t at = script.find("angle ");
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? 0.0 : std::strtod(script.c_str() + at + 6, nullptr);
}

// One line of a .chan file.
struct chan_line {
  int frame = 0;
  point t;
  point r;  // degrees about x, then y, then z
  double vfov = 0.0;
};

std::vector<chan_line> chan_lines(const std::string& text) {
  std::vector<chan_line> lines;
  std::istringstream in(text);
  chan_line l;
  while (in >> l.frame >> l.t.x >> l.t.y >> l.t.z >> l.r.x >> l.r.y >> l.r.z >> l.vfov) {
    lines.push_back(l);
  }
  return lines;
}

// A dolly zoom's .chan: every frame's vfov is 2 atan(tan(A / 2) / aspect)
// of the angle A its frame script holds, and the angles change over the shot.
TEST(Export, ChanFollowsEachFramesAngle) {
  scratch_dir dir;
  write_inputs(dir.path, "0 2 -30\n0 2 -20\n0 2 -10\n0 2 -5\n",
               "camera {\n  angle 40\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}\n");
  run_result run = run_travoy(dir.path, {"path", "scene.pov", "-f8", "-l0,1.5,0", "--dolly-zoom",
                                         "--aspect=16:9", "--export=zoom.chan"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  const std::vector<chan_line> lines = chan_lines(read_file(dir / "zoom.chan"));
  ASSERT_EQ(lines.size(), 8u);
  const double radians = std::numbers::pi / 180.0;
  std::vector<double> angles;
  for (const chan_line& l : lines) {
    SCOPED_TRACE("frame " + std::to_string(l.frame));
    angles.push_back(script_angle(read_file(dir / (numbered_name("scene", 1, l.frame) + ".POV"))));
    const double want = 2.0 * std::atan(std::tan(angles.back() * radians / 2.0) * 9.0 / 16.0);
    // The frame scripts write the angle with 15 significant digits.
    EXPECT_NEAR(l.vfov * radians, want, 1e-12);
  }
  EXPECT_EQ(angles.front(), 40.0);
  EXPECT_GT(angles.back(), 2.0 * angles.front()) << "the zoom widens towards the subject";
}

// Turns p about the x, y or z axis by `degrees` (right-handed).
point turned(const point& p, int axis, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
  if (axis == 0) return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
  if (axis == 1) return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
  return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

// The camera's axis `a` rotated by a .chan line's Euler angles (x first,
// then y, then z) and mirrored back into POV-Ray's coordinates.
point chan_axis(const chan_line& l, const point& a) {
  const point m = turned(turned(turned(a, 0, l.r.x), 1, l.r.y), 2, l.r.z);
  return {m.x, m.y, -m.z};
}

// A keyed roll lives in the frame scripts' skies, so the exported rotation
// carries it: the .chan's camera, turned back into POV-Ray's coordinates,
// looks along each frame's view and has the up POV-Ray works out from its
// sky (view x (sky x view)), which leans as far as 30 degrees off the level.
TEST(Export, KeyedRollRebuildsTheFrameScriptsUp) {
  scratch_dir dir;
  write_inputs(dir.path, "0 2 -30 roll=0\n5 3 -20 roll=30\n10 4 -10\n8 5 0 roll=-20\n",
               camera_template);
  run_result run =
      run_travoy(dir.path, {"path", "scene.pov", "-f12", "--keys", "--export=roll.chan"});
  ASSERT_EQ(run.exit_status, 0) << run.out;
  const std::vector<chan_line> lines = chan_lines(read_file(dir / "roll.chan"));
  ASSERT_EQ(lines.size(), 12u);
  double widest_roll = 0.0;
  for (const chan_line& l : lines) {
    SCOPED_TRACE("frame " + std::to_string(l.frame));
    const std::string script = read_file(dir / (numbered_name("scene", 2, l.frame) + ".POV"));
    const point location = script_vector(script, "location");
    const point view = unit(script_vector(script, "look_at") - location);
    const point up = unit(cross(view, cross(script_vector(script, "sky"), view)));
    EXPECT_NEAR(distance(chan_axis(l, {0, 0, -1}), view), 0.0, 1e-9);
    EXPECT_NEAR(distance(chan_axis(l, {0, 1, 0}), up), 0.0, 1e-9);
    const point level = unit(cross(view, cross(point{0, 1, 0}, view)));
    widest_roll = std::max(widest_roll, std::acos(std::min(1.0, dot(up, level))));
  }
  EXPECT_NEAR(widest_roll * 180.0 / std::numbers::pi, 30.0, 1e-6);
}

TEST(Export, RefusalsAndClashesWriteNothing) {
  const std::string overwrite = "\nERROR: Output would overwrite input file: ";
  const std::string same = "\nERROR: Two outputs would have the same name: ";
  const clashing_run rows[]{
      {"an unknown ending",
       {},
       {"path", "scene.pov", "--export=shot.obj"},
       "\nERROR: Unknown export format: shot.obj\n\n" + help_screen()},
      {"no name before the ending",
       {},
       {"path", "scene.pov", "--export=.glb"},
       "\nERROR: Unknown export format: .glb\n\n" + help_screen()},
      {"an aspect without a colon",
       {},
       {"path", "scene.pov", "--export=a.gltf", "--aspect=16/9"},
       "\nERROR: Invalid number: --aspect=16/9\n\n" + help_screen()},
      {"an aspect of nothing high",
       {},
       {"path", "scene.pov", "--export=a.gltf", "--aspect=16:0"},
       "\nERROR: Invalid number: --aspect=16:0\n\n" + help_screen()},
      {"an aspect that overflows",
       {},
       {"path", "scene.pov", "--export=a.gltf", "--aspect=1e300:1e-300"},
       "\nERROR: Invalid number: --aspect=1e300:1e-300\n\n" + help_screen()},
      {"the point file",
       {{"p.chan", four_points}},
       {"p.chan", "scene.pov", "--export=a.gltf", "--export=p.chan"},
       overwrite + "p.chan\n"},
      {"the template",
       {{"t.gltf", camera_template}},
       {"path", "t.gltf", "--export=t.gltf"},
       overwrite + "t.gltf\n"},
      {"the target path",
       {{"aim.glb", "0 1 0\n"}},
       {"path", "scene.pov", "--target=aim.glb", "--export=aim.glb"},
       overwrite + "aim.glb\n"},
      {"two exports",
       {},
       {"path", "scene.pov", "--export=a.gltf", "--export=./a.gltf"},
       same + "./a.gltf\n"},
      {"a directory that is not there",
       {},
       {"path", "scene.pov", "--export=a.chan", "--export=nowhere/a.gltf"},
       "\nERROR: Cannot write file: nowhere/a.gltf\n"},
      {"the batch file",
       {},
       {"path", "scene.pov", "-bjob.chan", "--export=job.chan"},
       same + "job.chan\n"},
      {"an aspect without an export",
       {},
       {"path", "scene.pov", "-bjob.bat", "--aspect=16:9", "--report=r"},
       "\nERROR: No output uses --aspect: it goes with --export\n\n" + help_screen()},
      {"a frame rate without an output it times",
       {},
       {"path", "scene.pov", "--animation=fly", "--fps=30"},
       "\nERROR: No output uses --fps: it goes with --report, --export or --steady\n\n" +
           help_screen()},
      {"a fixed look_at that is no point",
       {},
       {"path", "scene.pov", "-lFocus", "--export=a.gltf"},
       "\nERROR: Options cannot be combined: --export and -l\n\n" + help_screen()},
  };
  for (const clashing_run& r : rows) expect_nothing_written(r);
}

}  // namespace
