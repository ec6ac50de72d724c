// Faults of the file system, end to end: an output that cannot be written (a
// missing directory, a directory in its place, a full disk), an input that
// cannot be read, and a template removed while frames are written. A failed
// run names the file, ends with status 255, leaves every output it wrote
// complete and nothing else (no partial or temporary file), and leaves its
// inputs as they were.

#include "tests/e2e_support.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string path_points = "0 2 -10\n-4 3 -4\n0 4 2\n4 3 -4\n0 2 -10.5\n";

// A template of several lines around its camera block, about 0.5 KB, so that
// a dozen frames fill a small disk.
const std::string scene_template =
    "// a scene to fly through\n#include \"colors.inc\"\n\n"
    "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n  angle 60\n}\n\n"
    "light_source { <20, 30, -20> color White }\n"
    "plane { y, 0 pigment { checker color rgb <0.9, 0.9, 0.85> color rgb <0.3, 0.35, 0.4> } }\n"
    "sphere { <0, 1, 0>, 1 pigment { color Red } finish { phong 0.8 } }\n"
    "box { <-5, 0, 2>, <-3, 3, 4> pigment { color rgb <0.2, 0.6, 0.3> } }\n"
    "cone { <4, 0, 3>, 1.2, <4, 4, 3>, 0 pigment { color Yellow } }\n"
    "torus { 1.5, 0.3 rotate x*90 translate <-3, 2, -4> pigment { color Blue } }\n";

const std::string example_batch =
    "povray -D -V -GD -GR -GS +I~.POV +O~.png +W320 +H240 +FN +A0.3 +AM2 +R3 -J +Q9\n";

// The files of a run's directory, by path relative to it, and its directories.
struct tree {
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
};

tree snapshot(const fs::path& root) {
  tree t;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      t.directories.insert(name);
    } else {
      t.files[name] = read_file(entry.path());
    }
  }
  return t;
}

// The inputs of a run placed in `dir` (relative to the run's directory, "" for
// the run's directory itself).
std::map<std::string, std::string> inputs_in(const std::string& dir) {
  std::string prefix = dir.empty() ? "" : dir + "/";
  return {{prefix + "path.3D", path_points},
          {prefix + "scene.pov", scene_template},
          {prefix + "3dsample.bat", example_batch}};
}

void write_all(const fs::path& root, const std::map<std::string, std::string>& files) {
  for (const auto& [name, content] : files) write_file(root / name, content);
}

// What the run writes when nothing goes wrong, by name: the entries of a fresh
// directory after the run, without its inputs.
std::map<std::string, std::string> outputs_with_room(const std::vector<std::string>& args,
                                                     const std::string& subdir) {
  scratch_dir dir;
  std::map<std::string, std::string> inputs = inputs_in("");
  if (!subdir.empty()) {
    fs::create_directory(dir / subdir);
    inputs.merge(inputs_in(subdir));
  }
  write_all(dir.path, inputs);
  run_result run = run_travoy(dir.path, args);
  EXPECT_EQ(run.exit_status, 0) << run.out;
  std::map<std::string, std::string> outputs = snapshot(dir.path).files;
  for (const auto& input : inputs) outputs.erase(input.first);
  return outputs;
}

// Which of the outputs that a run with room writes stay after the failure.
enum class kept { nothing, frames_before_failure, all_frames };

struct fault_case {
  const char* what;
  std::vector<std::string> args;
  std::string subdir;         // a directory the outputs go to ("" for none)
  bool subdir_exists;         // false: the run finds it missing
  std::string blocking_dir;   // a directory that stands where an output goes
  std::string failed_output;  // the output the run cannot write ("" when the disk decides)
  kept stays;
};

bool is_frame(const std::string& name) {
  return name.ends_with(".POV") && !name.ends_with("_3D.POV");
}

// Runs the case in `dir`, where its inputs (and subdir and blocking directory)
// are in place, and checks the failure's traces.
void check_failed_run(const fault_case& c, const fs::path& dir,
                      const std::map<std::string, std::string>& inputs) {
  std::map<std::string, std::string> full = outputs_with_room(c.args, c.subdir);
  run_result run = run_travoy(dir, c.args);
  EXPECT_EQ(run.exit_status, 255);

  const std::string marker = "\nERROR: Cannot write file: ";
  std::size_t at = run.out.rfind(marker);
  ASSERT_NE(at, std::string::npos) << run.out;
  ASSERT_TRUE(run.out.ends_with("\n")) << run.out;
  std::string failed = run.out.substr(at + marker.size());
  failed.pop_back();
  if (!c.failed_output.empty()) {
    EXPECT_EQ(failed, c.failed_output);
  }
  EXPECT_TRUE(full.contains(failed)) << failed << " is not an output of the run";

  tree after = snapshot(dir);
  std::map<std::string, std::string> expected = inputs;
  for (const auto& [name, content] : full) {
    bool stays = (c.stays == kept::all_frames && is_frame(name)) ||
                 (c.stays == kept::frames_before_failure && is_frame(name) && name < failed);
    if (stays) expected[name] = content;
  }
  // Inputs unchanged, every output complete, and nothing else.
  EXPECT_EQ(after.files, expected);
  if (!c.blocking_dir.empty()) {
    EXPECT_TRUE(after.directories.contains(c.blocking_dir));
    EXPECT_TRUE(fs::is_empty(dir / c.blocking_dir));
  }
}

}  // namespace

TEST(Faults, AnOutputThatCannotBeCreatedEndsTheRunAndLeavesNoPartialFile) {
  const fault_case cases[] = {
      {"frames into a missing directory",
       {"path", "scene.pov", "-f9", "-omissing/S"},
       "missing",
       false,
       "",
       "missing/S1.POV",
       kept::nothing},
      {"test scene into a missing directory",
       {"path", "scene.pov", "-t", "-omissing/S"},
       "missing",
       false,
       "",
       "missing/S_3D.POV",
       kept::nothing},
      {"batch file into a missing directory",
       {"path", "scene.pov", "-f9", "-bmissing/OUT.BAT"},
       "missing",
       false,
       "",
       "missing/OUT.BAT",
       kept::nothing},
      {"a directory named as a frame",
       {"path", "scene.pov", "-f9"},
       "",
       true,
       "scene5.POV",
       "scene5.POV",
       kept::frames_before_failure},
      {"a directory named as the test scene",
       {"path", "scene.pov", "-t"},
       "",
       true,
       "scene_3D.POV",
       "scene_3D.POV",
       kept::nothing},
      {"a directory named as the batch file",
       {"path", "scene.pov", "-f9", "-bJOB"},
       "",
       true,
       "JOB.BAT",
       "JOB.BAT",
       kept::nothing},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    std::map<std::string, std::string> inputs = inputs_in("");
    write_all(dir.path, inputs);
    if (!c.blocking_dir.empty()) fs::create_directory(dir / c.blocking_dir);
    check_failed_run(c, dir.path, inputs);
  }
}

TEST(Faults, AFullDiskEndsTheRunAndLeavesNoPartialFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs as a full disk needs root";
  // Inputs on the small disk too, so that the failing run writes beside them.
  const fault_case cases[] = {
      {"frames that do not fit",
       {"disk/path", "disk/scene.pov"},
       "disk",
       true,
       "",
       "",
       kept::frames_before_failure},
      {"a test scene that does not fit",
       {"disk/path", "disk/scene.pov", "-t", "-f3000"},
       "disk",
       true,
       "",
       "disk/scene_3D.POV",
       kept::nothing},
      {"a batch file that does not fit",
       {"path", "scene.pov", "-f2000", "-bdisk/OUT.BAT", "-ddisk/3dsample.bat"},
       "disk",
       true,
       "",
       "disk/OUT.BAT",
       kept::all_frames},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    small_disk disk(dir / "disk");
    if (!disk.mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
    std::map<std::string, std::string> inputs = inputs_in("");
    inputs.merge(inputs_in("disk"));
    write_all(dir.path, inputs);
    check_failed_run(c, dir.path, inputs);
  }
}

TEST(Faults, AnInputThatIsADirectoryEndsTheRunBeforeItsOutputs) {
  struct row {
    const char* what;
    std::vector<std::string> args;
    std::string directory;  // stands where the input is looked for
    std::string message;
  };
  const row rows[] = {
      {"point file",
       {"pdir", "scene.pov"},
       "pdir.3D",
       "\nERROR: Cannot open point file: pdir.3D.\n"},
      {"template", {"path", "tdir"}, "tdir.POV", "\nERROR: Cannot open script file: tdir.POV\n"},
      {"template of a test scene",
       {"path", "tdir", "-t"},
       "tdir.POV",
       "\nERROR: Cannot open script file: tdir.POV\n"},
      {"example batch file",
       {"path", "scene.pov", "-f9", "-b", "-dexdir"},
       "exdir.BAT",
       "\nERROR: Cannot open example file: exdir.BAT\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    std::map<std::string, std::string> inputs = inputs_in("");
    write_all(dir.path, inputs);
    fs::create_directory(dir / r.directory);
    run_result run = run_travoy(dir.path, r.args);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_TRUE(run.out.ends_with(r.message)) << run.out;
    tree after = snapshot(dir.path);
    EXPECT_EQ(after.files, inputs);
    EXPECT_EQ(after.directories, std::set<std::string>{r.directory});
  }
}

TEST(Faults, AnUnreadableInputEndsTheRunBeforeItsOutputs) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permission bits";
  struct row {
    std::string input;
    std::vector<std::string> args;
    std::string message;
  };
  const row rows[] = {
      {"path.3D", {"path", "scene.pov"}, "\nERROR: Cannot open point file: path.3D.\n"},
      {"scene.pov", {"path", "scene.pov"}, "\nERROR: Cannot open script file: scene.pov\n"},
      {"3dsample.bat",
       {"path", "scene.pov", "-f9", "-b"},
       "\nERROR: Cannot open example file: 3dsample.bat\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    scratch_dir dir;
    std::map<std::string, std::string> inputs = inputs_in("");
    write_all(dir.path, inputs);
    fs::permissions(dir / r.input, fs::perms::none);
    run_result run = run_travoy(dir.path, r.args);
    fs::permissions(dir / r.input, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_TRUE(run.out.ends_with(r.message)) << run.out;
    EXPECT_EQ(snapshot(dir.path).files, inputs);
  }
}

TEST(Faults, ATemplateRemovedWhileFramesAreWrittenLeavesEveryFrameComplete) {
  const std::vector<std::string> args{"path", "scene.pov", "-f32767"};
  const std::map<std::string, std::string> full = outputs_with_room(args, "");
  ASSERT_EQ(full.size(), 32767u);

  scratch_dir dir;
  write_all(dir.path, inputs_in(""));
  // Removes the template as soon as the first frame appears, and notes
  // whether the last frame was still to come then.
  std::atomic<bool> removed_during_run{false};
  std::thread remover([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(dir / "sce00001.POV") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bool last_missing = !fs::exists(dir / "sce32767.POV");
    removed_during_run = fs::remove(dir / "scene.pov") && last_missing;
  });
  run_result run = run_travoy(dir.path, args);
  remover.join();
  ASSERT_TRUE(removed_during_run) << "the template was not removed while frames were written";

  EXPECT_EQ(run.exit_status, 0) << run.out.substr(run.out.size() -
                                                  std::min<size_t>(200, run.out.size()));
  std::map<std::string, std::string> expected = full;
  expected["path.3D"] = path_points;
  expected["3dsample.bat"] = example_batch;
  EXPECT_TRUE(snapshot(dir.path).files == expected)
      << "frames differ from a run that kept its template";
}

// The file layer's other ways of writing a file whole, each run by the faults
// that lead to it: a close() that reports a write failed late (EIO, as NFS
// does), a file system without unnamed temporary files, a link by descriptor
// refused (as it is without CAP_DAC_READ_SEARCH) and a missing /proc. Two
// frames are written, new or over those of an earlier run.
TEST(Faults, EveryWayOfWritingAFileWholeEndsCompleteOrLeavesNoTrace) {
  struct row {
    const char* what;
    std::string faults;  // CALL=ERROR pairs for the preloaded shim
    std::string reason;  // why the first frame fails, on standard error; "" when all is written
  };
  const row rows[] = {
      {"close fails after the unnamed temporary is linked", "close=EIO", "Input/output error"},
      {"no unnamed temporaries: a named one", "tmpfile=EOPNOTSUPP", ""},
      {"a kernel that opens the directory instead", "tmpfile=EISDIR", ""},
      {"a kernel that does not know O_TMPFILE", "tmpfile=EINVAL", ""},
      {"unnamed temporaries refused for another reason", "tmpfile=EACCES", "Permission denied"},
      {"close fails on the named temporary", "tmpfile=EOPNOTSUPP,close=EIO", "Input/output error"},
      {"link by descriptor refused: through /proc", "link_empty_path=ENOENT", ""},
      {"link by descriptor not permitted: through /proc", "link_empty_path=EPERM", ""},
      {"through /proc where no named file can be made", "link_empty_path=ENOENT,create=EACCES", ""},
      {"no unnamed temporaries and no named file", "tmpfile=EOPNOTSUPP,create=EACCES",
       "Permission denied"},
      {"close fails after the link through /proc", "link_empty_path=ENOENT,close=EIO",
       "Input/output error"},
      {"no /proc: a named temporary", "link_empty_path=ENOENT,link_proc=ENOENT", ""},
      {"close fails on the named temporary without /proc",
       "link_empty_path=ENOENT,link_proc=ENOENT,close=EIO", "Input/output error"},
  };
  const std::vector<std::string> args{"path", "scene.pov", "-f2"};
  const std::map<std::string, std::string> full = outputs_with_room(args, "");
  ASSERT_EQ(full.size(), 2u);
  const std::map<std::string, std::string> earlier = {{"scene1.POV", "an earlier run's frame 1\n"},
                                                      {"scene2.POV", "an earlier run's frame 2\n"}};
  for (const row& r : rows) {
    for (bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (replacing ? ", over earlier frames" : ", new frames"));
      scratch_dir dir;
      std::map<std::string, std::string> inputs = inputs_in("");
      std::map<std::string, std::string> before = inputs;
      if (replacing) before.insert(earlier.begin(), earlier.end());
      write_all(dir.path, before);

      launch_options faulty;
      faulty.environment = file_faults_environment(r.faults);
      run_result run = run_travoy(dir.path, args, faulty);

      std::map<std::string, std::string> expected = before;
      if (r.reason.empty()) {
        EXPECT_EQ(run.exit_status, 0) << run.out;
        EXPECT_EQ(run.err, "");
        for (const auto& [name, content] : full) expected[name] = content;
      } else {
        EXPECT_EQ(run.exit_status, 255);
        EXPECT_TRUE(run.out.ends_with("\nERROR: Cannot write file: scene1.POV\n")) << run.out;
        EXPECT_EQ(run.err, "travoy: scene1.POV: " + r.reason + "\n");
      }
      // Every file complete, an earlier one kept whole when the new one
      // failed, and no temporary file, hidden or not.
      EXPECT_EQ(snapshot(dir.path).files, expected);
    }
  }
}
