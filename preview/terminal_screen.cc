#include "preview/terminal_screen.h"

#include "common/file_io.h"
#include "common/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Alternate screen on (saving the cursor), cursor hidden, screen cleared.
constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
// Attributes reset, cursor shown, main screen back (restoring the cursor).
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?25h\x1b[?1049l";
// Cursor home, screen cleared: the canvas is painted on a clear screen.
constexpr std::string_view clear_sequence = "\x1b[H\x1b[2J";

// The size assumed when the terminal does not report one.
constexpr unsigned short fallback_columns = 80;
constexpr unsigned short fallback_rows = 24;

// What the signal handlers need. A handler receives nothing but the signal
// number, so this state cannot live in the terminal_screen object; it is the
// preview's one piece of file-scope state. `tty` and `wake_fd` are set before
// any handler is installed and cleared after the last is removed; `mode` is
// written only while `screen_taken` is 0, and the ending handler reads it only
// while `screen_taken` is 1, which keeps both sides safe.
struct signal_context {
  int tty = -1;
  termios mode{};
  int wake_fd = -1;
  volatile std::sig_atomic_t screen_taken = 0;
};
signal_context signal_state;

// Writes to the terminal; when it is gone there is nothing more to show.
void write_to_terminal(int tty, std::string_view bytes) {
  [[maybe_unused]] const bool written = write_all(tty, bytes);
}

// Async-signal-safe: only write and tcsetattr.
void put_terminal_back(int tty, const termios& mode) {
  write_to_terminal(tty, leave_sequence);
  ::tcsetattr(tty, TCSAFLUSH, &mode);
}

extern "C" void restore_and_die(int signal_number) {
  if (signal_state.screen_taken != 0) put_terminal_back(signal_state.tty, signal_state.mode);
  // SA_RESETHAND has made the default action current again, and the signal is
  // blocked while this handler runs: the one raised here ends the process, as
  // the original would have, as soon as the handler returns.
  ::raise(signal_number);
}

extern "C" void wake_main_loop(int signal_number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  // The pipe is non-blocking; a full one already holds enough to wake the wait.
  [[maybe_unused]] const ssize_t written = ::write(signal_state.wake_fd, &byte, 1);
  errno = saved_errno;
}

// Whether the terminal is in picture mode on the alternate screen: the one
// record of it, which the ending handler reads too.
bool screen_taken() { return signal_state.screen_taken != 0; }

// Marks the terminal as taken (or not), for this object and the ending
// handler. The fence keeps the compiler from moving writes of
// `signal_state.mode` across the change.
void set_screen_taken(bool taken) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  signal_state.screen_taken = taken ? 1 : 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Installs `handler` for `signal_number` unless the signal is ignored;
// `saved` receives the previous action. Every signal is blocked while the
// handler runs, so putting the terminal back is not interrupted.
void catch_signal(int signal_number, void (*handler)(int), int flags, struct sigaction& saved) {
  sigset_t every_signal;
  sigfillset(&every_signal);
  catch_unless_ignored(signal_number, handler, flags, every_signal, &saved);
}

bool terminal_type_usable() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Raw enough that any key, Ctrl-C, Ctrl-\, Ctrl-S and Ctrl-V included, arrives
// as one byte at once and is not echoed. The suspend key keeps its meaning:
// it stops the process, which gives the terminal back first.
termios picture_mode(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// A canvas of the terminal's size in character cells.
braille_canvas canvas_for(int tty) {
  winsize size{};
  if (::ioctl(tty, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    size.ws_col = fallback_columns;
    size.ws_row = fallback_rows;
  }
  return make_canvas(size.ws_col, size.ws_row);
}

// What the handlers wrote to the self-pipe since the last look.
struct wake_events {
  bool stop = false;
  bool continued = false;
  bool resized = false;

  bool any() const { return stop || continued || resized; }
};

wake_events drain_wake_pipe(int wake_read) {
  wake_events events;
  unsigned char bytes[64];
  ssize_t got = 0;
  while ((got = ::read(wake_read, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR)) {
    for (ssize_t i = 0; i < got; ++i) {
      events.stop |= bytes[i] == SIGTSTP;
      events.continued |= bytes[i] == SIGCONT;
      events.resized |= bytes[i] == SIGWINCH;
    }
  }
  return events;
}

}  // namespace

terminal_screen::~terminal_screen() { close(); }

bool terminal_screen::open() {
  if (picture_up_) return true;
  if (terminal_type_usable() && open_terminal() && enter_picture_mode()) return true;
  close();
  return false;
}

bool terminal_screen::open_terminal() {
  tty_.reset(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty_ || ::isatty(tty_.get()) == 0 || ::tcgetattr(tty_.get(), &saved_mode_) != 0)
    return false;
  canvas_ = canvas_for(tty_.get());
  return true;
}

bool terminal_screen::enter_picture_mode() {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wake_read_.reset(wake[0]);
  wake_write_.reset(wake[1]);
  picture_up_ = true;
  catch_signals();
  if (!take_screen()) {
    restore();
    return false;
  }
  return true;
}

// Raw mode, alternate screen, hidden cursor, from the mode in `saved_mode_`.
bool terminal_screen::take_screen() {
  // Marked before the mode changes, so a signal at any point finds its way back.
  if (!screen_taken()) {
    signal_state.mode = saved_mode_;
    set_screen_taken(true);
  }
  const termios mode = picture_mode(saved_mode_);
  if (::tcsetattr(tty_.get(), TCSAFLUSH, &mode) != 0) {
    set_screen_taken(false);
    return false;
  }
  write_to_terminal(tty_.get(), enter_sequence);
  return true;
}

void terminal_screen::give_screen_back() {
  put_terminal_back(tty_.get(), saved_mode_);
  set_screen_taken(false);
}

// Gives the terminal back and stops as SIGTSTP's default action does; returns
// when the process is continued.
void terminal_screen::suspend() {
  give_screen_back();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
  // The shell may have set the terminal's mode while the process was stopped;
  // that is the mode to go back to now.
  ::tcgetattr(tty_.get(), &saved_mode_);
}

terminal_screen::screen_event terminal_screen::handle_signals() {
  wake_events events = drain_wake_pipe(wake_read_.get());
  if (!events.any()) return screen_event::none;
  bool suspended = false;
  while (events.stop) {
    suspend();
    // The SIGCONT that continued the process, and whatever came meanwhile.
    events = drain_wake_pipe(wake_read_.get());
    suspended = true;
  }
  // A stop and continue from outside (SIGSTOP) leaves the mode as the shell
  // set it, and output of others on the screen: both are taken again.
  if ((suspended || events.continued) && !take_screen()) return screen_event::lost;
  canvas_ = canvas_for(tty_.get());
  return screen_event::changed;
}

void terminal_screen::take_key() {
  unsigned char key = 0;
  ssize_t got = 0;
  do {
    got = ::read(tty_.get(), &key, 1);
  } while (got < 0 && errno == EINTR);
}

void terminal_screen::catch_signals() {
  signal_state.tty = tty_.get();
  signal_state.wake_fd = wake_write_.get();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::size_t slot = 0;
  // SA_RESETHAND: the ending handler runs once and leaves the default action.
  for (int s : run_ending_signals)
    catch_signal(s, restore_and_die, SA_RESETHAND, saved_actions_[slot++]);
  for (int s : program_sent_signals)
    catch_signal(s, restore_and_die, SA_RESETHAND, saved_actions_[slot++]);
  for (int s : screen_signals) catch_signal(s, wake_main_loop, SA_RESTART, saved_actions_[slot++]);
}

void terminal_screen::release_signals() {
  std::size_t slot = 0;
  for (int s : run_ending_signals) ::sigaction(s, &saved_actions_[slot++], nullptr);
  for (int s : program_sent_signals) ::sigaction(s, &saved_actions_[slot++], nullptr);
  for (int s : screen_signals) ::sigaction(s, &saved_actions_[slot++], nullptr);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  signal_state.wake_fd = -1;
  signal_state.tty = -1;
}

void terminal_screen::close_wake_pipe() {
  wake_read_.reset();
  wake_write_.reset();
}

void terminal_screen::close() {
  restore();
  close_wake_pipe();
  tty_.reset();
}

canvas_size terminal_screen::size() const { return canvas_pixels(canvas_); }

void terminal_screen::point(int x, int y, palette_colour colour) {
  set_dot(canvas_, x, y, static_cast<int>(colour));
}

void terminal_screen::circle(int x, int y, int radius, palette_colour colour) {
  draw_circle(canvas_, x, y, radius, static_cast<int>(colour));
}

void terminal_screen::text(int x, int y, std::string_view text, palette_colour colour) {
  draw_text(canvas_, x, y, text, static_cast<int>(colour));
}

// Paints the canvas and waits for a key on the terminal and for the signal
// handlers' wake-ups on the self-pipe, handling those in this loop.
wait_end terminal_screen::wait_for_key() {
  if (!picture_up_ || !screen_taken()) return wait_end::key;
  write_to_terminal(tty_.get(), std::string(clear_sequence) + render_canvas(canvas_));
  for (;;) {
    pollfd waits[2] = {{tty_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return wait_end::key;
    }
    if ((waits[1].revents & POLLIN) != 0) {
      const screen_event event = handle_signals();
      if (event == screen_event::changed) return wait_end::screen_changed;
      if (event == screen_event::lost) return wait_end::key;
    }
    // A key, or the terminal gone (a hang-up or an error ends the wait too).
    if (waits[0].revents != 0) {
      take_key();
      return wait_end::key;
    }
  }
}

void terminal_screen::restore() {
  if (!picture_up_) return;
  if (screen_taken()) give_screen_back();
  release_signals();
  picture_up_ = false;
}
