#pragma once

// The one owner of an open file descriptor: it closes the descriptor when it
// goes, and moves but never copies. Nothing here allocates or throws, so it
// also serves code that runs beside signal handlers.

#include <unistd.h>

class unique_fd {
 public:
  unique_fd() noexcept = default;
  // Takes `fd` (-1, or any negative result of open(), owns nothing).
  explicit unique_fd(int fd) noexcept : fd_(fd) {}
  unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~unique_fd() { reset(); }
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;

  // The descriptor, still owned; -1 when there is none.
  int get() const noexcept { return fd_; }

  // True while a descriptor is owned.
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // Gives the descriptor up without closing it; the caller owns it now.
  int release() noexcept {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Closes the descriptor owned (if any) and takes `fd` instead.
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

  // Closes the descriptor now and tells whether close() succeeded, for a
  // write whose last error may only show there (a full disk on NFS). Not
  // retried on EINTR: Linux has released the descriptor either way. True
  // when nothing was owned.
  bool close() noexcept {
    if (fd_ < 0) return true;
    return ::close(release()) == 0;
  }

 private:
  int fd_ = -1;
};
