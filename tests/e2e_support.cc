#include "tests/e2e_support.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "driver/command_line.h"

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  std::string pattern = (fs::temp_directory_path() / "travoy-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  // Restore permissions a test may have taken away, so everything can go.
  for (auto it = fs::recursive_directory_iterator(path, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path, ignored);
}

small_disk::small_disk(const fs::path& at) : path(at) {
  fs::create_directory(path);
  mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
}

small_disk::~small_disk() {
  if (mounted && ::umount(path.c_str()) != 0) ::umount2(path.c_str(), MNT_DETACH);
}

std::string travoy_binary() { return TRAVOY_BINARY; }

namespace {

std::string slurp_and_remove(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  ::unlink(name.c_str());
  return buffer.str();
}

std::string capture_file() {
  std::string name = (fs::temp_directory_path() / "travoy-capture-XXXXXX").string();
  int fd = ::mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  return name;
}

}  // namespace

started_run start_program(const fs::path& dir, const std::string& program,
                          const std::vector<std::string>& args, const launch_options& options) {
  started_run run{-1, capture_file(), capture_file()};
  std::string out_name = options.standard_output.empty() ? run.out_name : options.standard_output;
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_name.c_str(), O_WRONLY | O_TRUNC);
    int err = ::open(run.err_name.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (options.close_standard_output) ::close(1);
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (options.address_space_limit > 0) {
      rlimit space{options.address_space_limit, options.address_space_limit};
      ::setrlimit(RLIMIT_AS, &space);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  run.pid = pid;
  return run;
}

started_run start_travoy(const fs::path& dir, const std::vector<std::string>& args,
                         const launch_options& options) {
  return start_program(dir, travoy_binary(), args, options);
}

std::string output_so_far(const started_run& run) {
  std::ifstream in(run.out_name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

run_result wait_for(started_run& run) {
  int wait_status = 0;
  while (::waitpid(run.pid, &wait_status, 0) < 0) {
  }
  run_result result;
  result.exit_status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                              : 128 + WTERMSIG(wait_status);
  result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  result.out = slurp_and_remove(run.out_name);
  result.err = slurp_and_remove(run.err_name);
  return result;
}

run_result run_program(const fs::path& dir, const std::string& program,
                       const std::vector<std::string>& args) {
  started_run run = start_program(dir, program, args);
  return wait_for(run);
}

run_result run_travoy(const fs::path& dir, const std::vector<std::string>& args) {
  return run_program(dir, travoy_binary(), args);
}

void write_file(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << file;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<std::string> list_dir(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string help_screen() { return help_text(); }

std::string title_banner() { return banner_text(); }

std::string banner_with_default_frames() {
  return banner_text() + "No frame number specified, defaulting to 100.\n";
}
