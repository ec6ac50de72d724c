#include "aim/turn_limit.h"

#include "common/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The bisection for the pace factor stops when the frames it gives are
// within this fraction of a frame of those wanted; the positions are then
// scaled onto the frames exactly.
constexpr double frame_tolerance = 1e-9;
constexpr int bisection_steps = 200;

// The grid the timing is planned on: equal pieces of the curve's length.
struct pace_grid {
  double cell = 0.0;            // the length of each piece
  std::vector<double> node;     // the distance of each piece's ends, 0 to whole
  std::vector<double> present;  // the present pace at each node, frames per unit of length
  std::vector<double> turning;  // degrees the travel turns per unit of length at each node
  std::vector<double> factor;   // the repairs' raise of the turning at each node
  std::vector<double> slowed;   // the pace the turning needs at each node, ramped
};

// The turn in degrees between the chords into and out of q[k] (0 < k <
// q.size() - 1); 0 where either chord has no length.
double chord_turn(std::span<const point> q, std::size_t k) {
  const point before = q[k] - q[k - 1];
  const point after = q[k + 1] - q[k];
  if (before == point{} || after == point{}) return 0.0;
  return degrees_between(before, after);
}

// The pace the turning needs at each node for `limit`, into grid.slowed:
// with a `rate` above 0, every rise and fall spread out so that the pace
// changes by no more than that share a frame (a node's pace times the piece
// is the frames spent on it).
void slow_for_turns(pace_grid& grid, double limit, double rate) {
  const std::size_t n = grid.node.size();
  grid.slowed.resize(n);
  for (std::size_t j = 0; j < n; ++j) grid.slowed[j] = grid.factor[j] * grid.turning[j] / limit;
  if (!(rate > 0.0)) return;
  const double per_node = rate * grid.cell;
  for (std::size_t j = 1; j < n; ++j) {
    const double before = grid.slowed[j - 1];
    grid.slowed[j] = std::max(grid.slowed[j], before * std::exp(-per_node * before));
  }
  for (std::size_t j = n - 1; j-- > 0;) {
    const double after = grid.slowed[j + 1];
    grid.slowed[j] = std::max(grid.slowed[j], after * std::exp(-per_node * after));
  }
}

// The frame (from 0, fractional) at which the present timing reaches each
// node: linear between the positions' distances.
std::vector<double> present_times(std::span<const double> way, const std::vector<double>& node) {
  std::vector<double> times(node.size());
  std::size_t i = 0;
  const std::size_t last = way.size() - 1;
  for (std::size_t j = 0; j < node.size(); ++j) {
    while (i + 1 < last && way[i + 1] <= node[j]) ++i;
    const double span = way[i + 1] - way[i];
    const double x = span > 0.0 ? std::clamp((node[j] - way[i]) / span, 0.0, 1.0) : 1.0;
    times[j] = static_cast<double>(i) + x;
  }
  return times;
}

// The present pace at each node from the times by central differences
// (one-sided at the ends): constant where the present speed is.
std::vector<double> present_paces(const std::vector<double>& times, double cell) {
  const std::size_t g = times.size() - 1;
  std::vector<double> pace(times.size());
  for (std::size_t j = 0; j <= g; ++j) {
    const std::size_t before = j == 0 ? 0 : j - 1;
    const std::size_t after = j == g ? g : j + 1;
    pace[j] = (times[after] - times[before]) / (static_cast<double>(after - before) * cell);
  }
  return pace;
}

// The turn at each node between the chords on either side of it, per unit
// of length; the sum of the turns into `total`.
std::vector<double> turning_of(const std::vector<point>& q, double cell, double& total) {
  std::vector<double> turning(q.size(), 0.0);
  total = 0.0;
  for (std::size_t j = 1; j + 1 < q.size(); ++j) {
    const double turn = chord_turn(q, j);
    total += turn;
    turning[j] = turn / cell;
  }
  return turning;
}

// The pace at node j with the present pace times `c`.
double pace_at(const pace_grid& grid, std::size_t j, double c) {
  return std::max(c * grid.present[j], grid.slowed[j]);
}

// The frames the paces of factor `c` take over the whole curve.
double frames_taken(const pace_grid& grid, double c) {
  double frames = 0.0;
  double before = pace_at(grid, 0, c);
  for (std::size_t j = 1; j < grid.node.size(); ++j) {
    const double now = pace_at(grid, j, c);
    frames += 0.5 * grid.cell * (before + now);
    before = now;
  }
  return frames;
}

// The factor of the present pace at which the frames taken are `frames`,
// by bisection; nothing when even the factor 0 takes more.
std::optional<double> pace_factor(const pace_grid& grid, double frames) {
  if (frames_taken(grid, 0.0) > frames * (1.0 + frame_tolerance)) return std::nullopt;
  double low = 0.0;
  double high = 1.0;
  while (frames_taken(grid, high) < frames) high *= 2.0;
  for (int step = 0; step < bisection_steps; ++step) {
    const double middle = 0.5 * (low + high);
    if (!(middle > low && middle < high)) break;
    const double taken = frames_taken(grid, middle);
    (taken < frames ? low : high) = middle;
    if (std::abs(taken - frames) <= frame_tolerance) break;
  }
  return high;
}

// The distances at which frames 0 to `frames` fall with the paces of factor
// `c`: the time is the integral of the pace, linear on each piece, so each
// frame's place in its piece solves a quadratic.
std::vector<double> ways_of_paces(const pace_grid& grid, double c, int frames, double whole) {
  std::vector<double> pace(grid.node.size());
  for (std::size_t j = 0; j < pace.size(); ++j) pace[j] = pace_at(grid, j, c);
  std::vector<double> time(pace.size(), 0.0);
  for (std::size_t j = 1; j < pace.size(); ++j) {
    time[j] = time[j - 1] + 0.5 * grid.cell * (pace[j - 1] + pace[j]);
  }
  // Scaled onto the frames exactly.
  const double scale = static_cast<double>(frames) / time.back();
  for (std::size_t j = 0; j < pace.size(); ++j) {
    time[j] *= scale;
    pace[j] *= scale;
  }
  std::vector<double> way(static_cast<std::size_t>(frames) + 1, 0.0);
  std::size_t j = 0;
  for (int k = 1; k < frames; ++k) {
    const auto wanted = static_cast<double>(k);
    while (j + 2 < pace.size() && time[j + 1] <= wanted) ++j;
    const double r = wanted - time[j];
    const double a = pace[j];
    const double b = (pace[j + 1] - pace[j]) / grid.cell;
    // a x + b x^2 / 2 = r, in the form that loses no digits when b is small.
    const double root = std::sqrt(std::max(0.0, a * a + 2.0 * b * r));
    const double x = a + root > 0.0 ? 2.0 * r / (a + root) : 0.0;
    way[static_cast<std::size_t>(k)] = grid.node[j] + std::clamp(x, 0.0, grid.cell);
  }
  way.back() = whole;
  return way;
}

// Raises the turning of the nodes between positions k - 1 and k + 1 for
// every frame k whose chords turn by more than `accept`, by the share they
// turn beyond `limit`; false when no frame does.
bool raise_turning(pace_grid& grid, const std::vector<double>& way,
                   const std::vector<point>& positions, double accept, double limit) {
  bool raised = false;
  for (std::size_t k = 1; k + 1 < positions.size(); ++k) {
    const double turn = chord_turn(positions, k);
    if (!(turn > accept)) continue;
    raised = true;
    const double raise = turn / limit;
    const auto first = static_cast<std::size_t>(std::floor(way[k - 1] / grid.cell));
    const auto last =
        std::min(grid.node.size() - 1, static_cast<std::size_t>(std::ceil(way[k + 1] / grid.cell)));
    for (std::size_t j = first; j <= last; ++j) grid.factor[j] *= raise;
  }
  return raised;
}

}  // namespace

double largest_chord_turn(std::span<const point> positions) {
  double largest = 0.0;
  for (std::size_t k = 1; k + 1 < positions.size(); ++k) {
    largest = std::max(largest, chord_turn(positions, k));
  }
  return largest;
}

limited_timing limit_turns(std::span<const double> way, double whole, double limit_degrees,
                           const points_at_ways& points) {
  limited_timing timing{{way.begin(), way.end()}, 0.0};
  const int frames = static_cast<int>(way.size()) - 1;
  if (frames < 2 || !(whole > 0.0)) return timing;
  pace_grid grid;
  const int cells = std::max(least_turn_cells, 4 * frames);
  grid.cell = whole / cells;
  for (int j = 0; j <= cells; ++j) grid.node.push_back(j == cells ? whole : j * grid.cell);
  grid.present = present_paces(present_times(way, grid.node), grid.cell);
  grid.turning = turning_of(points(grid.node), grid.cell, timing.total_degrees);
  grid.factor.assign(grid.node.size(), 1.0);
  if (limit_degrees >= max_turn_limit_degrees) return timing;
  const double limit = limit_degrees * (1.0 - turn_design_margin);
  const double accept = limit_degrees * (1.0 - 0.5 * turn_design_margin);
  for (int round = 0; round <= turn_repair_rounds; ++round) {
    std::optional<double> c;
    for (double rate = pace_change_per_frame; !c && rate <= steepest_pace_change; rate *= 2.0) {
      slow_for_turns(grid, limit, rate);
      c = pace_factor(grid, frames);
    }
    if (!c) {
      slow_for_turns(grid, limit, 0.0);
      c = pace_factor(grid, frames);
    }
    if (!c) break;
    std::vector<double> planned = ways_of_paces(grid, *c, frames, whole);
    if (!raise_turning(grid, planned, points(planned), accept, limit)) {
      timing.way = std::move(planned);
      return timing;
    }
  }
  timing.way.clear();
  return timing;
}
