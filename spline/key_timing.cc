#include "spline/key_timing.h"

#include "spline/hermite.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// One node of the Hermite curve: where, how far, and the slope there.
struct node {
  double frame;
  double distance;
  double slope = 0.0;
};

double secant(const node& a, const node& b) {
  return (b.distance - a.distance) / (b.frame - a.frame);
}

// The slope between two pieces of secants d0 and d1 and widths h0, h1: their
// weighted harmonic mean, zero unless both are positive.
double inner_slope(double h0, double d0, double h1, double d1) {
  if (!(d0 > 0.0) || !(d1 > 0.0)) return 0.0;
  return harmonic_slope(h0, d0, h1, d1);
}

// The slope at an end whose piece has width h0 and secant d0, the next piece
// h1 and d1: the three-point estimate, kept between 0 and 3 d0.
double end_slope(double h0, double d0, double h1, double d1) {
  const double m = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
  if (!(m > 0.0) || !(d0 > 0.0)) return 0.0;
  return std::min(m, 3.0 * d0);
}

// The slopes of every node not fixed by the caller (fixed_first, fixed_last).
void set_slopes(std::vector<node>& n, bool fixed_first, bool fixed_last, bool periodic) {
  const std::size_t last = n.size() - 1;
  const auto width = [&](std::size_t k) { return n[k + 1].frame - n[k].frame; };
  const auto rise = [&](std::size_t k) { return secant(n[k], n[k + 1]); };
  for (std::size_t k = 1; k < last; ++k) {
    n[k].slope = inner_slope(width(k - 1), rise(k - 1), width(k), rise(k));
  }
  if (periodic) {
    const double seam = inner_slope(width(last - 1), rise(last - 1), width(0), rise(0));
    n.front().slope = seam;
    n.back().slope = seam;
    return;
  }
  if (last == 1) {
    if (!fixed_first) n.front().slope = rise(0);
    if (!fixed_last) n.back().slope = rise(0);
    return;
  }
  if (!fixed_first) n.front().slope = end_slope(width(0), rise(0), width(1), rise(1));
  if (!fixed_last) {
    n.back().slope = end_slope(width(last - 1), rise(last - 1), width(last - 2), rise(last - 2));
  }
}

// The cubic Hermite piece from a to b at `frame`, held inside the distances
// of its ends so that rounding cannot step backwards.
double hermite(const node& a, const node& b, double frame) {
  return hermite_piece(a.frame, a.distance, a.slope, b.frame, b.distance, b.slope, frame);
}

// The distances at frames 1..count along the Hermite curve through `nodes`,
// waiting before the first and after the last.
void sample_nodes(const std::vector<node>& nodes, std::vector<double>& out, double before,
                  double after, bool eased, double ease, double first_key, double last_key) {
  std::size_t piece = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double f = static_cast<double>(i + 1);
    if (f <= first_key) {
      out[i] = before;
    } else if (f >= last_key) {
      out[i] = after;
    } else if (eased && f < nodes.front().frame) {
      out[i] = before + nodes.front().slope * eased_ramp(f - first_key, ease);
    } else if (eased && f > nodes.back().frame) {
      out[i] = after - nodes.back().slope * eased_ramp(last_key - f, ease);
    } else {
      while (piece + 2 < nodes.size() && f > nodes[piece + 1].frame) ++piece;
      out[i] = hermite(nodes[piece], nodes[piece + 1], f);
    }
    // Exact arithmetic never steps back; rounding, by an ulp, may.
    if (i > 0) out[i] = std::max(out[i], out[i - 1]);
  }
}

}  // namespace

double eased_ramp(double x, double n) {
  const double y = x / n;
  return n * (y * y * y - 0.5 * y * y * y * y);
}

bool ease_fits(std::span<const timing_key> keys, int ease_frames) {
  const double n = ease_frames;
  if (keys.size() == 2) return keys[1].frame - keys[0].frame - 2.0 * n > 0.0;
  return keys[1].frame - keys[0].frame - n > 0.0 &&
         keys[keys.size() - 1].frame - keys[keys.size() - 2].frame - n > 0.0;
}

std::vector<double> distances_by_frame(std::span<const timing_key> keys, int count, int ease_frames,
                                       bool periodic) {
  std::vector<double> out(static_cast<std::size_t>(std::max(count, 0)));
  const timing_key& first = keys.front();
  const timing_key& last = keys.back();
  std::vector<node> nodes;
  if (ease_frames > 0) {
    // The ramps' inner ends become the Hermite curve's ends, their slopes the
    // secants of the pieces beside them.
    const double n = ease_frames;
    double v = 0.0;
    double w = 0.0;
    if (keys.size() == 2) {
      v = w = (last.distance - first.distance) / (last.frame - first.frame - n);
    } else {
      v = (keys[1].distance - first.distance) / (keys[1].frame - first.frame - 0.5 * n);
      const timing_key& before_last = keys[keys.size() - 2];
      w = (last.distance - before_last.distance) / (last.frame - before_last.frame - 0.5 * n);
    }
    nodes.push_back({first.frame + n, first.distance + v * 0.5 * n, v});
    for (std::size_t k = 1; k + 1 < keys.size(); ++k) {
      nodes.push_back({keys[k].frame, keys[k].distance});
    }
    nodes.push_back({last.frame - n, last.distance - w * 0.5 * n, w});
    set_slopes(nodes, true, true, false);
    sample_nodes(nodes, out, first.distance, last.distance, true, n, first.frame, last.frame);
    return out;
  }
  for (const timing_key& k : keys) nodes.push_back({k.frame, k.distance});
  // A wait before the first key or after the last: the camera arrives at rest.
  const bool wait_first = !periodic && first.frame > 1.0;
  const bool wait_last = !periodic && last.frame < count;
  set_slopes(nodes, wait_first, wait_last, periodic);
  sample_nodes(nodes, out, first.distance, last.distance, false, 0.0, first.frame, last.frame);
  return out;
}
