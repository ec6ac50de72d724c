// The console end to end: what is printed is seen while the run goes on (the
// banner, and the progress of a long path computation); a standard output
// that cannot be written and memory that runs out end the run with status 255
// and no partial output; an example batch text that runs on is warned about.

#include "tests/e2e_support.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string out_of_memory = "\nERROR: Out of memory.\n\n";
const std::string standard_output_failed = "\nERROR: Cannot write to standard output.\n\n";

// True when the tests run on a sanitized build, whose runtime reserves more
// address space than a run may be given here.
constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace

TEST(Console, TheBannerAndTheProgressOfALongPathComputationAreShownWhileItRuns) {
  struct row {
    const char* what;
    int points;  // on a zigzag
    std::vector<std::string> options;
  };
  const row rows[] = {
      // Degree 8000 on 8001 points: each position takes a sizeable fraction of
      // a second, and 100 of them far longer than this test waits.
      {"by parameter", 8001, {}},
      // 16001 knot spans of degree 8000, each measured in a sizeable fraction
      // of a second.
      {"evenly spaced", 24001, {"--even"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string points;
    for (int i = 0; i < r.points; ++i)
      points += std::to_string(i) + " " + std::to_string(i % 2) + " 0\n";
    scratch_dir dir;
    write_inputs(dir.path, points, camera_template);
    std::vector<std::string> args{"path", "scene.pov", "-p8000", "-t"};
    args.insert(args.end(), r.options.begin(), r.options.end());
    started_run run = start_travoy(dir.path, args);

    const std::string shown_first = banner_with_default_frames() + "Computing frame #";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string seen;
    while (!seen.starts_with(shown_first) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      seen = output_so_far(run);
    }
    // Over a second, the progress line should move about twenty times; five
    // allows for a busy machine.
    int moves = 0;
    for (int sample = 0; sample < 100; ++sample) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::string now = output_so_far(run);
      if (now.size() > seen.size()) ++moves;
      seen = now;
    }
    ::kill(run.pid, SIGTERM);
    run_result result = wait_for(run);
    EXPECT_TRUE(seen.starts_with(shown_first)) << seen;
    EXPECT_GE(moves, 5);
    EXPECT_EQ(result.signal, SIGTERM);
  }
}

TEST(Console, AStandardOutputThatCannotBeWrittenEndsTheRunWithAMessageOnStandardError) {
  struct row {
    const char* what;
    launch_options options;
    bool on_small_disk;  // standard output is a file on a disk that fills during the run
  };
  const row rows[] = {
      {"a full device", {"/dev/full", false, 0, {}}, false},
      {"closed", {"", true, 0, {}}, false},
      {"a disk that fills while frames are written", {}, true},
  };
  const std::vector<std::string> args{"path", "scene.pov", "-f2000"};
  scratch_dir reference;
  write_inputs(reference.path, four_points, camera_template);
  ASSERT_EQ(run_travoy(reference.path, args).exit_status, 0);
  const std::map<std::string, std::string> complete = files_in(reference.path);

  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    fs::create_directory(dir / "run");
    write_inputs(dir / "run", four_points, camera_template);
    launch_options options = r.options;
    std::unique_ptr<small_disk> disk;
    if (r.on_small_disk) {
      if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
      disk = std::make_unique<small_disk>(dir / "disk");
      if (!disk->mounted) GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
      // Room for one page of standard output: the banner, and the start of
      // the progress line, which is longer.
      write_file(dir / "disk" / "filler", std::string(60 << 10, 'f'));
      write_file(dir / "disk" / "out", "");
      options.standard_output = (dir / "disk" / "out").string();
    }
    run_result result = run_travoy(dir / "run", args, options);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.err, standard_output_failed);

    // Frames written before the failure are complete; the run stopped there.
    std::map<std::string, std::string> left = files_in(dir / "run");
    for (const auto& [name, content] : left) {
      ASSERT_TRUE(complete.contains(name)) << name;
      EXPECT_EQ(content, complete.at(name)) << name;
    }
    if (r.on_small_disk) {
      EXPECT_GT(left.size(), 2u);
      EXPECT_LT(left.size(), complete.size());
    } else {
      EXPECT_EQ(left.size(), 2u) << "frames written although the banner could not be";
    }
  }
}

TEST(Console, RunningOutOfMemoryEndsTheRunWithAMessageAndNoOutput) {
  if (sanitized()) GTEST_SKIP() << "the sanitizers' runtime needs more address space";
  struct row {
    const char* what;
    std::string endless;  // the input that is /dev/zero: one line that never ends
    std::vector<std::string> args;
  };
  const row rows[] = {
      {"point file", "path.3D", {"path", "scene.pov", "-f9"}},
      {"template", "scene.pov", {"path", "scene.pov", "-f9", "-b"}},
      {"template of a test scene", "scene.pov", {"path", "scene.pov", "-t"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template, "render ~\n");
    fs::remove(dir / r.endless);
    fs::create_symlink("/dev/zero", dir / r.endless);
    launch_options options;
    options.address_space_limit = std::size_t{512} << 20;
    run_result result = run_travoy(dir.path, r.args, options);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_TRUE(result.out.starts_with(title_banner())) << result.out;
    EXPECT_TRUE(result.out.ends_with(out_of_memory)) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(list_dir(dir.path),
              (std::vector<std::string>{"3dsample.bat", "path.3D", "scene.pov"}));
  }
}

TEST(Console, AnExampleBatchTextThatRunsOnIsWarnedAboutAndStillRunsOn) {
  const std::string warning =
      "\nWARNING: Example file does not end in a line break, so each frame runs on into the "
      "next: 3dsample.bat\n";
  struct row {
    const char* what;
    std::string example;
    std::string frames;
    std::string batch;
    bool warned;
  };
  const row rows[] = {
      {"a name and no line break", "render ~.POV", "-f3",
       "render scene1.POVrender scene2.POVrender scene3.POV", true},
      {"a name and a line break", "render ~.POV\n", "-f2", "render scene1.POV\nrender scene2.POV\n",
       false},
      {"no name", "echo", "-f2", "echoecho", false},
      {"a single frame", "render ~.POV", "-f1", "render scene1.POV", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    scratch_dir dir;
    write_inputs(dir.path, four_points, camera_template, r.example);
    run_result run = run_travoy(dir.path, {"path", "scene.pov", r.frames, "-b"});
    EXPECT_EQ(run.exit_status, 0) << run.out;
    EXPECT_EQ(read_file(dir / "scene.BAT"), r.batch);
    EXPECT_EQ(run.err, r.warned ? warning : "");
  }
}
