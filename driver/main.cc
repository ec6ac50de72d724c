#include <unistd.h>

#include <iostream>

#include "driver/driver.h"

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  console out{std::cout, ::isatty(STDOUT_FILENO) != 0};
  int exit_status = run(argc, argv, out);
  std::cout.flush();
  return exit_status;
}
