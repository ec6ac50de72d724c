// The way the end-to-end tests start and wait for a program: the child gets
// its three standard descriptors and nothing else of the test's, and a wait
// survives a signal but never waits forever for a child that is gone.

#include "common/unique_fd.h"
#include "tests/e2e_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

TEST(Support, AChildHasItsStandardDescriptorsAndNoneOfTheTests) {
  scratch_dir dir;
  // Opened as carelessly as a test might; the child must not see it.
  const unique_fd held{::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY)};
  ASSERT_TRUE(held);

  run_result standard = run_program(dir.path, "readlink", {fd_link(0), fd_link(1), fd_link(2)});
  EXPECT_EQ(standard.exit_status, 0) << standard.err;
  EXPECT_TRUE(standard.out.starts_with("/dev/null\n")) << standard.out;

  std::vector<std::string> others;
  for (int fd = 3; fd <= held.get() + 8; ++fd) others.push_back(fd_link(fd));
  run_result rest = run_program(dir.path, "readlink", others);
  EXPECT_EQ(rest.out, "") << "descriptors open in the child";
  EXPECT_EQ(rest.exit_status, 1);
}

TEST(Support, AWaitGoesOnAfterASignalAndFailsForAChildAlreadyWaitedFor) {
  scratch_dir dir;
  // An alarm without SA_RESTART interrupts the wait while `sleep` runs.
  struct sigaction ignore_alarm {};
  ignore_alarm.sa_handler = [](int) {};
  sigemptyset(&ignore_alarm.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGALRM, &ignore_alarm, &saved), 0);
  itimerval alarm_soon{{0, 0}, {0, 100'000}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &alarm_soon, nullptr), 0);
  run_result slept = run_program(dir.path, "sleep", {"0.5"});
  ::sigaction(SIGALRM, &saved, nullptr);
  EXPECT_EQ(slept.exit_status, 0) << slept.err;

  started_run run = start_program(dir.path, "true", {});
  ASSERT_TRUE(wait_for_child(run.pid).has_value());  // reaped behind the run's back
  EXPECT_THROW(wait_for(run), std::runtime_error);
  EXPECT_THROW(wait_for(run), std::runtime_error) << "a second wait fails too";
}

}  // namespace
