#pragma once

// The graphics screen on the controlling terminal: braille cells on the
// alternate screen, drawn through /dev/tty so standard output stays clean.

#include "preview/braille_canvas.h"
#include "preview/graphics.h"

#include <signal.h>
#include <termios.h>

// Start-up succeeds (reporting a VGA adapter) when /dev/tty opens, is a
// terminal and TERM is set and not "dumb"; the screen is then a grid of 2 x 4
// dots per character cell of the terminal's current size. Drawing collects in
// a canvas that is painted when getch waits; restorecrtmode, closegraph, the
// destructor, or SIGTERM and SIGHUP while the picture is up, put the terminal
// back as it was.
class terminal_screen final : public graphics_screen {
 public:
  terminal_screen() = default;
  ~terminal_screen() override;
  terminal_screen(const terminal_screen&) = delete;
  terminal_screen& operator=(const terminal_screen&) = delete;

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
  int start_up();
  bool open_terminal();
  bool enter_picture_mode();
  void release_signals();

  int tty_ = -1;
  int result_ = graphics_ok;
  bool in_graphics_ = false;
  termios saved_mode_{};
  struct sigaction saved_term_action_ {};
  struct sigaction saved_hangup_action_ {};
  braille_canvas canvas_;
  int colour_ = 15;  // white, the library's default drawing colour
};
