#pragma once

#include <chrono>
#include <ostream>
#include <string_view>

// Where stages print: messages and progress on `out` (standard output in a
// run), warnings on `warnings` (standard error; none when null). Messages are
// shown as they are printed, a progress line at least every progress_interval.
struct console {
  std::ostream& out;
  std::ostream* warnings = nullptr;
  std::chrono::steady_clock::time_point last_flush{};
};

// How long a progress line may go without being shown anew: half of the
// 0.1 s within which a watching user sees it move.
inline constexpr std::chrono::milliseconds progress_interval{50};

// Shows everything printed so far. False when `out` has failed (a full disk,
// a closed standard output).
bool flush_console(console& c);

// True when progress_interval has passed since `c` was last shown.
bool progress_due(const console& c);

// Shows everything printed so far when progress_due. False when `out` has
// failed.
bool flush_progress(console& c);

// Prints `text` on `warnings`, if any.
void warn(console& c, std::string_view text);

// A progress text written over itself in place ("17" after "Generating frame
// #", then "18" over it): the width of what stands there now.
struct progress_text {
  std::size_t width = 0;
};

// Writes `text` over what `shown` holds, with backspaces and blanks where the
// new text is shorter.
void rewrite_progress(console& c, progress_text& shown, std::string_view text);
