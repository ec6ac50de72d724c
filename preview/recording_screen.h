#pragma once

// A graphics back end for tests: it draws nothing and records every call.

#include "preview/graphics.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

// One call made on a recording_screen: the operation's name, its integer
// arguments in order, and its text argument (driver path or drawn text).
struct graphics_call {
  std::string operation;
  std::vector<int> arguments;
  std::string text;

  friend bool operator==(const graphics_call&, const graphics_call&) = default;
};

// Prints a call as `operation(1, 2, "text")` in test failure messages.
void PrintTo(const graphics_call& call, std::ostream* out);

// A screen (639 x 479, as VGA, unless set otherwise) that records each call in
// `calls`. The public settings choose how start-up behaves and what getch
// returns: `keys` in turn, the last one again once they run out; each
// screen_changed among them first gives the screen the next of
// `sizes_after_change` (largest column and row).
class recording_screen final : public graphics_screen {
 public:
  int register_result = 0;
  int found_adapter = vga_adapter;
  int found_mode = vga_high_mode;
  int start_up_result = graphics_ok;
  int max_x = 639;
  int max_y = 479;
  std::vector<int> keys{'q'};
  std::vector<std::array<int, 2>> sizes_after_change;

  std::vector<graphics_call> calls;

  int registerbgidriver(display_driver driver) override;
  void initgraph(int& graphdriver, int& graphmode, std::string_view driver_path) override;
  int graphresult() override;
  void closegraph() override;
  int getmaxx() override;
  int getmaxy() override;
  void setcolor(int colour) override;
  void circle(int x, int y, int radius) override;
  void outtextxy(int x, int y, std::string_view text) override;
  int getch() override;
  void restorecrtmode() override;

 private:
  std::size_t keys_taken_ = 0;
  std::size_t changes_made_ = 0;
};
