// Peak resident memory of whole travoy runs against the number of frames.
// Travoy holds the template once and the path positions once, so its peak
// should hardly grow from a thousand frames to the most the command line
// allows; the last row adds the most control points as well.
//
// A run's peak is travoy's VmHWM, read from /proc while the process stops
// on its way out under ptrace (the child's ru_maxrss would also count the
// pages of this program that the child held before it started travoy).
//
// usage: memory_bench PATH_TO_TRAVOY

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct run_case {
  int control_points;
  int frames;  // 0: no switches and no names, so travoy prints its help screen and stops
};

struct measurement {
  int exit_status = -1;
  long peak_kib = 0;  // VmHWM of the run, in KiB
  double seconds = 0.0;
};

// A scene template of about 4 KB: the camera block and a few hundred bytes
// of objects, repeated.
std::string scene_template() {
  std::string text =
      "#include \"colors.inc\"\ncamera {\n  location <0, 2, -10>\n  look_at <0, 1, 0>\n}\n";
  for (int i = 0; text.size() < 4000; ++i) {
    text += "sphere { <" + std::to_string(i % 17) + ", 1, " + std::to_string(i % 5) +
            ">, 0.5 pigment { color rgb <0.2, 0.6, 0.3> } finish { phong 0.8 } }\n";
  }
  return text;
}

std::string point_file(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::to_string(i % 23) + " " + std::to_string((i * 7) % 11) + " " +
            std::to_string(i / 3) + "\n";
  }
  return text;
}

void write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// The peak resident set size of a live process, in KiB.
long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return 0;
}

// waitpid for `pid`, tried again when a signal interrupts it.
bool wait_for(pid_t pid, int& status) {
  pid_t got;
  do {
    got = ::waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  return got == pid;
}

// Runs the traced child to its end, reading its peak when it stops at exit.
measurement follow_to_exit(pid_t pid) {
  measurement m;
  int status = 0;
  if (!wait_for(pid, status)) return m;
  if (WIFSTOPPED(status)) {  // stopped after exec
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (wait_for(pid, status) && WIFSTOPPED(status)) {
      int signal = WSTOPSIG(status);
      if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        m.peak_kib = peak_resident_kib(pid);
        signal = 0;
      }
      ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
  }
  m.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m;
}

// Runs travoy in `dir` with its output discarded and measures it.
measurement run_travoy(const std::string& travoy, const fs::path& dir,
                       const std::vector<std::string>& args) {
  std::vector<std::string> argv_text{travoy};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Close-on-exec: travoy gets /dev/null as its standard input and output
    // (dup2 clears the flag on those) and no other descriptor of ours.
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return {};
  measurement m = follow_to_exit(pid);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return m;
}

measurement measure(const std::string& travoy, const run_case& c) {
  std::string pattern = (fs::temp_directory_path() / "travoy-memory-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  fs::path dir = pattern;
  write_text(dir / "path.3d", point_file(c.control_points));
  write_text(dir / "scene.pov", scene_template());
  std::vector<std::string> args;
  if (c.frames > 0) args = {"path.3d", "scene.pov", "-f" + std::to_string(c.frames)};
  measurement m = run_travoy(travoy, dir, args);
  fs::remove_all(dir);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH_TO_TRAVOY\n", argv[0]);
    return 2;
  }
  const run_case cases[] = {{0, 0},      {15, 1000},  {15, 4000},
                            {15, 16000}, {15, 32767}, {32767, 32767}};
  std::printf("%15s %8s %15s %10s\n", "control points", "frames", "peak RSS (KiB)", "time (s)");
  int failures = 0;
  for (const run_case& c : cases) {
    measurement m = measure(fs::absolute(argv[1]).string(), c);
    int expected_status = c.frames > 0 ? 0 : 255;
    if (m.exit_status != expected_status) {
      std::printf("%15d %8d   run failed with status %d\n", c.control_points, c.frames,
                  m.exit_status);
      ++failures;
      continue;
    }
    std::printf("%15d %8d %15ld %10.2f\n", c.control_points, c.frames, m.peak_kib, m.seconds);
  }
  std::printf("(the first row is the help screen alone)\n");
  return failures == 0 ? 0 : 1;
}
