#include "tests/test_support.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  std::string pattern = (fs::temp_directory_path() / "travoy-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(path, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path, ignored);
}

std::optional<int> wait_for_child(pid_t pid) {
  // waitpid takes 0 and negative numbers for whole groups of children.
  if (pid <= 0) {
    errno = ECHILD;
    return std::nullopt;
  }
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) != pid) {
    if (errno != EINTR) return std::nullopt;
  }
  return wait_status;
}
