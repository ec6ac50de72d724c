// --export=FILE and --aspect=W:H: the same cameras with every output mode,
// several files in one run, the .chan beside the frame scripts, and the
// refusals and clashes that write nothing.

#include "tests/e2e_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Export, EveryOutputModeExportsTheSameCameras) {
  struct row {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> files;  // besides the inputs and the exports
  };
  std::vector<std::string> frames;
  for (int i = 1; i <= 9; ++i) frames.push_back(numbered_name("scene", 1, i) + ".POV");
  const std::vector<row> rows{
      {"frame scripts", {}, frames},
      {"animation", {"--animation=fly"}, {"fly.ini", "fly.pov", "fly_1.inc"}},
      {"test scene", {"-t"}, {"scene_3D.POV"}},
      {"preview without a terminal", {"-xz"}, {}},
  };
  std::map<std::string, std::string> first;
  for (const row& r : rows) {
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

TEST(Export, RefusalsAndClashesWriteNothing) {
  struct row {
    std::string name;
    std::map<std::string, std::string> inputs;  // besides path.3D and scene.pov
    std::vector<std::string> args;
    std::string message;
  };
  const std::string overwrite = "\nERROR: Output would overwrite input file: ";
  const std::string same = "\nERROR: Two outputs would have the same name: ";
  const std::vector<row> rows{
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
      {"a fixed look_at that is no point",
       {},
       {"path", "scene.pov", "-lFocus", "--export=a.gltf"},
       "\nERROR: Options cannot be combined: --export and -l\n\n" + help_screen()},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template);
    for (const auto& [name, content] : r.inputs) write_file(dir / name, content);
    const std::map<std::string, std::string> before = files_in(dir.path);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(error_part(run.out), r.message);
    EXPECT_EQ(files_in(dir.path), before);
  }
}

}  // namespace
