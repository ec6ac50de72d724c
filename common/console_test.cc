/*
 * Runs the console functions on in-memory streams that count flushes, keep the text or stand
 * failed; no test waits for time to pass.
 */
#include "common/console.h"

#include <gtest/gtest.h>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// A stream buffer that notes how often it was asked to pass its text on.
struct counting_buffer : std::stringbuf {
  int flushes = 0;
  // Flushing a std::ostream calls sync() on its buffer, so the count follows the flushes.
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

}  // namespace

TEST(Console, ProgressIsShownAtMostOnceAnIntervalAndMessagesAtOnce) {
  counting_buffer buffer;
  std::ostream stream(&buffer);
  console out{stream};
  EXPECT_TRUE(flush_console(out));
  EXPECT_EQ(buffer.flushes, 1);
  EXPECT_TRUE(flush_progress(out));  // just shown
  EXPECT_EQ(buffer.flushes, 1);
  // One whole interval back is enough, since progress_due compares with >=.
  out.last_flush -= progress_interval;
  EXPECT_TRUE(flush_progress(out));
  EXPECT_EQ(buffer.flushes, 2);
  EXPECT_TRUE(flush_console(out));
  EXPECT_EQ(buffer.flushes, 3);
}

TEST(Console, AFailedStreamIsReported) {
  std::ostringstream stream;
  console out{stream};
  stream.setstate(std::ios::badbit);
  EXPECT_FALSE(flush_console(out));
  // The failed flush above has set last_flush all the same, so this call normally takes the branch
  // that does not flush and reports the stream's state.
  EXPECT_FALSE(flush_progress(out));
}

TEST(Console, ProgressTextIsWrittenOverItselfAndAShorterOneBlanksTheRest) {
  std::ostringstream stream;
  console out{stream};
  progress_text shown;
  rewrite_progress(out, shown, "9 (95%)");
  rewrite_progress(out, shown, "10 (5%)");
  rewrite_progress(out, shown, "10 (10%)");
  rewrite_progress(out, shown, "11 (0%)");
  EXPECT_EQ(stream.str(), "9 (95%)" + std::string(7, '\b') + "10 (5%)" + std::string(7, '\b') +
                              "10 (10%)" + std::string(8, '\b') + "11 (0%)" + " \b");
}
