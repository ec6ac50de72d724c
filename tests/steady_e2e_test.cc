// --steady and --turn-limit: the goals they are held to at 240 frames,
// measured by the motion report as a user reads it, and their refusals.

#include "tests/e2e_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

const std::filesystem::path examples = std::filesystem::path(TRAVOY_SOURCE_DIR) / "examples";

// An S-bend and then a hairpin, level.
const std::string s_curve_hairpin =
    "0 1 0\n8 1 3\n12 1 0\n16 1 -3\n24 1 0\n27 1 2\n24 1 4\n14 1 4\n";

// Very short legs between long ones: two tight turns the even camera flies
// through in a frame or two.
const std::string uneven_legs =
    "0 1 0\n20 1 0\n20.3 1 0.4\n20 1 0.8\n0 1 1.2\n-20 1 8\n-20.2 1 8.3\n-20 1 8.6\n0 1 9\n";

// A path that turns less than 5 degrees a frame at 240 frames.
const std::string gentle = "0 1 0\n10 1 2\n20 1 -2\n30 1 3\n40 1 0\n";

// The report of one run: its columns by name.
struct report {
  std::map<std::string, std::vector<double>> column;

  double largest(const std::string& name) const {
    const std::vector<double>& c = column.at(name);
    return *std::max_element(c.begin(), c.end());
  }
};

// Runs travoy at 240 frames on `points` (the bundled scene as its template)
// with the --through --even camera and `options`, and reads its report.
report run_with(const std::string& points, const std::vector<std::string>& options) {
  scratch_dir dir;
  write_inputs(dir.path, points, read_file(examples / "scene.pov"));
  std::vector<std::string> args{"path", "scene.pov", "-f240", "--through", "--even", "--report=m"};
  args.insert(args.end(), options.begin(), options.end());
  const run_result run = run_travoy(dir.path, args);
  EXPECT_EQ(run.exit_status, 0) << run.out;
  report r;
  std::optional<numeric_table> table = read_numeric_csv(read_file(dir / "m.csv"));
  if (!table) return r;
  for (std::size_t c = 0; c < table->header.size(); ++c) {
    std::vector<double>& values = r.column[table->header[c]];
    for (const std::vector<double>& row : table->rows) values.push_back(row[c]);
  }
  EXPECT_EQ(table->rows.size(), 240u);
  return r;
}

const std::string flight = read_file(examples / "flight.3d");

TEST(Steady, TurnsTheViewsOfAHairpinGentlyAndKeepsThemNearTheTravel) {
  struct row {
    const char* name;
    std::string points;
    double most;  // degrees a frame
  };
  const row rows[] = {
      {"the bundled example", flight, 16.0},
      {"an S-curve with a hairpin", s_curve_hairpin, 9.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const report plain = run_with(r.points, {});
    const report steady = run_with(r.points, {"--steady"});
    EXPECT_GT(plain.largest("pan"), r.most);  // the goal is not met without it
    EXPECT_LE(steady.largest("pan"), r.most);
    EXPECT_LT(steady.largest("deviation"), 20.0);
    // The first and the last frame look as they do without it, and the
    // cameras stand where they did.
    for (const char* c : {"look_at_x", "look_at_y", "look_at_z"}) {
      EXPECT_EQ(steady.column.at(c).front(), plain.column.at(c).front());
      EXPECT_EQ(steady.column.at(c).back(), plain.column.at(c).back());
    }
    EXPECT_EQ(steady.column.at("location_x"), plain.column.at("location_x"));
  }
}

TEST(Steady, TurnsAGentlePathNoMoreAndLeavesAStraightLineAsItIs) {
  const report plain = run_with(gentle, {});
  ASSERT_LT(plain.largest("pan"), 5.0);
  EXPECT_LE(run_with(gentle, {"--steady"}).largest("pan"), plain.largest("pan"));
  // A straight line's frame scripts are those of the run without it, byte
  // for byte.
  scratch_dir dir;
  write_inputs(dir.path, "0 0 0\n1 1 1\n2 2 2\n3 3 3\n", camera_template);
  std::filesystem::create_directory(dir / "plain");
  std::filesystem::create_directory(dir / "steady");
  ASSERT_EQ(run_travoy(dir.path, {"path", "scene.pov", "-f40", "-oplain/f", "--even"}).exit_status,
            0);
  ASSERT_EQ(run_travoy(dir.path, {"path", "scene.pov", "-f40", "-osteady/f", "--even", "--steady"})
                .exit_status,
            0);
  const std::map<std::string, std::string> frames = files_in(dir / "plain");
  EXPECT_EQ(frames.size(), 40u);
  EXPECT_EQ(files_in(dir / "steady"), frames);
}

TEST(Steady, WithABankRollsGentlyAndStillLeansTheSharpestTurnInFull) {
  const report banked = run_with(flight, {"--bank=30"});
  const report steady = run_with(flight, {"--bank=30", "--steady"});
  EXPECT_GT(banked.largest("roll"), 3.0);
  EXPECT_LE(steady.largest("roll"), 3.0);
  EXPECT_LE(steady.largest("pan"), 16.0);
  // The lean of each picture: the angle from the level up vector (y across
  // the view) to the picture's up (the sky across the view); the largest is
  // the whole 30 degrees.
  double largest_lean = 0.0;
  for (std::size_t i = 0; i < steady.column.at("up_x").size(); ++i) {
    const auto at = [&](const char* name) { return steady.column.at(name)[i]; };
    const point view = point{at("look_at_x"), at("look_at_y"), at("look_at_z")} -
                       point{at("location_x"), at("location_y"), at("location_z")};
    const point d = (1.0 / length(view)) * view;
    const point sky{at("up_x"), at("up_y"), at("up_z")};
    const point level = point{0, 1, 0} - d.y * d;
    const point up = sky - dot(sky, d) * d;
    largest_lean = std::max(largest_lean, std::atan2(length(cross(level, up)), dot(level, up)));
  }
  EXPECT_NEAR(largest_lean * 180.0 / 3.14159265358979323846, 30.0, 1e-9);
}

TEST(TurnLimit, HoldsEveryFrameAndKeepsTheEndsTheCountAndTheCurve) {
  struct row {
    const char* name;
    std::string points;
    std::string limit;
    bool room;  // frames enough for the slowing to ramp in and out gently
  };
  const row rows[] = {
      {"the bundled example, 10 degrees", flight, "10", true},
      {"uneven legs, 30 degrees", uneven_legs, "30", true},
      {"uneven legs, 7.5 degrees: barely frames enough", uneven_legs, "7.5", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const report plain = run_with(r.points, {});
    const report limited = run_with(r.points, {"--turn-limit=" + r.limit});
    const double limit = std::stod(r.limit);
    EXPECT_GT(plain.largest("pan"), limit);
    EXPECT_LE(limited.largest("pan"), limit + 1e-9);
    for (const char* c : {"location_x", "location_y", "location_z"}) {
      EXPECT_EQ(limited.column.at(c).front(), plain.column.at(c).front());
      EXPECT_EQ(limited.column.at(c).back(), plain.column.at(c).back());
    }
    if (!r.room) continue;
    // The speed changes gently: no step is more than a tenth of the mean
    // step longer or shorter than the one before.
    const std::vector<double>& step = limited.column.at("step");
    double mean = 0.0;
    for (double s : step) mean += s / 239.0;
    for (std::size_t i = 2; i < step.size(); ++i) {
      EXPECT_LT(std::abs(step[i] - step[i - 1]), 0.1 * mean) << i;
    }
  }
}

TEST(TurnLimit, PutsEveryPositionOnThePath) {
  // The positions of a limited run against the same path sampled at 20000
  // frames: each within a hair of the chords between those.
  scratch_dir dir;
  write_inputs(dir.path, uneven_legs, camera_template);
  ASSERT_EQ(run_travoy(dir.path, {"path", "scene.pov", "-f20000", "-t", "--through", "--even",
                                  "--report=dense"})
                .exit_status,
            0);
  ASSERT_EQ(run_travoy(dir.path, {"path", "scene.pov", "-f240", "-t", "--through", "--even",
                                  "--turn-limit=30", "--report=limited"})
                .exit_status,
            0);
  const std::optional<numeric_table> dense = read_numeric_csv(read_file(dir / "dense.csv"));
  const std::optional<numeric_table> limited = read_numeric_csv(read_file(dir / "limited.csv"));
  ASSERT_TRUE(dense && limited);
  const auto location = [](const std::vector<double>& row) {
    return point{row[1], row[2], row[3]};
  };
  for (const std::vector<double>& row : limited->rows) {
    const point p = location(row);
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < dense->rows.size(); ++i) {
      const point a = location(dense->rows[i - 1]);
      const point b = location(dense->rows[i]);
      const point ab = b - a;
      const double t = std::clamp(dot(p - a, ab) / std::max(dot(ab, ab), 1e-300), 0.0, 1.0);
      nearest = std::min(nearest, distance(p, a + t * ab));
    }
    // Chords of a path about 90 long in 20000 steps stray from it by far
    // less than this.
    EXPECT_LT(nearest, 1e-5) << row[0];
  }
}

TEST(SteadyAndTurnLimit, RefusalsWriteNothing) {
  const std::string help = help_screen();
  const clashing_run rows[] = {
      {"too few frames",
       {},
       {"path", "scene.pov", "--through", "--even", "-f240", "--turn-limit=1"},
       "\nERROR: Not enough frames for --turn-limit=1: the view turns 517 degrees\n\n"},
      {"keys",
       {},
       {"path", "scene.pov", "--keys", "--turn-limit=5"},
       "\nERROR: Options cannot be combined: --turn-limit and --keys\n\n" + help},
      {"a fixed look_at",
       {},
       {"path", "scene.pov", "-l1,2,3", "--turn-limit=5"},
       "\nERROR: Options cannot be combined: --turn-limit and -l\n\n" + help},
      {"a target",
       {},
       {"path", "scene.pov", "--target=path", "--turn-limit=5"},
       "\nERROR: Options cannot be combined: --turn-limit and --target\n\n" + help},
      {"ahead",
       {},
       {"path", "scene.pov", "--ahead=2", "--turn-limit=5"},
       "\nERROR: Options cannot be combined: --turn-limit and --ahead\n\n" + help},
      {"steady with a fixed look_at",
       {},
       {"path", "scene.pov", "-l1,2,3", "--steady"},
       "\nERROR: Options cannot be combined: --steady and -l\n\n" + help},
      {"no limit",
       {},
       {"path", "scene.pov", "--turn-limit=0"},
       "\nERROR: Invalid number: --turn-limit=0\n\n" + help},
      {"beyond a half turn",
       {},
       {"path", "scene.pov", "--turn-limit=180.5"},
       "\nERROR: Invalid number: --turn-limit=180.5\n\n" + help},
      {"no width",
       {},
       {"path", "scene.pov", "--steady=0"},
       "\nERROR: Invalid number: --steady=0\n\n" + help},
      {"an empty width",
       {},
       {"path", "scene.pov", "--steady="},
       "\nERROR: Invalid option.\n\n--steady=" + help},
  };
  for (const clashing_run& r : rows) expect_nothing_written(r, flight);
}

}  // namespace

namespace {

// A vertical loop of 8 points round (0, 11, 0), closed, listed from its
// point `start` on.
std::string vertical_loop(int start) {
  std::string text;
  for (int k = 0; k <= 8; ++k) {
    const double a = 2.0 * 3.14159265358979323846 * ((start + k) % 8) / 8.0;
    text += std::to_string(10.0 * std::sin(a)) + " " + std::to_string(11.0 - 10.0 * std::cos(a)) +
            " 0\n";
  }
  return text;
}

TEST(Level, FliesAVerticalLoopInsideFromEveryStart) {
  const point centre{0.0, 11.0, 0.0};
  for (int start : {0, 3, 4}) {  // the bottom, on the way down, the top
    SCOPED_TRACE(start);
    scratch_dir dir;
    write_inputs(dir.path, vertical_loop(start), camera_template);
    const run_result run =
        run_travoy(dir.path, {"path", "scene.pov", "-f72", "--loop", "--level", "--report=r"});
    ASSERT_EQ(run.exit_status, 0) << run.out;
    const std::optional<numeric_table> table = read_numeric_csv(read_file(dir / "r.csv"));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 72u);
    for (const std::vector<double>& r : table->rows) {
      const point location{r[1], r[2], r[3]};
      const point view = point{r[4], r[5], r[6]} - location;
      const point sky{r[7], r[8], r[9]};
      const point d = (1.0 / length(view)) * view;
      const point picture_up = sky - dot(sky, d) * d;
      // The picture's up leans towards the loop's centre.
      EXPECT_GT(dot(picture_up, centre - location), 0.0) << "frame " << r[0];
    }
  }
}

}  // namespace
