/*
 * Launches a program in a child process with controlled descriptors, directory, environment and
 * limits, and turns its ending and output into values a test can compare. Starting a run creates
 * two temporary capture files, forks, and has the child point its standard streams at them before
 * exec. The started_run carries the pid and the file names to the wait, which reaps the child,
 * reads both files and deletes them. Every started run therefore needs one wait, or its files and
 * its zombie stay behind. The expect_ helpers build on this: they fill a scratch directory, run
 * travoy there and compare status, message and files.
 */
#include "tests/e2e_support.h"

#include "common/unique_fd.h"
#include "driver/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string_view>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A failed mount does not throw: the directory stays an ordinary one and `mounted` stays false, so
// a test has to look at `mounted` before it relies on the 64 KB limit.
small_disk::small_disk(const fs::path& at) : path(at) {
  fs::create_directory(path);
  mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// A plain umount fails while something still holds a file open on the disk. The lazy detach then
// takes it out of the tree at once and leaves the rest to the kernel. The directory itself
// remains.
small_disk::~small_disk() {
  if (mounted && ::umount(path.c_str()) != 0) ::umount2(path.c_str(), MNT_DETACH);
}

std::string travoy_binary() { return TRAVOY_BINARY; }

std::vector<std::string> file_faults_environment(const std::string& faults) {
  // A sanitized run checks that its runtime comes first among the libraries,
  // which a preloaded one does not let it.
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  // The entry returned here replaces the inherited ASAN_OPTIONS, so the inherited options have to
  // be carried over into it. With "detect_leaks=0" set, the result is
  // "detect_leaks=0:verify_asan_link_order=0".
  std::string options = asan_options != nullptr && *asan_options != '\0'
                            ? std::string(asan_options) + ":"
                            : std::string();
  return {"LD_PRELOAD=" TRAVOY_FILE_FAULTS_SHIM, "TRAVOY_FILE_FAULTS=" + faults,
          "ASAN_OPTIONS=" + options + "verify_asan_link_order=0"};
}

namespace {

std::string slurp_and_remove(const std::string& name) {
  std::string content = read_file_if_any(name).value_or("");
  ::unlink(name.c_str());
  return content;
}

// mkostemp creates the file and writes the chosen name over the X's in place. The descriptor
// closes on return but the file stays, because the child opens it again by name and the caller
// removes it later.
std::string capture_file() {
  std::string name = (fs::temp_directory_path() / "travoy-capture-XXXXXX").string();
  unique_fd file{::mkostemp(name.data(), O_CLOEXEC)};
  if (!file) throw std::runtime_error("mkstemp failed");
  return name;
}

// In the child between fork and exec: makes `fd` the descriptor `target`,
// kept open across exec. The copy dup2 makes has no close-on-exec flag, but
// dup2 does nothing when the two are one already, so the flag is cleared here.
bool place_descriptor(int fd, int target) {
  // The two are equal when the test process itself runs with a standard descriptor closed, since
  // open() hands out the lowest free number.
  if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
  return ::dup2(fd, target) == target;
}

// In the child: standard input from /dev/null, output and error to the named
// files, and nothing else open, whatever the test process holds. Opened in
// order and placed in order, none of the three can stand on a standard
// descriptor that an earlier one is placed on.
bool set_up_descriptors(const std::string& out_name, const std::string& err_name,
                        const launch_options& options) {
  int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // There is no O_CREAT, so the file must exist already: capture files do, and a file named in the
  // launch options has to. Otherwise the child ends with status 126.
  int out = ::open(out_name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  int err = ::open(err_name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (in < 0 || out < 0 || err < 0) return false;
  if (!place_descriptor(in, 0) || !place_descriptor(out, 1) || !place_descriptor(err, 2)) {
    return false;
  }
  // Closed only after all three are placed, so that no earlier open can land on 1.
  if (options.close_standard_output) ::close(1);
  return ::close_range(3, ~0U, 0) == 0;
}

// The test's environment with `extra` (NAME=VALUE) set on top: an entry of
// the same name is replaced.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    // The name keeps its '=', so that an extra "PATH=/x" replaces "PATH=/bin" but leaves
    // "PATHS=/y" alone.
    std::string_view name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& e : extra) replaced = replaced || e.starts_with(name);
    if (!replaced) entries.emplace_back(text);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

}  // namespace

started_run start_program(const fs::path& dir, const std::string& program,
                          const std::vector<std::string>& args, const launch_options& options) {
  started_run run{-1, capture_file(), capture_file()};
  // run.out_name still names the capture file when another file takes the output; the capture then
  // stays empty, and so does the result's `out`.
  std::string out_name = options.standard_output.empty() ? run.out_name : options.standard_output;
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // These pointers lead into argv_text's strings, which must not be changed or moved from here on.
  // Building both arrays before the fork spares the child from allocating memory.
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment_text = environment_with(options.environment);
  std::vector<char*> envp;
  for (std::string& e : environment_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    // The output files are opened before chdir, so a relative name is resolved against the test's
    // directory and not against `dir`. _exit keeps the child from running the test process's exit
    // handlers or flushing its copied stdio buffers.
    if (!set_up_descriptors(out_name, run.err_name, options) || ::chdir(dir.c_str()) != 0) {
      ::_exit(126);
    }
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Resource limits survive exec, so the program starts under this one.
    if (options.address_space_limit > 0) {
      rlimit space{options.address_space_limit, options.address_space_limit};
      ::setrlimit(RLIMIT_AS, &space);
    }
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  run.pid = pid;
  return run;
}

started_run start_travoy(const fs::path& dir, const std::vector<std::string>& args,
                         const launch_options& options) {
  return start_program(dir, travoy_binary(), args, options);
}

// Leaves the file in place, so it can be called repeatedly during a run. After wait_for the file
// is gone and the result is "".
std::string output_so_far(const started_run& run) {
  return read_file_if_any(run.out_name).value_or("");
}

run_result wait_for(started_run& run) {
  std::optional<int> waited = wait_for_child(run.pid);
  // Saved at once, because the unlink calls below may overwrite errno before the message is built.
  int error = errno;
  run.pid = -1;
  if (!waited) {
    ::unlink(run.out_name.c_str());
    ::unlink(run.err_name.c_str());
    throw std::runtime_error(std::string("cannot wait for the run: ") + std::strerror(error));
  }
  const int wait_status = *waited;
  run_result result;
  // A run killed by SIGKILL (9) gives exit_status 137 and signal 9, while one that exits with 137
  // by itself gives signal 0.
  result.exit_status =
      WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  result.out = slurp_and_remove(run.out_name);
  result.err = slurp_and_remove(run.err_name);
  return result;
}

run_result run_program(const fs::path& dir, const std::string& program,
                       const std::vector<std::string>& args, const launch_options& options) {
  started_run run = start_program(dir, program, args, options);
  return wait_for(run);
}

run_result run_travoy(const fs::path& dir, const std::vector<std::string>& args,
                      const launch_options& options) {
  return run_program(dir, travoy_binary(), args, options);
}

void write_inputs(const fs::path& dir, const std::string& points, const std::string& scene,
                  const std::string& example) {
  write_file(dir / "path.3D", points);
  write_file(dir / "scene.pov", scene);
  if (!example.empty()) write_file(dir / "3dsample.bat", example);
}

std::string numbered_name(const std::string& base, int width, int i) {
  std::string digits = std::to_string(i);
  // Compared before subtracting, as the unsigned difference would wrap for a number wider than
  // `width`: width 1 and 12 give no padding, hence "scene12".
  const std::size_t padding = digits.size() < static_cast<std::size_t>(width)
                                  ? static_cast<std::size_t>(width) - digits.size()
                                  : 0;
  return base + std::string(padding, '0') + digits;
}

point script_vector(const std::string& script, const std::string& keyword) {
  point p;
  const std::size_t at = script.find(keyword + " <");
  EXPECT_NE(at, std::string::npos) << keyword;
  // EXPECT_NE records the failure but does not stop the function, so it returns here before npos
  // is used as an offset.
  if (at == std::string::npos) return p;
  // The offset skips the keyword and one space, so scanning starts at '<': for "location" that is
  // 8 + 1 characters past the match.
  EXPECT_EQ(
      std::sscanf(script.c_str() + at + keyword.size() + 1, "<%lf, %lf, %lf>", &p.x, &p.y, &p.z), 3)
      << keyword;
  return p;
}

// The result keeps the leading newline and runs to the end of the output, so a help screen printed
// after the error is part of it. Expected messages have to begin with "\nERROR".
std::string error_part(const std::string& out) {
  std::size_t at = out.find("\nERROR");
  return at == std::string::npos ? "" : out.substr(at);
}

std::string help_screen() { return help_text(); }

std::string title_banner() { return banner_text(); }

// The second line is spelled out here, so it has to follow any change in travoy's wording.
std::string banner_with_default_frames() {
  return banner_text() + "No frame number specified, defaulting to 100.\n";
}

void expect_refusal(const refused_run& c) {
  SCOPED_TRACE(c.what);
  scratch_dir dir;
  write_inputs(dir.path, c.points, camera_template);
  // The expected directory listing, in sorted order, which is why aim.3d goes in front. It is
  // separate from the arguments: a row with a target must name aim.3d in its own `args`.
  std::vector<std::string> inputs{"path.3D", "scene.pov"};
  if (!c.target.empty()) {
    write_file(dir / "aim.3d", c.target);
    inputs.insert(inputs.begin(), "aim.3d");
  }
  std::vector<std::string> args{"path.3D", "scene.pov"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("-b");
  run_result run = run_travoy(dir.path, args);
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(run.out.ends_with(c.message)) << run.out;
  EXPECT_EQ(list_dir(dir.path), inputs);
}

// The arguments leave out the frame count, so the caller has to pass -f9 itself. Nine frames need
// one digit, giving scene1.POV to scene9.POV.
std::vector<mode_run> nine_frame_output_modes() {
  std::vector<std::string> frames;
  for (int i = 1; i <= 9; ++i) frames.push_back(numbered_name("scene", 1, i) + ".POV");
  return {
      {"frame scripts", {}, frames},
      {"animation", {"--animation=fly"}, {"fly.ini", "fly.pov", "fly_1.inc"}},
      {"test scene", {"-t"}, {"scene_3D.POV"}},
      {"preview without a terminal", {"-xz"}, {}},
  };
}

void expect_nothing_written(const clashing_run& c, const std::string& points) {
  SCOPED_TRACE(c.name);
  scratch_dir dir;
  write_inputs(dir.path, points, camera_template);
  // Made before the inputs are written, so that an input may lie inside it.
  if (!c.directory.empty()) std::filesystem::create_directory(dir / c.directory);
  for (const auto& [name, content] : c.inputs) write_file(dir / name, content);
  // Taken after the last input and compared by name and content, so an overwritten input fails the
  // test as well as a new file.
  const std::map<std::string, std::string> before = files_in(dir.path);
  run_result run = run_travoy(dir.path, c.args);
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(error_part(run.out), c.message);
  EXPECT_EQ(files_in(dir.path), before);
}
