/*
 * Text counts as shown once it is flushed, and each flush made here restarts the clock in
 * last_flush that progress_due reads, so a message also puts off the next progress flush.
 */
#include "common/console.h"

#include "common/limits.h"

#include <string>

bool flush_console(console& c) {
  c.out.flush();
  c.last_flush = std::chrono::steady_clock::now();
  return !c.out.fail();
}

bool progress_due(const console& c) {
  return std::chrono::steady_clock::now() - c.last_flush >= progress_interval;
}

bool flush_progress(console& c) {
  if (!progress_due(c)) return !c.out.fail();
  return flush_console(c);
}

void warn(console& c, std::string_view text) {
  if (c.warnings != nullptr) *c.warnings << text << std::flush;
}

void rewrite_progress(console& c, progress_text& shown, std::string_view text) {
  c.out << std::string(shown.width, progress_back_step) << text;
  if (text.size() < shown.width) {
    // Going from "10 (10%)" to "11 (0%)" gives rest = 8 - 7 = 1.
    std::size_t rest = shown.width - text.size();
    c.out << std::string(rest, ' ') << std::string(rest, progress_back_step);
  }
  shown.width = text.size();
}
