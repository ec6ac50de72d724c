#include "common/failure.h"
#include "common/file_io.h"
#include "driver/driver.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// True when standard output is open. A closed standard input or error gets
// /dev/null, so that no file the run opens takes its number.
bool standard_output_open() {
  if (is_closed(STDOUT_FILENO)) return false;
  for (int fd : {STDIN_FILENO, STDERR_FILENO}) {
    if (is_closed(fd)) ::open("/dev/null", O_RDWR);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  remove_temporaries_on_signals();
  if (!standard_output_open()) {
    std::cerr << fixed_message(message_kind::standard_output_failed);
    return 255;
  }
  console out{std::cout, &std::cerr};
  return run(argc, argv, out);
}
