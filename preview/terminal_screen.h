#pragma once

// The canvas on the controlling terminal: braille cells on the alternate
// screen, drawn through /dev/tty so standard output stays clean.

#include "common/signals.h"
#include "common/unique_fd.h"
#include "preview/braille_canvas.h"
#include "preview/canvas.h"

#include <array>
#include <signal.h>
#include <termios.h>

// The signals the preview handles while its picture is up, besides those that
// end the process (run_ending_signals and program_sent_signals, on which the
// terminal is put back first, then the process dies by the same signal): those
// that change the screen under the picture.
inline constexpr std::array<int, 3> screen_signals{SIGTSTP, SIGCONT, SIGWINCH};

// `open` puts the picture up when /dev/tty opens, is a terminal and TERM is
// set and not "dumb"; the canvas is then a grid of 2 x 4 dots per character
// cell of the terminal's current size (80 x 24 cells when the terminal reports
// no size). Drawing collects in a braille canvas that is painted when
// wait_for_key waits. While the picture is up:
// - the destructor puts the terminal back as it was, and so does each of
//   signal of run_ending_signals and program_sent_signals before the process
//   dies by it;
// - SIGTSTP (the terminal's suspend key) puts the terminal back and stops the
//   process; when it is continued, and on SIGCONT, the screen is taken again
//   and wait_for_key returns screen_changed, as it does on SIGWINCH, with a
//   clear canvas of the terminal's size then;
// - a signal that was ignored when the picture went up stays ignored.
class terminal_screen final : public canvas {
 public:
  terminal_screen() = default;
  ~terminal_screen() override;
  terminal_screen(const terminal_screen&) = delete;
  terminal_screen& operator=(const terminal_screen&) = delete;

  // Takes the terminal for the picture; returns false, leaving the terminal as
  // it was, when there is no usable one.
  bool open();

  canvas_size size() const override;
  void point(int x, int y, palette_colour colour) override;
  void circle(int x, int y, int radius, palette_colour colour) override;
  void text(int x, int y, std::string_view text, palette_colour colour) override;
  wait_end wait_for_key() override;

 private:
  // What the signals reported since the last look, as the wait handles them.
  enum class screen_event { none, changed, lost };

  bool open_terminal();
  bool enter_picture_mode();
  bool take_screen();
  void give_screen_back();
  void suspend();
  screen_event handle_signals();
  // Reads the key that ended the wait, so it is not left for the shell.
  void take_key();
  void catch_signals();
  void release_signals();
  void close_wake_pipe();
  void restore();
  void close();

  unique_fd tty_;
  // The self-pipe: the handlers of `screen_signals` write the signal's number
  // to it, and wait_for_key waits on it beside the terminal.
  unique_fd wake_read_;
  unique_fd wake_write_;
  bool picture_up_ = false;
  termios saved_mode_{};
  std::array<struct sigaction,
             run_ending_signals.size() + program_sent_signals.size() + screen_signals.size()>
      saved_actions_{};
  braille_canvas canvas_;
};
