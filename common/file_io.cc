#include "common/file_io.h"

#include "common/signals.h"
#include "common/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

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
  unique_fd file{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
  if (!file) return std::nullopt;
  std::string content;
  if (!read_up_to(file.get(), limit, content)) return std::nullopt;
  return content;
}

// The named temporary file being written, for the signal handler to remove.
// It is the program's one file-scope variable: a handler receives nothing but
// the signal number. It is only changed while the run's ending signals are
// blocked, so the handler never sees half a name.
struct pending_temporary {
  char name[PATH_MAX];
  volatile sig_atomic_t armed;
};
pending_temporary pending{};

extern "C" void remove_temporary_and_die(int signal_number) {
  if (pending.armed != 0) ::unlink(pending.name);
  // SA_RESETHAND has made the default action current again: the signal raised
  // here ends the process as soon as the handler returns and unblocks it.
  ::raise(signal_number);
}

// The run's ending signals as a signal set.
sigset_t run_ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : run_ending_signals) sigaddset(&set, s);
  return set;
}

// Holds the run's ending signals back while it lives.
struct run_ending_signals_blocked {
  sigset_t saved{};
  run_ending_signals_blocked() {
    const sigset_t block = run_ending_set();
    ::pthread_sigmask(SIG_BLOCK, &block, &saved);
  }
  ~run_ending_signals_blocked() { ::pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
  run_ending_signals_blocked(const run_ending_signals_blocked&) = delete;
  run_ending_signals_blocked& operator=(const run_ending_signals_blocked&) = delete;
};

// Notes `temporary` for the handler; false when the name does not fit. Called
// with the run's ending signals blocked.
bool arm_pending(const std::string& temporary) {
  if (temporary.size() >= sizeof pending.name) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(pending.name, temporary.c_str(), temporary.size() + 1);
  pending.armed = 1;
  return true;
}

void disarm_pending() { pending.armed = 0; }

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

// The permission bits a newly created file gets under the process's umask.
mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A hidden name in the directory of `name` for the file that replaces it: the
// usual temporary name first, then numbered ones when it is taken. Its length
// does not grow with the target's, so a target whose final name is as long as
// a name may be can be replaced too.
std::string hidden_name(const std::string& name, int attempt) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of
  // + that starts with a literal.
  std::string hidden = directory_of(name);
  hidden += "/.travoy-tmp";
  if (attempt > 0) {
    hidden += '.';
    hidden += std::to_string(::getpid());
    hidden += '.';
    hidden += std::to_string(attempt);
  }
  return hidden;
}

// Creates a new, empty temporary file in the directory of `name` and stores
// its name in `temporary`. The usual name is fixed, so one open() does it and the umask applies by
// itself; when that name is taken (a concurrent run, or one that was killed) a unique random name
// is made instead.
unique_fd create_temporary_beside(const std::string& name, std::string& temporary) {
  temporary = hidden_name(name, 0);
  unique_fd file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
  if (file || errno != EEXIST) return file;
  temporary = directory_of(name) + "/.travoy-XXXXXX";
  file.reset(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file && ::fchmod(file.get(), default_file_mode()) != 0) {
    file.reset();
    ::unlink(temporary.c_str());
  }
  return file;
}

// The errors of open(O_TMPFILE) in a file system without unnamed temporary
// files (EISDIR: a kernel older than O_TMPFILE, which opens the directory).
bool lacks_unnamed_temporaries(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives the unnamed file open as `fd` the name `target`, which must not exist
// yet: by its descriptor where the process may (AT_EMPTY_PATH needs
// CAP_DAC_READ_SEARCH), else through its name in /proc. Returns 0 or the
// error.
int link_unnamed(int fd, const char* target) {
  if (::linkat(fd, "", AT_FDCWD, target, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return errno;
  char by_descriptor[32];
  std::snprintf(by_descriptor, sizeof by_descriptor, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, by_descriptor, AT_FDCWD, target, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

// Puts the unnamed file open as `file` in the place of the existing `name`:
// linked in under a hidden name, closed, then renamed over it. The ending
// signals wait meanwhile, so the hidden name never outlives the process.
bool replace_with_unnamed(unique_fd& file, const std::string& name) {
  constexpr int max_attempts = 100;
  run_ending_signals_blocked quiet;
  std::string temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = hidden_name(name, attempt);
    int error = link_unnamed(file.get(), temporary.c_str());
    if (error == 0) break;
    if (error != EEXIST || attempt == max_attempts) return false;
  }
  if (file.close() && ::rename(temporary.c_str(), name.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

// How far a write of pieces has come: the first piece not yet written whole
// and how much of it is written.
struct write_position {
  std::size_t next = 0;
  std::size_t done = 0;
};

// Fills `vec` (IOV_MAX entries) with what is left of `pieces` from `at`, as
// much as fits, and returns how many entries it filled.
int gather_rest(std::span<const std::string_view> pieces, write_position at, iovec* vec) {
  int count = 0;
  for (std::size_t i = at.next; i < pieces.size() && count < IOV_MAX; ++i) {
    std::string_view rest = pieces[i].substr(i == at.next ? at.done : 0);
    if (!rest.empty()) vec[count++] = {const_cast<char*>(rest.data()), rest.size()};
  }
  return count;
}

// Moves `at` past `written` more bytes of `pieces`.
void advance(std::span<const std::string_view> pieces, std::size_t written, write_position& at) {
  for (std::size_t left = written; left > 0;) {
    std::size_t rest = pieces[at.next].size() - at.done;
    if (left < rest) {
      at.done += left;
      return;
    }
    left -= rest;
    ++at.next;
    at.done = 0;
  }
}

}  // namespace

// The vectors of each gathering write are built on the stack: nothing here
// allocates, so no std::bad_alloc leaves a named temporary behind, and a
// signal handler may write. writev(2) is not async-signal-safe, so what is
// left in one piece goes through write(2).
bool write_all(int fd, std::span<const std::string_view> pieces) {
  write_position at;
  for (;;) {
    iovec vec[IOV_MAX];
    const int count = gather_rest(pieces, at, vec);
    if (count == 0) return true;
    ssize_t written =
        count == 1 ? ::write(fd, vec[0].iov_base, vec[0].iov_len) : ::writev(fd, vec, count);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;  // no progress, and no error of its own
    if (written <= 0) return false;
    advance(pieces, static_cast<std::size_t>(written), at);
  }
}

bool write_all(int fd, std::string_view bytes) {
  return write_all(fd, std::span<const std::string_view>(&bytes, 1));
}

std::size_t input_size_limit() {
  constexpr std::size_t without_figure = std::size_t{1} << 30;
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return without_figure;
  return static_cast<std::size_t>(pages) / 8 * static_cast<std::size_t>(page_size);
}

std::optional<std::string> read_whole_file(const std::string& name, std::size_t limit) {
  // One byte more than the limit tells a file of exactly `limit` bytes from a
  // longer one.
  std::size_t read_limit = limit == static_cast<std::size_t>(-1) ? limit : limit + 1;
  std::optional<std::string> content = read_named(name, read_limit);
  if (content && content->size() > limit) throw std::bad_alloc();
  return content;
}

std::optional<std::string> read_file_prefix(const std::string& name, std::size_t limit) {
  return read_named(name, limit);
}

bool write_file_atomically(const std::string& name, std::span<const std::string_view> pieces) {
  unique_fd file{::open(directory_of(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
  if (!file) {
    return lacks_unnamed_temporaries(errno) && write_file_through_named_temporary(name, pieces);
  }
  if (!write_all(file.get(), pieces)) return false;
  int error = link_unnamed(file.get(), name.c_str());
  if (error == EEXIST) return replace_with_unnamed(file, name);
  // Neither way of linking works (no /proc): write it again, with a name.
  if (error == ENOENT) return write_file_through_named_temporary(name, pieces);
  if (error != 0) return false;
  // The descriptor must stay open until the file is linked, so the last error
  // of the write, which may only show when it closes, removes the file again.
  if (file.close()) return true;
  ::unlink(name.c_str());
  return false;
}

bool write_file_through_named_temporary(const std::string& name,
                                        std::span<const std::string_view> pieces) {
  std::string temporary;
  unique_fd file;
  {
    // The file and the handler's note of it appear together.
    run_ending_signals_blocked quiet;
    file = create_temporary_beside(name, temporary);
    if (!file) return false;
    if (!arm_pending(temporary)) {
      file.reset();
      ::unlink(temporary.c_str());
      return false;
    }
  }
  bool ok = write_all(file.get(), pieces);
  ok = file.close() && ok;
  run_ending_signals_blocked quiet;
  ok = ok && ::rename(temporary.c_str(), name.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  disarm_pending();
  return ok;
}

void remove_temporaries_on_signals() {
  const sigset_t mask = run_ending_set();
  for (int s : run_ending_signals)
    catch_unless_ignored(s, remove_temporary_and_die, SA_RESETHAND, mask);
}

bool write_file_atomically(const std::string& name, std::string_view content) {
  return write_file_atomically(name, std::span<const std::string_view>(&content, 1));
}

file_location locate_file(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return {name, false, 0, 0, false};
  return {name, true, st.st_dev, st.st_ino, S_ISDIR(st.st_mode)};
}

bool writable_name(const file_location& where) {
  const std::string& name = where.name;
  // A name ending in '/' names a directory, which a write cannot create.
  if (where.directory || (!name.empty() && name.back() == '/')) {
    errno = EISDIR;
    return false;
  }
  struct stat st {};
  if (::stat(directory_of(name).c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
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
