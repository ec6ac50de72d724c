#pragma once

// A canvas for tests: it draws nothing and records every call.

#include "preview/canvas.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// One call made on a recording_screen: the operation's name ("point",
// "circle", "text" or "wait_for_key"), its integer arguments in order (pixel
// column and row, then a circle's radius), its text and its colour (none for
// a wait).
struct canvas_call {
  std::string operation;
  std::vector<int> arguments;
  std::string text;
  std::optional<palette_colour> colour;

  friend bool operator==(const canvas_call&, const canvas_call&) = default;
};

// Prints a call as `circle(1, 2, 3; colour 15)` or `text(1, 2, "0"; colour 2)`
// in test failure messages.
void PrintTo(const canvas_call& call, std::ostream* out);

// A canvas (640 x 480 pixels unless set otherwise) that records each drawing
// and each wait in `calls`. The waits end as `waits` says, in turn, the last
// one again once they run out; each screen_changed among them first gives the
// canvas the next of `sizes_after_change`.
class recording_screen final : public canvas {
 public:
  canvas_size current_size{640, 480};
  std::vector<wait_end> waits{wait_end::key};
  std::vector<canvas_size> sizes_after_change;

  std::vector<canvas_call> calls;

  canvas_size size() const override;
  void point(int x, int y, palette_colour colour) override;
  void circle(int x, int y, int radius, palette_colour colour) override;
  void text(int x, int y, std::string_view text, palette_colour colour) override;
  wait_end wait_for_key() override;

 private:
  std::size_t waits_taken_ = 0;
  std::size_t changes_made_ = 0;
};
