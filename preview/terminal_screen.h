#pragma once

// The graphics screen on the controlling terminal: braille cells on the
// alternate screen, drawn through /dev/tty so standard output stays clean.

#include "preview/braille_canvas.h"
#include "preview/graphics.h"

#include <array>
#include <signal.h>
#include <termios.h>

// The signals the preview handles while its picture is up: those that end the
// process (the terminal is put back first, then the process dies by the same
// signal), and those that change the screen under the picture.
inline constexpr std::array<int, 8> ending_signals{SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                                   SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE};
inline constexpr std::array<int, 3> screen_signals{SIGTSTP, SIGCONT, SIGWINCH};

// Start-up succeeds (reporting a VGA adapter) when /dev/tty opens, is a
// terminal and TERM is set and not "dumb"; the screen is then a grid of 2 x 4
// dots per character cell of the terminal's current size (80 x 24 cells when
// the terminal reports no size). Drawing collects in a canvas that is painted
// when getch waits. While the picture is up:
// - restorecrtmode, closegraph or the destructor put the terminal back as it
//   was, and so does each of `ending_signals` before the process dies by it;
// - SIGTSTP (the terminal's suspend key) puts the terminal back and stops the
//   process; when it is continued, and on SIGCONT, the screen is taken again
//   and getch returns screen_changed, as it does on SIGWINCH, with a clear
//   canvas of the terminal's size then;
// - a signal that was ignored when the picture went up stays ignored.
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
  // What the signals reported since the last look, as the wait handles them.
  enum class screen_event { none, changed, lost };

  int start_up();
  bool open_terminal();
  bool enter_picture_mode();
  bool take_screen();
  void give_screen_back();
  void suspend();
  screen_event handle_signals();
  int read_key();
  void catch_signals();
  void release_signals();
  void close_wake_pipe();

  int tty_ = -1;
  // The self-pipe: the handlers of `screen_signals` write the signal's number
  // to it, and getch waits on it beside the terminal.
  int wake_read_ = -1;
  int wake_write_ = -1;
  int result_ = graphics_ok;
  bool in_graphics_ = false;
  bool screen_taken_ = false;  // the terminal is in picture mode on the alternate screen
  termios saved_mode_{};
  std::array<struct sigaction, ending_signals.size() + screen_signals.size()> saved_actions_{};
  braille_canvas canvas_;
  int colour_ = 15;  // white, the library's default drawing colour
};
