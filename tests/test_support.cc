#include "tests/test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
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

void write_file(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::optional<std::string> read_file_if_any(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.good()) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string read_file(const fs::path& file) {
  std::optional<std::string> content = read_file_if_any(file);
  EXPECT_TRUE(content.has_value()) << "cannot read " << file;
  return content.value_or("");
}

std::vector<std::string> list_dir(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : list_dir(dir)) {
    if (fs::is_regular_file(dir / name)) files[name] = read_file(dir / name);
  }
  return files;
}
