// Why a file could not be read or written, end to end: the message on
// standard output stays the program's own, and the reason the system gave
// (its errno) follows on standard error as "travoy: NAME: reason". A failure
// that is not the file system's leaves standard error empty.

#include "tests/e2e_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string path_points = "0 2 -10\n-4 3 -4\n0 4 2\n4 3 -4\n";

// A run in a directory with path.3D, scene.pov and 3dsample.bat.
run_result run_beside_inputs(const scratch_dir& dir, const std::vector<std::string>& args) {
  write_inputs(dir.path, path_points, camera_template, "render ~\n");
  return run_travoy(dir.path, args);
}

}  // namespace

TEST(FileErrors, TheReasonAFileFailedFollowsOnStandardError) {
  struct row {
    const char* what;
    std::vector<std::string> args;
    std::string directory;  // made before the run ("" for none), standing where a file is used
    std::string message;    // the end of standard output
    std::string reason;     // all of standard error
  };
  const row rows[] = {
      {"a missing point file",
       {"nothing", "scene.pov"},
       "",
       "\nERROR: Cannot open point file: nothing.3D.\n",
       "travoy: nothing.3D: No such file or directory\n"},
      {"a point file that is a directory",
       {"pdir", "scene.pov"},
       "pdir.3D",
       "\nERROR: Cannot open point file: pdir.3D.\n",
       "travoy: pdir.3D: Is a directory\n"},
      {"a target path that is a directory",
       {"path", "scene.pov", "--target=tdir"},
       "tdir",
       "\nERROR: Cannot open point file: tdir.\n",
       "travoy: tdir: Is a directory\n"},
      {"a missing template",
       {"path", "nothing.pov", "-f2"},
       "",
       "\nERROR: Cannot open script file: nothing.pov\n",
       "travoy: nothing.pov: No such file or directory\n"},
      {"a missing example batch file",
       {"path", "scene.pov", "-f2", "-b", "-dnone"},
       "",
       "\nERROR: Cannot open example file: none.BAT\n",
       "travoy: none.BAT: No such file or directory\n"},
      {"a frame in a missing directory",
       {"path", "scene.pov", "-f2", "-omissing/fly"},
       "",
       "\nERROR: Cannot write file: missing/fly1.POV\n",
       "travoy: missing/fly1.POV: No such file or directory\n"},
      // Refused before the first frame is written, as the report is.
      {"a directory named as the batch file",
       {"path", "scene.pov", "-f2", "-bJOB"},
       "JOB.BAT",
       "\nERROR: Cannot write file: JOB.BAT\n",
       "travoy: JOB.BAT: Is a directory\n"},
      {"a batch file in a missing directory",
       {"path", "scene.pov", "-f2", "-bgone/JOB"},
       "",
       "\nERROR: Cannot write file: gone/JOB.BAT\n",
       "travoy: gone/JOB.BAT: No such file or directory\n"},
      {"too few control points: no file to blame",
       {"path", "scene.pov", "-p9"},
       "",
       "\nERROR: Not enough control points for spline.\n\n",
       ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    if (!r.directory.empty()) fs::create_directory(dir / r.directory);
    write_inputs(dir.path, path_points, camera_template, "render ~\n");
    const std::map<std::string, std::string> before = files_in(dir.path);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_TRUE(run.out.ends_with(r.message)) << run.out;
    EXPECT_EQ(run.err, r.reason);
    EXPECT_EQ(files_in(dir.path), before) << "nothing is written";
  }
}

TEST(FileErrors, AFullDiskIsNamedOnStandardError) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs as a full disk needs root";
  scratch_dir dir;
  small_disk disk(dir / "disk");
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
  write_file(dir / "disk" / "filler", std::string(64 << 10, 'f'));
  run_result run = run_beside_inputs(dir, {"path", "scene.pov", "-f2", "-odisk/fly"});
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(run.out.ends_with("\nERROR: Cannot write file: disk/fly1.POV\n")) << run.out;
  EXPECT_EQ(run.err, "travoy: disk/fly1.POV: No space left on device\n");
}
