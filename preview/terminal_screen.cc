#include "preview/terminal_screen.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Alternate screen on (saving the cursor), cursor hidden, screen cleared.
constexpr std::string_view enter_sequence = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
// Attributes reset, cursor shown, main screen back (restoring the cursor).
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The size assumed when the terminal does not report one.
constexpr unsigned short fallback_columns = 80;
constexpr unsigned short fallback_rows = 24;

// What the SIGTERM/SIGHUP handler needs to put the terminal back. A handler
// receives nothing but the signal number, so this state cannot live in the
// terminal_screen object; it is written before `restore_armed` is set and the
// handler only reads it, which keeps it safe to use from the handler.
struct signal_restore_state {
  int tty = -1;
  termios mode{};
};
signal_restore_state signal_restore;
volatile std::sig_atomic_t restore_armed = 0;

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the terminal is gone: nothing more to show
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void put_terminal_back(int tty, const termios& mode) {
  write_all(tty, leave_sequence);
  ::tcsetattr(tty, TCSAFLUSH, &mode);
}

extern "C" void restore_and_die(int signal_number) {
  if (restore_armed != 0) put_terminal_back(signal_restore.tty, signal_restore.mode);
  // SA_RESETHAND has made the default action current again: the signal raised
  // here ends the process as the original one would have.
  std::raise(signal_number);
}

void arm_signal_restore(int tty, const termios& mode) {
  signal_restore.tty = tty;
  signal_restore.mode = mode;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  restore_armed = 1;
}

void disarm_signal_restore() { restore_armed = 0; }

// Installs the restoring handler for `signal_number` unless the signal is
// ignored (as under nohup); `saved` receives the previous action.
void catch_signal(int signal_number, struct sigaction& saved) {
  ::sigaction(signal_number, nullptr, &saved);
  if (saved.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = restore_and_die;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

bool terminal_type_usable() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Raw enough that any key, Ctrl-C, Ctrl-S and Ctrl-V included, arrives as one
// byte at once and is not echoed.
termios picture_mode(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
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

}  // namespace

terminal_screen::~terminal_screen() { closegraph(); }

int terminal_screen::registerbgidriver(display_driver /*driver*/) { return 0; }

void terminal_screen::initgraph(int& graphdriver, int& graphmode,
                                std::string_view /*driver_path*/) {
  if (!in_graphics_) result_ = start_up();
  if (result_ != graphics_ok) return;
  graphdriver = vga_adapter;
  graphmode = vga_high_mode;
}

int terminal_screen::start_up() {
  if (!terminal_type_usable() || !open_terminal() || !enter_picture_mode()) {
    closegraph();
    return graphics_not_detected;
  }
  return graphics_ok;
}

bool terminal_screen::open_terminal() {
  if (tty_ < 0) tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0 || ::isatty(tty_) == 0 || ::tcgetattr(tty_, &saved_mode_) != 0) return false;
  canvas_ = canvas_for(tty_);
  return true;
}

bool terminal_screen::enter_picture_mode() {
  // Armed before the mode changes, so a signal at any point finds its way back.
  arm_signal_restore(tty_, saved_mode_);
  catch_signal(SIGTERM, saved_term_action_);
  catch_signal(SIGHUP, saved_hangup_action_);
  const termios mode = picture_mode(saved_mode_);
  if (::tcsetattr(tty_, TCSAFLUSH, &mode) != 0) {
    release_signals();
    return false;
  }
  in_graphics_ = true;
  write_all(tty_, enter_sequence);
  return true;
}

void terminal_screen::release_signals() {
  disarm_signal_restore();
  ::sigaction(SIGTERM, &saved_term_action_, nullptr);
  ::sigaction(SIGHUP, &saved_hangup_action_, nullptr);
}

int terminal_screen::graphresult() { return result_; }

void terminal_screen::closegraph() {
  restorecrtmode();
  if (tty_ >= 0) ::close(tty_);
  tty_ = -1;
}

int terminal_screen::getmaxx() { return canvas_max_x(canvas_); }

int terminal_screen::getmaxy() { return canvas_max_y(canvas_); }

void terminal_screen::setcolor(int colour) { colour_ = colour; }

void terminal_screen::circle(int x, int y, int radius) {
  draw_circle(canvas_, x, y, radius, colour_);
}

void terminal_screen::outtextxy(int x, int y, std::string_view text) {
  draw_text(canvas_, x, y, text, colour_);
}

int terminal_screen::getch() {
  if (!in_graphics_) return 0;
  write_all(tty_, render_canvas(canvas_));
  unsigned char key = 0;
  ssize_t got = 0;
  do {
    got = ::read(tty_, &key, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? key : 0;
}

void terminal_screen::restorecrtmode() {
  if (!in_graphics_) return;
  put_terminal_back(tty_, saved_mode_);
  release_signals();
  in_graphics_ = false;
}
