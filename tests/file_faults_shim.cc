// Faults of the file system for end-to-end tests, preloaded into a run
// (LD_PRELOAD) in front of the C library: the calls of the file layer that a
// root process on a local disk never sees fail. TRAVOY_FILE_FAULTS lists the
// faults as CALL=ERROR pairs separated by commas ("close=EIO,tmpfile=EOPNOTSUPP"):
//
//   close            close() of a file open for writing (not a standard
//                    descriptor) closes it and then reports the error, as
//                    NFS reports a write that failed late
//   tmpfile          open() with O_TMPFILE: a file system without unnamed
//                    temporary files
//   create           open() with O_CREAT: no new named file can be made
//   link_empty_path  linkat() with AT_EMPTY_PATH: the link by descriptor,
//                    refused without CAP_DAC_READ_SEARCH
//   link_proc        linkat() of a name under /proc/: no /proc mounted
//
// Every other call goes to the C library unchanged. An unknown call or error
// name ends the run at once, so a misspelt fault never passes for no fault.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct error_name {
  std::string_view name;
  int number;
};

constexpr error_name error_names[] = {
    {"EIO", EIO},       {"EOPNOTSUPP", EOPNOTSUPP}, {"EISDIR", EISDIR}, {"EINVAL", EINVAL},
    {"ENOENT", ENOENT}, {"EPERM", EPERM},           {"EACCES", EACCES},
};

constexpr std::string_view calls[] = {"close", "tmpfile", "create", "link_empty_path", "link_proc"};

[[noreturn]] void refuse(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "file_faults_shim: unknown %.*s in TRAVOY_FILE_FAULTS: %.*s\n",
               static_cast<int>(what.size()), what.data(), static_cast<int>(text.size()),
               text.data());
  std::_Exit(99);
}

int error_number(std::string_view name) {
  for (const error_name& e : error_names) {
    if (e.name == name) return e.number;
  }
  refuse("error", name);
}

// The error that `call` is to fail with, or 0 when it is not to fail.
int fault_of(std::string_view call) {
  const char* faults = std::getenv("TRAVOY_FILE_FAULTS");
  if (faults == nullptr) return 0;
  std::string_view rest = faults;
  int found = 0;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) refuse("fault", pair);
    std::string_view name = pair.substr(0, equals);
    bool known = false;
    for (std::string_view c : calls) known = known || c == name;
    if (!known) refuse("call", name);
    int error = error_number(pair.substr(equals + 1));
    if (name == call) found = error;
  }
  return found;
}

template <typename F>
F next_function(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool open_for_writing(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  struct stat st {};
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &st) == 0 &&
         S_ISREG(st.st_mode);
}

bool is_unnamed_temporary(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

bool takes_mode(int flags) { return (flags & O_CREAT) != 0 || is_unnamed_temporary(flags); }

using open_function = int (*)(const char*, int, ...);

int open_through(const char* path, int flags, mode_t mode) {
  int error = 0;
  if (is_unnamed_temporary(flags)) error = fault_of("tmpfile");
  if ((flags & O_CREAT) != 0) error = fault_of("create");
  if (error != 0) {
    errno = error;
    return -1;
  }
  return next_function<open_function>("open")(path, flags, mode);
}

}  // namespace

extern "C" {

int close(int fd) {
  using close_function = int (*)(int);
  int error = fd > STDERR_FILENO && open_for_writing(fd) ? fault_of("close") : 0;
  int result = next_function<close_function>("close")(fd);
  if (error == 0) return result;
  errno = error;
  return -1;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (takes_mode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  return open_through(path, flags, mode);
}

// The same call under its large-file name (one call on a 64-bit system).
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int linkat(int old_dir, const char* old_path, int new_dir, const char* new_path, int flags) {
  using linkat_function = int (*)(int, const char*, int, const char*, int);
  int error = 0;
  if ((flags & AT_EMPTY_PATH) != 0) error = fault_of("link_empty_path");
  if (std::strncmp(old_path, "/proc/", 6) == 0) error = fault_of("link_proc");
  if (error != 0) {
    errno = error;
    return -1;
  }
  return next_function<linkat_function>("linkat")(old_dir, old_path, new_dir, new_path, flags);
}

}  // extern "C"
