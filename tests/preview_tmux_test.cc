// The plane preview on a real terminal: travoy runs in a tmux pane of fixed
// size, and the test reads the pane back to see where the labels and dots
// stand, sends a key (or a signal) and checks that the shell's screen and the
// terminal's mode come back.

#include "common/point.h"
#include "common/unique_fd.h"
#include "spline/testing/spline_testing.h"
#include "tests/e2e_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <string.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for a loaded CI machine running the sanitizer build; a passing
// run takes a fraction of a second, since every wait polls.
constexpr auto wait_limit = 15s;
constexpr auto poll_interval = 10ms;

constexpr int pane_columns = 80;
constexpr int pane_rows = 24;

// Braille cells hold 2 x 4 dots.
constexpr int dots_across = 2;
constexpr int dots_down = 4;

// ANSI colours of palette indices 1, 2 and 15.
constexpr int blue = 34;
constexpr int green = 32;
constexpr int bright_white = 97;

const std::vector<point> control_points{{0, 0, 0},    {60, 50, 0}, {120, 5, 0},
                                        {180, 45, 0}, {240, 0, 0}, {300, 30, 0}};
constexpr int frames = 30;
constexpr int spline_order = 4;  // the default degree 3

std::string point_file_text() {
  std::string text;
  for (const point& p : control_points) {
    text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
  }
  return text;
}

bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + wait_limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
  return true;
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A tmux server of its own (its socket in the scratch directory, so it goes
// with it), killed when the object goes.
class tmux_server {
 public:
  explicit tmux_server(const fs::path& dir) : dir_(dir), socket_((dir / "tmux.socket").string()) {
    // The whole pane for the picture, and a server that outlives its sessions
    // so a test can start one after another.
    write_file(dir_ / "tmux.conf", "set -g status off\nset -g exit-empty off\n");
  }
  ~tmux_server() { run({"kill-server"}); }
  tmux_server(const tmux_server&) = delete;
  tmux_server& operator=(const tmux_server&) = delete;

  run_result run(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"-S", socket_, "-f", (dir_ / "tmux.conf").string()};
    all.insert(all.end(), args.begin(), args.end());
    return run_program(dir_, "tmux", all);
  }

  // The value of a pane format such as #{alternate_on}.
  std::string pane(const std::string& format) const {
    return trimmed(run({"display-message", "-p", "-t", "preview", format}).out);
  }

 private:
  fs::path dir_;
  std::string socket_;
};

// One character cell of the pane as captured, with its foreground colour.
struct screen_cell {
  std::string glyph;  // one UTF-8 character
  int colour = 0;     // SGR colour, 0 for the default
};
using screen = std::vector<std::vector<screen_cell>>;

// Applies the parameters of one SGR sequence to the foreground colour.
void apply_sgr(const std::string& parameters, int& colour) {
  std::vector<int> values{0};
  for (char c : parameters) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      values.back() = values.back() * 10 + (c - '0');
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0 || v == 39) colour = 0;
    if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) colour = v;
    if (v == 38 || v == 48) i += (i + 1 < values.size() && values[i + 1] == 5) ? 2 : 4;
  }
}

// Reads `capture-pane -e` output: one row a line, colours carried across rows.
screen parse_capture(const std::string& text) {
  screen rows(1);
  int colour = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
      if (end < text.size() && text[end] == 'm') apply_sgr(text.substr(i + 2, end - i - 2), colour);
      i = end + 1;
    } else {
      const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back({text.substr(i, length), colour});
      i += length;
    }
  }
  return rows;
}

const screen_cell* cell_at(const screen& s, int column, int row) {
  if (row < 0 || column < 0 || row >= static_cast<int>(s.size())) return nullptr;
  if (column >= static_cast<int>(s[static_cast<std::size_t>(row)].size())) return nullptr;
  return &s[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// The dot bits of a braille cell (U+2800 to U+28FF), or -1 for any other glyph.
int braille_dots(const std::string& glyph) {
  if (glyph.size() != 3 || static_cast<unsigned char>(glyph[0]) != 0xE2) return -1;
  const int high = static_cast<unsigned char>(glyph[1]) - 0xA0;
  const int low = static_cast<unsigned char>(glyph[2]) - 0x80;
  if (high < 0 || high > 3 || low < 0 || low > 0x3F) return -1;
  return high << 6 | low;
}

bool shows_braille(const screen& s) {
  for (const auto& row : s) {
    for (const screen_cell& c : row) {
      if (braille_dots(c.glyph) >= 0) return true;
    }
  }
  return false;
}

using pixel = std::pair<int, int>;

// Braille dots 1-3 run down a cell's left column, 4-6 down its right one, 7
// and 8 form its bottom row.
constexpr std::array<std::array<int, 2>, 4> dot_bits{
    {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}}};

// Every dot lit on the captured screen.
std::set<pixel> lit_dots(const screen& s) {
  std::set<pixel> dots;
  for (std::size_t row = 0; row < s.size(); ++row) {
    for (std::size_t column = 0; column < s[row].size(); ++column) {
      const int bits = braille_dots(s[row][column].glyph);
      if (bits <= 0) continue;
      for (int down = 0; down < dots_down; ++down) {
        for (int across = 0; across < dots_across; ++across) {
          if ((bits & dot_bits[static_cast<std::size_t>(down)][static_cast<std::size_t>(across)]) !=
              0) {
            dots.insert({static_cast<int>(column) * dots_across + across,
                         static_cast<int>(row) * dots_down + down});
          }
        }
      }
    }
  }
  return dots;
}

// Where the xy preview puts the points on a grid of `columns` x `rows` cells:
// the box over positions and control points, 20 units of margin, independent
// scales, fractions dropped.
struct expected_picture {
  std::vector<pixel> control;
  std::vector<pixel> path;
  std::vector<pixel> labels;  // top left pixel of each label
};

expected_picture expected_xy(const std::vector<point>& position, int columns, int rows) {
  double min_x = 1215752191.0, max_x = -1215752191.0;
  double min_y = 1215752191.0, max_y = -1215752191.0;
  for (const auto* points : {&position, &control_points}) {
    for (const point& p : *points) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
  }
  const double left = min_x - 20.0, right = max_x + 20.0;
  const double top = min_y - 20.0, bottom = max_y + 20.0;
  const double dx = (columns * dots_across - 1) / (right - left);
  const double dy = (rows * dots_down - 1) / (bottom - top);
  expected_picture picture;
  for (const point& p : control_points) {
    const double column = (p.x - left) * dx, row = (p.y - top) * dy;
    picture.control.push_back({static_cast<int>(column), static_cast<int>(row)});
    picture.labels.push_back({static_cast<int>(column + 3.0), static_cast<int>(row + 3.0)});
  }
  for (const point& p : position) {
    picture.path.push_back(
        {static_cast<int>((p.x - left) * dx), static_cast<int>((p.y - top) * dy)});
  }
  return picture;
}

bool in_text_cell(const screen& s, pixel p) {
  const screen_cell* c = cell_at(s, p.first / dots_across, p.second / dots_down);
  return c != nullptr && braille_dots(c->glyph) < 0 && c->glyph != " ";
}

// What is wrong with the captured picture, empty when it matches.
std::vector<std::string> picture_problems(const screen& s, const expected_picture& picture) {
  std::vector<std::string> problems;
  const std::set<pixel> dots = lit_dots(s);
  const auto where = [](pixel p) {
    return "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")";
  };
  const auto expect_dot = [&](pixel p, const std::string& what) {
    if (!dots.contains(p) && !in_text_cell(s, p))
      problems.push_back(what + " dot missing at " + where(p));
  };

  for (std::size_t i = 0; i < picture.labels.size(); ++i) {
    const std::string label = std::to_string(i);
    const pixel at = picture.labels[i];
    for (std::size_t k = 0; k < label.size(); ++k) {
      const screen_cell* c =
          cell_at(s, at.first / dots_across + static_cast<int>(k), at.second / dots_down);
      if (c == nullptr || c->glyph != label.substr(k, 1) || c->colour != green) {
        problems.push_back("label " + label + " not in green at pixel " + where(at));
        break;
      }
    }
  }
  // Whatever the exact outline, a circle of radius r holds the four pixels r
  // away along the axes; control point 0 also has its centre dot.
  for (const pixel& p : picture.control) {
    for (const pixel& d : {pixel{2, 0}, pixel{-2, 0}, pixel{0, 2}, pixel{0, -2}}) {
      expect_dot({p.first + d.first, p.second + d.second}, "control point ring");
    }
  }
  expect_dot(picture.control.front(), "control point 0 centre");
  for (const pixel& p : picture.path) {
    for (const pixel& d : {pixel{1, 0}, pixel{-1, 0}, pixel{0, 1}, pixel{0, -1}}) {
      expect_dot({p.first + d.first, p.second + d.second}, "path");
    }
  }
  // No dot stands anywhere else.
  for (const pixel& d : dots) {
    const auto near = [&](const std::vector<pixel>& centres, int radius) {
      return std::any_of(centres.begin(), centres.end(), [&](pixel c) {
        return std::abs(d.first - c.first) <= radius && std::abs(d.second - c.second) <= radius;
      });
    };
    if (!near(picture.control, 2) && !near(picture.path, 1))
      problems.push_back("stray dot at " + where(d));
  }
  // Blue rings and white path dots; a cell takes the colour drawn last in it.
  std::set<int> colours;
  for (const auto& row : s) {
    for (const screen_cell& c : row) {
      if (braille_dots(c.glyph) >= 0) colours.insert(c.colour);
    }
  }
  if (colours != std::set<int>{blue, bright_white})
    problems.push_back("dots not in blue and white only");
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The state letter of a process from /proc (R, S, T for stopped, ...), or 0
// when there is no such process.
char process_state(pid_t pid) {
  const std::string stat = read_file_if_any("/proc/" + std::to_string(pid) + "/stat").value_or("");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? 0 : stat[name_end + 2];
}

// travoy in a fresh tmux pane, run either by a small shell script that marks
// the shell's screen before and after and records the exit status and the
// terminal's mode on either side, or typed into an interactive shell with job
// control, which does the same on command.
class PreviewInTmux : public testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("TMUX");  // a test run from inside tmux still gets its own server
    ASSERT_EQ(run_program(dir_.path, "tmux", {"-V"}).exit_status, 0)
        << "tmux is needed for this test (apt-get install tmux)";
    write_file(dir_ / "PATH.3D", point_file_text());
    write_file(dir_ / "SCENE.POV", camera_template);
  }

  // A travoy left running or stopped by a failed test does not outlive it.
  void TearDown() override {
    const pid_t pid = travoy_pid();
    if (pid > 0 &&
        read_file_if_any("/proc/" + std::to_string(pid) + "/comm").value_or("") == "travoy\n") {
      ::kill(pid, SIGKILL);
    }
  }

  // The command that starts travoy -xy in the pane's directory and records its
  // process id.
  std::string travoy_command(const std::string& env = "") const {
    return "sh -c 'echo $$ > travoy.pid; exec \"$@\"' travoy " + env + " '" + travoy_binary() +
           "' PATH.3D SCENE.POV -f" + std::to_string(frames) + " -xy > stdout.txt 2> stderr.txt";
  }

  // Starts travoy in a new pane of `columns` x `rows` cells, through the
  // script, after ending the pane of an earlier start. `setup` holds shell
  // commands run first (such as "stty cols 0"), `env` an env(1) command line
  // put before travoy (such as "env TERM=dumb").
  void start(const std::string& setup = "", const std::string& env = "", int columns = pane_columns,
             int rows = pane_rows) {
    tmux_.run({"kill-session", "-t", "preview"});
    for (const char* name : {"done", "status.txt", "travoy.pid"}) fs::remove(dir_ / name);
    write_file(dir_ / "run.sh",
               "ulimit -c 0\n"  // no core file from SIGQUIT
               "printf 'shell screen before the preview\\n'\n"
               "stty -g > modes-before\n" +
                   setup + "\n" + travoy_command(env) +
                   "\n"
                   "echo $? > status.txt\n"
                   "stty -g > modes-after\n"
                   "printf 'shell screen after the preview\\n'\n"
                   ": > done\n"
                   // Keeps the pane alive (a dead pane's screen is not the
                   // shell's); kill-server ends it, or the sleep if that fails.
                   "exec sleep 300\n");
    new_session("sh run.sh", columns, rows);
  }

  // Starts an interactive shell with job control in a new pane; type() feeds it.
  void start_shell() {
    new_session("env -u ENV PS1='prompt$ ' sh -i", pane_columns, pane_rows);
    std::string text;
    ASSERT_TRUE(wait_until([&] {
      text = plain_capture();
      return text.find("prompt$") != std::string::npos;
    })) << text;
  }

  void new_session(const std::string& command, int columns, int rows) {
    const run_result started =
        tmux_.run({"new-session", "-d", "-s", "preview", "-x", std::to_string(columns), "-y",
                   std::to_string(rows), "-c", dir_.path.string(), command});
    ASSERT_EQ(started.exit_status, 0) << started.err;
    expect_pane_size(columns, rows);
  }

  void expect_pane_size(int columns, int rows) {
    ASSERT_EQ(tmux_.pane("#{pane_width}x#{pane_height}"),
              std::to_string(columns) + "x" + std::to_string(rows));
  }

  void resize(int columns, int rows) {
    ASSERT_EQ(tmux_
                  .run({"resize-window", "-t", "preview", "-x", std::to_string(columns), "-y",
                        std::to_string(rows)})
                  .exit_status,
              0);
    expect_pane_size(columns, rows);
  }

  // Types `line` and Enter into the pane's shell.
  void type(const std::string& line) {
    ASSERT_EQ(tmux_.run({"send-keys", "-t", "preview", "-l", line}).exit_status, 0);
    send_key("Enter");
  }

  // Types `line`, then waits until the file `marker` exists (the line creates it).
  void type(const std::string& line, const std::string& marker) {
    type(line);
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / marker); })) << "no " << marker;
  }

  screen capture() const {
    return parse_capture(tmux_.run({"capture-pane", "-p", "-e", "-t", "preview"}).out);
  }

  std::string plain_capture() const {
    return tmux_.run({"capture-pane", "-p", "-t", "preview"}).out;
  }

  // Waits until the pane shows the picture for a terminal of `columns` x `rows`
  // cells, then checks that it is on the alternate screen with the cursor
  // hidden and the terminal in picture mode.
  void expect_picture(int columns = pane_columns, int rows = pane_rows) {
    const std::vector<point> position =
        bspline(static_cast<int>(control_points.size()) - 1, spline_order, control_points, frames);
    const expected_picture picture = expected_xy(position, columns, rows);
    std::vector<std::string> problems;
    const bool shown = wait_until([&] {
      problems = picture_problems(capture(), picture);
      return problems.empty();
    });
    ASSERT_TRUE(shown) << joined(problems);
    EXPECT_EQ(tmux_.pane("#{alternate_on} #{cursor_flag}"), "1 0");
    expect_picture_mode();
  }

  termios pane_mode() {
    termios mode{};
    const unique_fd tty{::open(tmux_.pane("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)};
    EXPECT_TRUE(tty);
    if (!tty) return mode;
    EXPECT_EQ(::tcgetattr(tty.get(), &mode), 0);
    return mode;
  }

  // While the picture is up the pane's terminal passes each key at once,
  // unechoed and without flow control; Ctrl-C and Ctrl-\ are keys, and only
  // the suspend key still sends its signal.
  void expect_picture_mode() {
    const termios mode = pane_mode();
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(mode.c_lflag & ISIG, 0u);
    EXPECT_EQ(mode.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(mode.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(mode.c_cc[VSUSP], 0x1a);  // Ctrl-Z, as in the shell
    EXPECT_EQ(mode.c_iflag & IXON, 0u);
    EXPECT_EQ(mode.c_cc[VMIN], 1);
    EXPECT_EQ(mode.c_cc[VTIME], 0);
  }

  void wait_for_exit() {
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir_ / "done"); })) << "travoy did not end";
  }

  // The main screen is back, with the cursor shown, holding `lines` in this
  // order and no braille.
  void expect_main_screen(const std::vector<std::string>& lines) {
    // tmux may still be reading the pane's last output.
    std::string text;
    const bool back = wait_until([&] {
      text = plain_capture();
      std::size_t at = 0;
      for (const std::string& line : lines) {
        at = text.find(line, at);
        if (at == std::string::npos) return false;
        at += line.size();
      }
      return true;
    });
    EXPECT_TRUE(back) << text;
    EXPECT_EQ(tmux_.pane("#{alternate_on} #{cursor_flag}"), "0 1");
    EXPECT_FALSE(shows_braille(capture())) << text;
  }

  // After a run started by the script: the shell's screen, untouched by the
  // picture, and the terminal's mode are back.
  void expect_shell_restored(const std::string& status) {
    EXPECT_EQ(read_file(dir_ / "status.txt"), status + "\n");
    EXPECT_EQ(read_file(dir_ / "modes-after"), read_file(dir_ / "modes-before"));
    expect_main_screen({"shell screen before the preview\nshell screen after the preview\n"});
  }

  void expect_only_the_banner_on_standard_output() {
    EXPECT_EQ(read_file(dir_ / "stdout.txt"), title_banner());
    EXPECT_EQ(read_file(dir_ / "stderr.txt"), "");
  }

  void send_key(const std::string& key) {
    ASSERT_EQ(tmux_.run({"send-keys", "-t", "preview", key}).exit_status, 0);
  }

  pid_t travoy_pid() const {
    const std::string text = read_file_if_any(dir_ / "travoy.pid").value_or("");
    return text.empty() ? 0 : static_cast<pid_t>(std::stoi(text));
  }

  scratch_dir dir_;
  tmux_server tmux_{dir_.path};
};

TEST_F(PreviewInTmux, DrawsThePathWhereTheGeometryPutsItUntilAKeyIsPressed) {
  start();
  expect_picture();
  // Still up: the picture waits for the key.
  EXPECT_FALSE(fs::exists(dir_ / "status.txt"));
  send_key("q");
  wait_for_exit();
  expect_shell_restored("0");
  expect_only_the_banner_on_standard_output();
}

TEST_F(PreviewInTmux, CtrlCAndCtrlBackslashAreJustKeysThatEndTheWait) {
  for (const char* key : {"C-c", "C-\\"}) {
    SCOPED_TRACE(key);
    start();
    expect_picture();
    send_key(key);
    wait_for_exit();
    expect_shell_restored("0");
    expect_only_the_banner_on_standard_output();
  }
}

TEST_F(PreviewInTmux, EveryEndingSignalRestoresTheTerminalBeforeTheProcessDiesByIt) {
  for (const int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal_number));
    start();
    expect_picture();
    ASSERT_EQ(::kill(travoy_pid(), signal_number), 0);
    wait_for_exit();
    expect_shell_restored(std::to_string(128 + signal_number));
  }
}

TEST_F(PreviewInTmux, ASignalIgnoredAtTheStartStaysIgnored) {
  // As under nohup: the shell passes the ignored signals on to travoy.
  start("trap '' HUP USR1");
  expect_picture();
  ASSERT_EQ(::kill(travoy_pid(), SIGHUP), 0);
  ASSERT_EQ(::kill(travoy_pid(), SIGUSR1), 0);
  expect_picture();  // an ignored signal is dropped when sent, so it is settled by now
  send_key("q");
  wait_for_exit();
  expect_shell_restored("0");
}

TEST_F(PreviewInTmux, RedrawsThePictureAtTheNewSizeWhenTheTerminalIsResized) {
  start();
  expect_picture();
  for (const auto& [columns, rows] : {std::pair{100, 30}, std::pair{60, 20}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    resize(columns, rows);
    expect_picture(columns, rows);
  }
  send_key("q");
  wait_for_exit();
  expect_shell_restored("0");
  expect_only_the_banner_on_standard_output();
}

TEST_F(PreviewInTmux, CtrlZGivesTheTerminalBackAndFgTakesItAgainAtTheCurrentSize) {
  // This shell leaves the terminal's mode as a stopped job left it, so the
  // modes recorded while travoy is stopped are travoy's doing.
  start_shell();
  type("stty -g > modes-before; printf 'shell screen before the preview\\n'; : > ready", "ready");
  type(travoy_command(), "travoy.pid");
  expect_picture();
  const pid_t travoy = travoy_pid();

  send_key("C-z");
  ASSERT_TRUE(wait_until([&] { return process_state(travoy) == 'T'; })) << "travoy did not stop";
  expect_main_screen({"shell screen before the preview\n", "Stopped"});
  type("stty -g > modes-stopped; : > stopped", "stopped");
  EXPECT_EQ(read_file(dir_ / "modes-stopped"), read_file(dir_ / "modes-before"));

  // Resized while stopped, so only the continued process can find the new size.
  resize(100, 30);
  type("fg");
  expect_picture(100, 30);

  send_key("q");
  ASSERT_TRUE(wait_until([&] { return process_state(travoy) == 0; })) << "travoy did not end";
  type(
      "echo $? > status.txt; stty -g > modes-after; printf 'shell screen after the preview\\n';"
      " : > done",
      "done");
  EXPECT_EQ(read_file(dir_ / "status.txt"), "0\n");
  EXPECT_EQ(read_file(dir_ / "modes-after"), read_file(dir_ / "modes-before"));
  expect_main_screen({"shell screen before the preview\n", "shell screen after the preview\n"});
  expect_only_the_banner_on_standard_output();
}

TEST_F(PreviewInTmux, AfterAStopFromOutsideTheContinuedPreviewTakesTheScreenAgain) {
  start();
  expect_picture();
  const pid_t travoy = travoy_pid();
  ASSERT_EQ(::kill(travoy, SIGSTOP), 0);
  ASSERT_TRUE(wait_until([&] { return process_state(travoy) == 'T'; })) << "travoy did not stop";
  // Meanwhile someone else sets the terminal to a line mode, shows the cursor
  // and clears the screen.
  {
    const unique_fd tty{::open(tmux_.pane("#{pane_tty}").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)};
    ASSERT_TRUE(tty);
    termios mode{};
    ASSERT_EQ(::tcgetattr(tty.get(), &mode), 0);
    mode.c_lflag |= ICANON | ECHO;
    EXPECT_EQ(::tcsetattr(tty.get(), TCSANOW, &mode), 0);
    const std::string clear = "\x1b[?25h\x1b[H\x1b[2J";
    EXPECT_EQ(::write(tty.get(), clear.data(), clear.size()), static_cast<ssize_t>(clear.size()));
  }
  ASSERT_TRUE(wait_until([&] { return !shows_braille(capture()); }));

  ASSERT_EQ(::kill(travoy, SIGCONT), 0);
  expect_picture();
  send_key("q");
  wait_for_exit();
  expect_shell_restored("0");
}

TEST_F(PreviewInTmux, ATerminalThatReportsNoSizeIsTakenAs80By24) {
  // The pane is larger, so a picture of its own size would stand elsewhere.
  for (const char* setup : {"stty rows 0 cols 0", "stty cols 0", "stty rows 0"}) {
    SCOPED_TRACE(setup);
    start(setup, "", 100, 30);
    expect_picture(80, 24);
    send_key("q");
    wait_for_exit();
    expect_shell_restored("0");
  }
}

TEST_F(PreviewInTmux, WithoutAUsableTerminalTypeTheRunEndsAtOnceWithoutAPicture) {
  for (const char* env : {"env TERM=dumb", "env -u TERM"}) {
    SCOPED_TRACE(env);
    start("", env);
    wait_for_exit();  // no key is sent
    expect_shell_restored("0");
    expect_only_the_banner_on_standard_output();
  }
}

}  // namespace
