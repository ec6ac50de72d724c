// A run ended by a signal, end to end: a long run of frame scripts is sent
// SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE while it writes. It dies by that
// signal, the frames it finished stay complete, and nothing else is left: no
// partial frame, no hidden temporary file.

#include "tests/e2e_support.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string path_points = "0 2 -10\n-4 3 -4\n0 4 2\n4 3 -4\n0 2 -10.5\n";
const std::string other_points = "0 0 0\n1 1 1\n2 0 2\n3 1 3\n";

const std::string scene_template =
    "// a scene to fly through\n#include \"colors.inc\"\n\n"
    "camera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n  angle 60\n}\n\n"
    "light_source { <20, 30, -20> color White }\n"
    "plane { y, 0 pigment { checker color rgb <0.9, 0.9, 0.85> color rgb <0.3, 0.35, 0.4> } }\n"
    "sphere { <0, 1, 0>, 1 pigment { color Red } finish { phong 0.8 } }\n";

constexpr int frames = 32767;
const std::vector<std::string> args{"path", "scene.pov", "-f32767"};

std::string frame_file(int i) { return numbered_name("sce", 5, i) + ".POV"; }

// The frame scripts of a whole run on `points`, by name.
std::map<std::string, std::string> frames_of(const std::string& points) {
  scratch_dir dir;
  write_inputs(dir.path, points, scene_template);
  run_result run = run_travoy(dir.path, args);
  EXPECT_EQ(run.exit_status, 0);
  std::map<std::string, std::string> written = files_in(dir.path);
  std::erase_if(written, [](const auto& file) { return !file.first.ends_with(".POV"); });
  EXPECT_EQ(written.size(), static_cast<std::size_t>(frames));
  return written;
}

// Waits until frame 100 of the run holds what the run writes there.
bool wait_for_frame_100(const fs::path& dir, const std::string& content) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const fs::path frame = dir / frame_file(100);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code missing;
    if (fs::file_size(frame, missing) == content.size() && read_file(frame) == content) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

}  // namespace

TEST(Signals, ASignalEndsTheRunByItselfLeavingFinishedFramesAndNoTemporaryFile) {
  struct row {
    int signal;
    const char* name;
    bool replaces_old_frames;  // the frames of an earlier run are in place
  };
  const row rows[] = {
      {SIGINT, "SIGINT", false},  {SIGTERM, "SIGTERM", true},  {SIGHUP, "SIGHUP", false},
      {SIGQUIT, "SIGQUIT", true}, {SIGPIPE, "SIGPIPE", false},
  };
  const std::map<std::string, std::string> fresh = frames_of(path_points);
  const std::map<std::string, std::string> old = frames_of(other_points);
  ASSERT_NE(fresh.at(frame_file(100)), old.at(frame_file(100)));

  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    write_inputs(dir.path, path_points, scene_template);
    if (r.replaces_old_frames) {
      for (const auto& [name, content] : old) write_file(dir / name, content);
    }
    started_run run = start_travoy(dir.path, args);
    bool writing = wait_for_frame_100(dir.path, fresh.at(frame_file(100)));
    ::kill(run.pid, r.signal);
    run_result result = wait_for(run);
    ASSERT_TRUE(writing) << "frame 100 never appeared";
    EXPECT_EQ(result.signal, r.signal);
    EXPECT_EQ(result.exit_status, 128 + r.signal);

    // Frames 1 to `finished` are this run's, the rest the earlier run's or
    // absent; every file is whole, and there is nothing else.
    int finished = 0;
    while (finished < frames && fs::exists(dir / frame_file(finished + 1)) &&
           read_file(dir / frame_file(finished + 1)) == fresh.at(frame_file(finished + 1))) {
      ++finished;
    }
    EXPECT_GE(finished, 100);
    EXPECT_LT(finished, frames) << "the run ended before the signal came";
    std::map<std::string, std::string> expected{{"path.3D", path_points},
                                                {"scene.pov", scene_template}};
    for (int i = 1; i <= frames; ++i) {
      const std::string name = frame_file(i);
      if (i <= finished) {
        expected[name] = fresh.at(name);
      } else if (r.replaces_old_frames) {
        expected[name] = old.at(name);
      }
    }
    std::string unexpected;
    for (const std::string& name : list_dir(dir.path)) {
      auto it = expected.find(name);
      if (it == expected.end() || read_file(dir / name) != it->second) unexpected += " " + name;
      if (it != expected.end()) expected.erase(it);
    }
    EXPECT_EQ(unexpected, "") << "left partial or unknown";
    EXPECT_TRUE(expected.empty()) << expected.size() << " files missing, first "
                                  << expected.begin()->first;
  }
}
