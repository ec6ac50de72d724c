#include "aim/steady.h"

#include "common/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// A smoothed view within this angle of its own view (radians) differs by
// the rounding of the filter's sum alone: some hundred terms of a few units
// in the last place each, far below 1e-12.
constexpr double same_view_radians = 1e-12;

// How many frames either side of its centre a Gaussian of `width` frames
// reaches: gaussian_reach widths.
std::size_t reach_frames(double width) {
  return static_cast<std::size_t>(std::ceil(gaussian_reach * width));
}

// The Gaussian's weights from the centre out, cut off at reach_frames and at
// `longest` (the farthest a reflection reaches into the run).
std::vector<double> gaussian_weights(double width, std::size_t longest) {
  const auto reach = std::min(longest, reach_frames(width));
  std::vector<double> weights(reach + 1);
  for (std::size_t k = 0; k <= reach; ++k) {
    const double x = static_cast<double>(k) / width;
    weights[k] = std::exp(-0.5 * x * x);
  }
  return weights;
}

// The centred filter over any values with + and scalar *: each pair of
// values k before and after a frame summed first (a + b is b + a exactly, so
// the reversed run gives the same sums), the run continued beyond its ends by
// odd reflection.
template <typename value>
std::vector<value> smoothed(std::span<const value> a, double width) {
  std::vector<value> out(a.begin(), a.end());
  const std::size_t n = a.size();
  if (n < 3 || !(width > 0.0)) return out;
  const std::vector<double> w = gaussian_weights(width, n - 1);
  double total = w[0];
  for (std::size_t k = 1; k < w.size(); ++k) total += 2.0 * w[k];
  const auto at = [&](std::ptrdiff_t j) -> value {
    const auto last = static_cast<std::ptrdiff_t>(n) - 1;
    if (j < 0) return 2.0 * a.front() - a[static_cast<std::size_t>(-j)];
    if (j > last) return 2.0 * a.back() - a[static_cast<std::size_t>(2 * last - j)];
    return a[static_cast<std::size_t>(j)];
  };
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::ptrdiff_t>(i);
    value sum = w[0] * a[i];
    for (std::size_t k = 1; k < w.size(); ++k) {
      const auto d = static_cast<std::ptrdiff_t>(k);
      sum = sum + w[k] * (at(c - d) + at(c + d));
    }
    out[i] = (1.0 / total) * sum;
  }
  return out;
}

// A unit vector perpendicular to the unit `u`: the coordinate axis least
// aligned with it, made perpendicular.
point any_perpendicular(const point& u) {
  const double ax = std::abs(u.x), ay = std::abs(u.y), az = std::abs(u.z);
  point axis{0.0, 0.0, 1.0};
  if (ax <= ay && ax <= az) {
    axis = {1.0, 0.0, 0.0};
  } else if (ay <= az) {
    axis = {0.0, 1.0, 0.0};
  }
  return unit(perpendicular_part(axis, u));
}

// The views unrolled onto a plane (their development): the view curve on
// the sphere rolled along the plane without slipping, so that a turn in one
// plane becomes a straight run whose length is the angle turned, and every
// view has a frame (e, f) across it carried along by the smallest rotations
// between the views, in which its point of the plane is measured.
struct development {
  std::vector<point> at;  // each view's point of the plane (x, y; z is 0)
  std::vector<point> e;   // each view's frame across it
  std::vector<point> f;
};

development unrolled(const std::vector<point>& u) {
  development d;
  d.at.push_back({});
  d.e.push_back(any_perpendicular(u.front()));
  d.f.push_back(cross(u.front(), d.e.back()));
  for (std::size_t k = 0; k + 1 < u.size(); ++k) {
    const point& from = u[k];
    const point& to = u[k + 1];
    const point axis = cross(from, to);
    const double c = dot(from, to);
    const double angle = std::atan2(length(axis), c);
    const point e = d.e.back();
    const point f = d.f.back();
    point step{};
    if (1.0 + c > opposite_views) {
      const point along = perpendicular_part(to, from);
      const double along_length = length(along);
      if (along_length > 0.0) {
        const point t = (1.0 / along_length) * along;
        step = {angle * dot(t, e), angle * dot(t, f), 0.0};
      }
    } else {
      step = {angle, 0.0, 0.0};  // a half turn: over the frame's e
    }
    d.at.push_back(d.at.back() + step);
    const point next_e = carry_over(e, from, to);
    d.e.push_back(next_e);
    d.f.push_back(cross(to, next_e));
  }
  return d;
}

// The direction (unit, in the plane) along which the developed points
// spread the most: their covariance's principal axis.
point principal_axis(const std::vector<point>& z) {
  point mean{};
  for (const point& p : z) mean = mean + p;
  mean = (1.0 / static_cast<double>(z.size())) * mean;
  double xx = 0.0, yy = 0.0, xy = 0.0;
  for (const point& p : z) {
    const point d = p - mean;
    xx += d.x * d.x;
    yy += d.y * d.y;
    xy += d.x * d.y;
  }
  const double angle = 0.5 * std::atan2(2.0 * xy, xx - yy);
  return {std::cos(angle), std::sin(angle), 0.0};
}

// The taut string through the tube from low[k] to high[k] (k the frame;
// low and high equal at both ends): the shortest line from end to end that
// stays inside, straight between the points where it touches a side. The
// funnel method: from each corner, the steepest of the slopes to the lower
// sides and the least of those to the upper ones narrow in until they
// cross, and the string turns at the side that was touched last.
std::vector<double> taut_string(const std::vector<double>& low, const std::vector<double>& high) {
  const std::size_t n = low.size();
  std::vector<double> y(n, low.front());
  std::size_t corner = 0;
  while (corner + 1 < n) {
    const double from = y[corner];
    double least_upper = std::numeric_limits<double>::infinity();
    double steepest_lower = -least_upper;
    std::size_t upper_at = corner, lower_at = corner;
    std::size_t next = n - 1;
    double slope = (low[n - 1] - from) / static_cast<double>(n - 1 - corner);
    double next_value = low[n - 1];
    for (std::size_t j = corner + 1; j < n; ++j) {
      const auto run = static_cast<double>(j - corner);
      const double upper = (high[j] - from) / run;
      const double lower = (low[j] - from) / run;
      if (upper < steepest_lower) {
        next = lower_at;
        slope = steepest_lower;
        next_value = low[lower_at];
        break;
      }
      if (lower > least_upper) {
        next = upper_at;
        slope = least_upper;
        next_value = high[upper_at];
        break;
      }
      if (upper < least_upper) {
        least_upper = upper;
        upper_at = j;
      }
      if (lower > steepest_lower) {
        steepest_lower = lower;
        lower_at = j;
      }
    }
    for (std::size_t k = corner + 1; k < next; ++k) {
      y[k] = from + slope * static_cast<double>(k - corner);
    }
    y[next] = next_value;
    corner = next;
  }
  return y;
}

// The deviation `degrees` eased towards steady_bound_degrees past the knee.
double eased_deviation(double degrees) {
  if (degrees <= steady_knee_degrees) return degrees;
  const double room = steady_bound_degrees - steady_knee_degrees;
  return steady_knee_degrees + room * std::tanh((degrees - steady_knee_degrees) / room);
}

// One coordinate (along `axis`) of the developed points.
std::vector<double> coordinate(const std::vector<point>& z, const point& axis) {
  std::vector<double> c;
  c.reserve(z.size());
  for (const point& p : z) c.push_back(dot(p, axis));
  return c;
}

// Which frames lie within `reach` frames of one whose smoothed coordinate
// strays more than `bound` from its own.
std::vector<bool> near_straying(const std::vector<double>& own, const std::vector<double>& smooth,
                                double bound, std::size_t reach) {
  const std::size_t n = own.size();
  std::vector<std::size_t> before(n + 1, 0);  // straying frames before each index
  for (std::size_t k = 0; k < n; ++k) {
    before[k + 1] = before[k] + (std::abs(smooth[k] - own[k]) > bound ? 1 : 0);
  }
  std::vector<bool> near(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t from = k > reach ? k - reach : 0;
    const std::size_t to = std::min(n, k + reach + 1);
    near[k] = before[to] > before[from];
  }
  return near;
}

// One coordinate of the smoothed views, where it strays further than
// string_bound_degrees from the views' own (and `reach` frames either side)
// replaced by the taut string through the room between the two (widened by
// string_slack_degrees, cut to the bound), from and to the smoothed
// coordinate where the stretch begins and ends (the views' own at the run's
// ends).
std::vector<double> string_between(const std::vector<double>& own,
                                   const std::vector<double>& smooth, std::size_t reach) {
  const double bound = radians(string_bound_degrees);
  const double slack = radians(string_slack_degrees);
  const std::size_t n = own.size();
  const std::vector<bool> near = near_straying(own, smooth, bound, reach);
  std::vector<double> out = smooth;
  std::size_t first = 0;
  while (first < n) {
    if (!near[first]) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < n && near[last + 1]) ++last;
    std::vector<double> low(last - first + 1);
    std::vector<double> high(low.size());
    for (std::size_t k = first; k <= last; ++k) {
      low[k - first] = std::max(std::min(own[k], smooth[k]) - slack, own[k] - bound);
      high[k - first] = std::min(std::max(own[k], smooth[k]) + slack, own[k] + bound);
    }
    low.front() = high.front() = first == 0 ? own.front() : smooth[first];
    low.back() = high.back() = last + 1 == n ? own.back() : smooth[last];
    const std::vector<double> string = taut_string(low, high);
    std::copy(string.begin(), string.end(), out.begin() + static_cast<std::ptrdiff_t>(first));
    first = last + 1;
  }
  return out;
}

// The unit view `own` turned by the deviation `d` (radians, in the plane of
// its frame e, f), eased to the bound; `own` itself for a deviation of
// rounding alone.
point turned_view(const point& own, const point& e, const point& f, const point& d) {
  const double angle = length(d);
  if (!(angle > same_view_radians)) return own;
  const double eased = radians(eased_deviation(degrees(angle)));
  const point across = (1.0 / angle) * (d.x * e + d.y * f);
  return std::cos(eased) * own + std::sin(eased) * across;
}

// The largest step between neighbours of `leans` times `scale`.
double largest_step(const std::vector<double>& leans, double scale) {
  double largest = 0.0;
  for (std::size_t i = 1; i < leans.size(); ++i) {
    largest = std::max(largest, std::abs(leans[i] - leans[i - 1]) * scale);
  }
  return largest;
}

double largest_magnitude(const std::vector<double>& values) {
  double largest = 0.0;
  for (double v : values) largest = std::max(largest, std::abs(v));
  return largest;
}

}  // namespace

double steady_width_frames(double seconds, int fps) { return seconds * static_cast<double>(fps); }

std::vector<double> centred_smooth(std::span<const double> values, double width) {
  return smoothed(values, width);
}

std::vector<point> steady_views(std::span<const point> views, double width) {
  std::vector<point> out(views.begin(), views.end());
  if (views.size() < 3 || !(width > 0.0)) return out;
  std::vector<point> own;
  own.reserve(views.size());
  for (const point& v : views) own.push_back(unit(v));
  const development d = unrolled(own);
  const std::vector<point> smooth = smoothed(std::span<const point>(d.at), width);
  // The string is drawn in each of the plane's coordinates, along and
  // across the way the views spread the most, then rounded off.
  const point along = principal_axis(d.at);
  const point across{-along.y, along.x, 0.0};
  const std::size_t reach = reach_frames(width);
  const std::vector<double> first =
      string_between(coordinate(d.at, along), coordinate(smooth, along), reach);
  const std::vector<double> second =
      string_between(coordinate(d.at, across), coordinate(smooth, across), reach);
  const std::vector<double> round_first = centred_smooth(first, string_rounding_frames);
  const std::vector<double> round_second = centred_smooth(second, string_rounding_frames);
  for (std::size_t i = 1; i + 1 < views.size(); ++i) {
    const point drawn = round_first[i] * along + round_second[i] * across;
    const point turned = turned_view(own[i], d.e[i], d.f[i], drawn - d.at[i]);
    if (turned != own[i]) out[i] = length(views[i]) * turned;
  }
  return out;
}

std::vector<double> steady_turns(std::span<const double> turns, double max_degrees, double width) {
  const double n = static_cast<double>(turns.size());
  // A Gaussian of width w has the slope 1 / (w sqrt(2 pi)) at most: a lean
  // from -max to max needs no more than this width.
  const double widest = std::min(n, std::max(width, 2.0 * max_degrees / bank_lean_step_degrees));
  double w = std::max(width, 1.0);
  std::vector<double> leans = centred_smooth(turns, w);
  while (w < widest) {
    const double peak = largest_magnitude(leans);
    if (!(peak > 0.0) || largest_step(leans, max_degrees / peak) <= bank_lean_step_degrees) break;
    w = std::min(widest, 1.25 * w);
    leans = centred_smooth(turns, w);
  }
  return leans;
}
