/*
 * Drawing calls only append to `calls`, while wait_for_key also steps through the scripted waits
 * and sizes, so a test can compare the whole ordered sequence afterwards.
 */
#include "preview/recording_screen.h"

#include <algorithm>

void PrintTo(const canvas_call& call, std::ostream* out) {
  *out << call.operation << '(';
  const char* separator = "";
  for (int argument : call.arguments) {
    *out << separator << argument;
    separator = ", ";
  }
  if (call.operation == "text") *out << separator << '"' << call.text << '"';
  if (call.colour) *out << "; colour " << static_cast<int>(*call.colour);
  *out << ')';
}

canvas_size recording_screen::size() const { return current_size; }

void recording_screen::point(int x, int y, palette_colour colour) {
  calls.push_back({"point", {x, y}, "", colour});
}

void recording_screen::circle(int x, int y, int radius, palette_colour colour) {
  calls.push_back({"circle", {x, y, radius}, "", colour});
}

void recording_screen::text(int x, int y, std::string_view text, palette_colour colour) {
  // Copied into a string, because the viewed characters may be gone when the test reads the
  // record.
  calls.push_back({"text", {x, y}, std::string(text), colour});
}

wait_end recording_screen::wait_for_key() {
  calls.push_back({"wait_for_key", {}, "", std::nullopt});
  if (waits.empty()) return wait_end::key;
  // The empty case has returned above, so size() - 1 cannot wrap; with two waits the index runs 0,
  // 1, 1.
  const wait_end end = waits[std::min(waits_taken_++, waits.size() - 1)];
  // Once the sizes run out, the change is still reported but current_size stays as it is.
  if (end == wait_end::screen_changed && changes_made_ < sizes_after_change.size()) {
    current_size = sizes_after_change[changes_made_++];
  }
  return end;
}
