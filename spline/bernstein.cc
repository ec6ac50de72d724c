#include "spline/bernstein.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Basis functions below this fraction of the largest are left out of a
// Bernstein sum: all 32767 of them together weigh less than 1e-16 of it.
constexpr double bernstein_cutoff = 1e-21;

}  // namespace

point bernstein_sum_by_ratios(const std::vector<point>& b, double x) {
  const int q = static_cast<int>(b.size()) - 1;
  const int mode = std::clamp(static_cast<int>(std::floor((q + 1) * x)), 0, q);
  point sum = b[static_cast<std::size_t>(mode)];
  double weights = 1.0;
  const auto add = [&](double w, int i) {
    const point& p = b[static_cast<std::size_t>(i)];
    sum = {sum.x + w * p.x, sum.y + w * p.y, sum.z + w * p.z};
    weights += w;
  };
  if (mode < q) {
    // B_{i+1} / B_i = (q - i) / (i + 1) * x / (1 - x), with x < 1 here.
    const double ratio = x / (1.0 - x);
    double w = 1.0;
    for (int i = mode; i < q; ++i) {
      w *= (q - i) / (i + 1.0) * ratio;
      if (!(w >= bernstein_cutoff)) break;
      add(w, i + 1);
    }
  }
  if (mode > 0) {
    // B_{i-1} / B_i = i / (q - i + 1) * (1 - x) / x, with x > 0 here.
    const double ratio = (1.0 - x) / x;
    double w = 1.0;
    for (int i = mode; i > 0; --i) {
      w *= i / (q - i + 1.0) * ratio;
      if (!(w >= bernstein_cutoff)) break;
      add(w, i - 1);
    }
  }
  return {sum.x / weights, sum.y / weights, sum.z / weights};
}
