/*
 * Checks that unique_fd closes a descriptor exactly when it should, by asking the system whether
 * the number is still open as well as asking the owner what it holds. Moves, reset, release and
 * close are each followed by both kinds of question.
 */
#include "common/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <utility>

namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesWhatItOwnsOnceWhenItGoesIsResetOrIsMovedOver) {
  int first = open_null();
  int second = open_null();
  ASSERT_TRUE(is_open(first) && is_open(second));
  {
    unique_fd a{first};
    unique_fd b{std::move(a)};
    EXPECT_FALSE(a);
    EXPECT_EQ(a.get(), -1);
    EXPECT_EQ(b.get(), first);
    unique_fd c{second};
    c = std::move(b);  // closes `second`, takes `first`
    EXPECT_FALSE(is_open(second));
    EXPECT_TRUE(is_open(first));
    EXPECT_EQ(c.get(), first);
  }
  // Must come before the next open, which may reuse the freed number and make it look open again.
  EXPECT_FALSE(is_open(first));

  int third = open_null();
  unique_fd d{third};
  d.reset();
  EXPECT_FALSE(is_open(third));
  EXPECT_FALSE(d);
}

TEST(UniqueFd, ReleaseHandsTheDescriptorOverAndCloseReportsTheResult) {
  int fd = open_null();
  {
    unique_fd owner{fd};
    EXPECT_EQ(owner.release(), fd);
    EXPECT_FALSE(owner);
  }
  EXPECT_TRUE(is_open(fd));

  unique_fd owner{fd};
  EXPECT_TRUE(owner.close());
  EXPECT_FALSE(is_open(fd));
  EXPECT_FALSE(owner);
  EXPECT_TRUE(owner.close()) << "nothing left to close";

  unique_fd stale{open_null()};
  // The second close fails, yet the owner ends empty because close() releases the descriptor
  // before it knows the result.
  ASSERT_EQ(::close(stale.get()), 0);  // closed behind its back
  EXPECT_FALSE(stale.close());
  EXPECT_FALSE(stale);

  unique_fd failed{::open("/no/such/file", O_RDONLY | O_CLOEXEC)};
  EXPECT_FALSE(failed) << "a failed open owns nothing";
}

}  // namespace
