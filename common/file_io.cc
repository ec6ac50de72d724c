#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Closes a descriptor when it goes out of scope.
struct fd_closer {
  int fd;
  ~fd_closer() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads from `fd` until end of file or until `limit` bytes are in `out`.
bool read_up_to(int fd, std::size_t limit, std::string& out) {
  constexpr std::size_t chunk = 1 << 16;
  while (out.size() < limit) {
    std::size_t old_size = out.size();
    std::size_t want = std::min(chunk, limit - old_size);
    out.resize(old_size + want);
    ssize_t got = ::read(fd, out.data() + old_size, want);
    if (got < 0 && errno == EINTR) {
      out.resize(old_size);
      continue;
    }
    if (got < 0) return false;
    out.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  return true;
}

std::optional<std::string> read_named(const std::string& name, std::size_t limit) {
  fd_closer file{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::nullopt;
  std::string content;
  if (!read_up_to(file.fd, limit, content)) return std::nullopt;
  return content;
}

// The directory part of a name ("." when it has none) and its final component.
std::string directory_of(const std::string& name) {
  std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

std::string final_component(const std::string& name) {
  std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Writes all of `pieces` to `fd` with as few system calls as the kernel allows.
bool write_all(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> vec;
  vec.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    if (!piece.empty()) vec.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  std::size_t first = 0;
  while (first < vec.size()) {
    int count = static_cast<int>(std::min<std::size_t>(vec.size() - first, IOV_MAX));
    ssize_t written = ::writev(fd, vec.data() + first, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    auto left = static_cast<std::size_t>(written);
    while (first < vec.size() && left >= vec[first].iov_len) {
      left -= vec[first].iov_len;
      ++first;
    }
    if (left > 0) {
      vec[first].iov_base = static_cast<char*>(vec[first].iov_base) + left;
      vec[first].iov_len -= left;
    }
  }
  return true;
}

// The permission bits a newly created file gets under the process's umask.
mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Creates a new, empty temporary file in the directory of `name` and stores
// its name in `temporary`. The usual name is derived from the target, so one
// open() does it and the umask applies by itself; when that name is taken (a
// concurrent run, or one that was killed) a unique random name is made instead.
int create_temporary_beside(const std::string& name, std::string& temporary) {
  temporary = directory_of(name) + "/." + final_component(name) + ".travoy-tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0 || errno != EEXIST) return fd;
  temporary = directory_of(name) + "/.travoy-XXXXXX";
  fd = ::mkstemp(temporary.data());
  if (fd >= 0 && ::fchmod(fd, default_file_mode()) != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> read_whole_file(const std::string& name) {
  return read_named(name, static_cast<std::size_t>(-1));
}

std::optional<std::string> read_file_prefix(const std::string& name, std::size_t limit) {
  return read_named(name, limit);
}

bool write_file_atomically(const std::string& name, std::span<const std::string_view> pieces) {
  std::string temporary;
  int fd = create_temporary_beside(name, temporary);
  if (fd < 0) return false;
  bool ok = write_all(fd, pieces);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), name.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool write_file_atomically(const std::string& name, std::string_view content) {
  return write_file_atomically(name, std::span<const std::string_view>(&content, 1));
}

file_location locate_file(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return {name, false, 0, 0};
  return {name, true, st.st_dev, st.st_ino};
}

bool same_file(const file_location& a, const file_location& b) {
  if (a.exists || b.exists) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
  }
  if (final_component(a.name) != final_component(b.name)) return false;
  file_location dir_a = locate_file(directory_of(a.name));
  file_location dir_b = locate_file(directory_of(b.name));
  if (!dir_a.exists || !dir_b.exists) return a.name == b.name;
  return same_file(dir_a, dir_b);
}

std::string without_carriage_returns(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result.push_back(text[i]);
  }
  return result;
}
