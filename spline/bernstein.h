#pragma once

// Bernstein sums: the point at x in [0, 1] of the Bezier curve of q + 1
// points. Up to degree max_casteljau_degree by de Casteljau's algorithm,
// unrolled for each degree; beyond, with the basis functions formed outward
// from the largest by their ratios and divided by their sum (they sum to 1),
// leaving out those below a cutoff of the largest: O(q) at most, about
// 20 sqrt(q) at high degree. Inline, so that an evaluation loop keeps the
// low degrees' combinations in registers.

#include "common/point.h"

#include <array>
#include <type_traits>
#include <vector>

// The Bernstein sum of the q + 1 points `b` at x in [0, 1] by de Casteljau's
// algorithm: q (q + 1) / 2 convex combinations, in registers.
template <int q>
inline __attribute__((always_inline)) point de_casteljau(const point* b, double x) {
  const double keep = 1.0 - x;
  std::array<double, q + 1> px;
  std::array<double, q + 1> py;
  std::array<double, q + 1> pz;
#pragma GCC unroll 8
  for (int i = 0; i <= q; ++i) {
    px[i] = b[i].x;
    py[i] = b[i].y;
    pz[i] = b[i].z;
  }
#pragma GCC unroll 8
  for (int r = q; r >= 1; --r) {
#pragma GCC unroll 8
    for (int i = 0; i < r; ++i) {
      px[i] = keep * px[i] + x * px[i + 1];
      py[i] = keep * py[i] + x * py[i + 1];
      pz[i] = keep * pz[i] + x * pz[i + 1];
    }
  }
  return {px[0], py[0], pz[0]};
}

// The Bernstein sum of `b` (degree q = b.size() - 1) at x in [0, 1]: the
// basis functions formed outward from the largest by their ratios,
// divided by their sum, those below bernstein_cutoff of the largest left out.
point bernstein_sum_by_ratios(const std::vector<point>& b, double x);

// f(std::integral_constant<int, q>) for a degree q up to max_casteljau_degree
// (where de Casteljau's q (q + 1) / 2 convex combinations cost less than the
// ratios and divisions of bernstein_sum_by_ratios, and round no worse: within
// q epsilon of the largest point), else beyond().
inline constexpr int max_casteljau_degree = 6;

template <typename small, typename large>
inline __attribute__((always_inline)) auto by_degree(int q, const small& f, const large& beyond) {
  switch (q) {
    case 0:
      return f(std::integral_constant<int, 0>{});
    case 1:
      return f(std::integral_constant<int, 1>{});
    case 2:
      return f(std::integral_constant<int, 2>{});
    case 3:
      return f(std::integral_constant<int, 3>{});
    case 4:
      return f(std::integral_constant<int, 4>{});
    case 5:
      return f(std::integral_constant<int, 5>{});
    case max_casteljau_degree:
      return f(std::integral_constant<int, max_casteljau_degree>{});
    default:
      return beyond();
  }
}

// The Bernstein sum of `b` (degree b.size() - 1) at x in [0, 1].
inline __attribute__((always_inline)) point bernstein_sum(const std::vector<point>& b, double x) {
  return by_degree(
      static_cast<int>(b.size()) - 1,
      [&]<int q>(std::integral_constant<int, q>) { return de_casteljau<q>(b.data(), x); },
      [&] { return bernstein_sum_by_ratios(b, x); });
}
