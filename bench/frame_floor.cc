// The floor for writing frame scripts: creates the same files that a travoy
// run wrote, with the same bytes, each by one write to a temporary name and
// one rename, and prints how long that took in seconds.
//
// Usage: frame_floor SOURCE_DIR TARGET_DIR
// Every regular file of SOURCE_DIR is read into memory first (not timed);
// then each is written into TARGET_DIR (which must exist) under its own name.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct file_copy {
  std::string name;
  std::string bytes;
};

std::vector<file_copy> read_all(const fs::path& dir) {
  std::vector<file_copy> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back(
        {entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {})});
  }
  return files;
}

// One file: open a new temporary name, one write, close, rename into place.
bool write_one(const std::string& dir, const file_copy& file) {
  std::string temporary = dir + "/.floor-" + file.name;
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok =
      ::write(fd, file.bytes.data(), file.bytes.size()) == static_cast<ssize_t>(file.bytes.size());
  ok = ::close(fd) == 0 && ok;
  std::string target = dir + "/" + file.name;
  return ok && ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frame_floor SOURCE_DIR TARGET_DIR\n");
    return 2;
  }
  std::vector<file_copy> files = read_all(argv[1]);
  std::string target = argv[2];

  auto start = std::chrono::steady_clock::now();
  for (const file_copy& file : files) {
    if (!write_one(target, file)) {
      std::fprintf(stderr, "frame_floor: cannot write %s/%s\n", target.c_str(), file.name.c_str());
      return 1;
    }
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", elapsed.count());
  return 0;
}
