#include "spline/band_solve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The test is for exact zero, infinity or NaN; a tiny but finite pivot passes, with no tolerance
// applied.
bool usable_pivot(double pivot) { return pivot != 0.0 && std::isfinite(pivot); }

// The two overloads let `substitute` run unchanged on points and on the plain columns of
// `factor_cyclic`.
point divided(const point& p, double d) { return {p.x / d, p.y / d, p.z / d}; }
double divided(double v, double d) { return v / d; }

// Doolittle LU of an open band in place, without row exchanges: L's
// multipliers below the diagonal, U on and above it. False at a zero pivot.
bool factor_open(band_matrix& a) {
  const int n = a.size;
  for (int k = 0; k < n; ++k) {
    const double pivot = a.at(k, 0);
    if (!usable_pivot(pivot)) return false;
    const int last_row = std::min(n - 1, k + a.lower);
    const int last_column = std::min(n - 1, k + a.upper);
    for (int i = k + 1; i <= last_row; ++i) {
      const double multiplier = a.at(i, k - i) / pivot;
      a.at(i, k - i) = multiplier;
      if (multiplier == 0.0) continue;
      // Row k of U ends at k + upper, which is inside row i's band since i > k, so the update
      // never needs a place outside the band. For rows (4, 2) and (2, 3) the multiplier is 0.5 and
      // the last pivot 3 - 0.5 * 2 = 2.
      for (int j = k + 1; j <= last_column; ++j) a.at(i, j - i) -= multiplier * a.at(k, j - k);
    }
  }
  return true;
}

// Forward and back substitution with open-band factors; `V` is a double or a
// point.
template <typename V>
void substitute(const band_matrix& lu, std::span<V> x) {
  const int n = lu.size;
  for (int i = 0; i < n; ++i) {
    V sum = x[static_cast<std::size_t>(i)];
    for (int k = std::max(0, i - lu.lower); k < i; ++k) {
      // L's diagonal is an implied 1, so the forward sweep divides by nothing; the diagonal places
      // hold U's pivots.
      sum = sum - lu.at(i, k - i) * x[static_cast<std::size_t>(k)];
    }
    x[static_cast<std::size_t>(i)] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    V sum = x[static_cast<std::size_t>(i)];
    for (int j = i + 1; j <= std::min(n - 1, i + lu.upper); ++j) {
      sum = sum - lu.at(i, j - i) * x[static_cast<std::size_t>(j)];
    }
    x[static_cast<std::size_t>(i)] = divided(sum, lu.at(i, 0));
  }
}

// The remainder of a negative int is negative or zero in C++, hence the second step: for n = 5,
// column -1 gives -1, then 4, and column 6 gives 1.
int wrapped(int column, int n) { return ((column % n) + n) % n; }

// Gaussian elimination with partial pivoting of the dense b x b matrix `s`
// (row by row) in place. False when it is singular.
bool factor_dense(std::vector<double>& s, std::vector<int>& pivot, int b) {
  const auto at = [&](int r, int c) -> double& {
    return s[static_cast<std::size_t>(r) * static_cast<std::size_t>(b) +
             static_cast<std::size_t>(c)];
  };
  pivot.assign(static_cast<std::size_t>(b), 0);
  for (int k = 0; k < b; ++k) {
    int best = k;
    for (int r = k + 1; r < b; ++r) {
      if (std::abs(at(r, k)) > std::abs(at(best, k))) best = r;
    }
    pivot[static_cast<std::size_t>(k)] = best;
    if (best != k) {
      // Whole rows are exchanged, multipliers left of column k included, so that
      // `substitute_dense` may apply all exchanges before its forward sweep.
      for (int c = 0; c < b; ++c) std::swap(at(k, c), at(best, c));
    }
    if (!usable_pivot(at(k, k))) return false;
    for (int r = k + 1; r < b; ++r) {
      const double multiplier = at(r, k) / at(k, k);
      at(r, k) = multiplier;
      for (int c = k + 1; c < b; ++c) at(r, c) -= multiplier * at(k, c);
    }
  }
  return true;
}

void substitute_dense(const std::vector<double>& s, const std::vector<int>& pivot, int b,
                      std::span<point> x) {
  const auto at = [&](int r, int c) {
    return s[static_cast<std::size_t>(r) * static_cast<std::size_t>(b) +
             static_cast<std::size_t>(c)];
  };
  // The exchanges are replayed in the order they were made, as a later one may move a row already
  // moved.
  for (int k = 0; k < b; ++k) {
    std::swap(x[static_cast<std::size_t>(k)], x[static_cast<std::size_t>(pivot[k])]);
  }
  for (int r = 0; r < b; ++r) {
    for (int c = 0; c < r; ++c) x[r] = x[r] - at(r, c) * x[c];
  }
  for (int r = b - 1; r >= 0; --r) {
    for (int c = r + 1; c < b; ++c) x[r] = x[r] - at(r, c) * x[c];
    x[r] = divided(x[r], at(r, r));
  }
}

// Splits the first n1 rows of the cyclic band `a` into `f.lu` (the open band)
// and `f.coupling` (the entries in the last `f.border` columns). Inside those
// rows an entry that does not wrap and lands before column n1 belongs to the
// open band; every other lands in the border columns.
void split_leading_rows(const band_matrix& a, int n1, band_factors& f) {
  const int m = a.size;
  const int b = f.border;
  f.lu = band_matrix(n1, a.lower, a.upper);
  f.coupling.assign(static_cast<std::size_t>(n1) * static_cast<std::size_t>(b), 0.0);
  for (int i = 0; i < n1; ++i) {
    for (int d = -a.lower; d <= a.upper; ++d) {
      const double value = a.at(i, d);
      if (value == 0.0) continue;
      const int column = i + d;
      if (column >= 0 && column < n1) {
        f.lu.at(i, d) = value;
      } else {
        const int c = wrapped(column, m) - n1;
        f.coupling[static_cast<std::size_t>(i) * static_cast<std::size_t>(b) +
                   static_cast<std::size_t>(c)] += value;
      }
    }
  }
}

// coupling = A11^-1 A12, one border column at a time, with A11 factored in `f.lu`.
void solve_coupling(int n1, band_factors& f) {
  const int b = f.border;
  std::vector<double> column(static_cast<std::size_t>(n1));
  for (int c = 0; c < b; ++c) {
    for (int i = 0; i < n1; ++i) column[i] = f.coupling[static_cast<std::size_t>(i * b + c)];
    substitute<double>(f.lu, column);
    for (int i = 0; i < n1; ++i) f.coupling[static_cast<std::size_t>(i * b + c)] = column[i];
  }
}

// schur = A22 - A21 coupling, from the last `f.border` rows of `a`.
void form_schur(const band_matrix& a, int n1, band_factors& f) {
  const int m = a.size;
  const int b = f.border;
  f.schur.assign(static_cast<std::size_t>(b) * static_cast<std::size_t>(b), 0.0);
  for (int r = 0; r < b; ++r) {
    const int i = n1 + r;
    for (int d = -a.lower; d <= a.upper; ++d) {
      const double value = a.at(i, d);
      if (value == 0.0) continue;
      const int col = wrapped(i + d, m);
      double* row = &f.schur[static_cast<std::size_t>(r * b)];
      if (col >= n1) {
        row[col - n1] += value;
      } else {
        const double* y = &f.coupling[static_cast<std::size_t>(col * b)];
        for (int c = 0; c < b; ++c) row[c] -= value * y[c];
      }
    }
  }
}

// The cyclic band's factors: its first n1 rows and columns as an open band,
// the border the last b (see the header).
std::optional<band_factors> factor_cyclic(const band_matrix& a) {
  const int m = a.size;
  const int b = std::min(m, std::max(a.lower, a.upper));
  const int n1 = m - b;
  band_factors f;
  f.border = b;
  f.matrix = a;
  split_leading_rows(a, n1, f);
  if (!factor_open(f.lu)) return std::nullopt;
  solve_coupling(n1, f);
  form_schur(a, n1, f);
  if (!factor_dense(f.schur, f.pivot, b)) return std::nullopt;
  return f;
}

void solve_cyclic(const band_factors& f, std::span<point> x) {
  const band_matrix& a = f.matrix;
  const int m = a.size;
  const int b = f.border;
  const int n1 = m - b;
  std::span<point> inner = x.first(static_cast<std::size_t>(n1));
  std::span<point> outer = x.subspan(static_cast<std::size_t>(n1));
  // `inner` now holds A11^-1 times its right-hand side, which the border rows need before their
  // own unknowns can be found.
  substitute<point>(f.lu, inner);
  for (int r = 0; r < b; ++r) {
    const int i = n1 + r;
    for (int d = -a.lower; d <= a.upper; ++d) {
      const int col = wrapped(i + d, m);
      // Border columns are skipped since `schur` already accounts for them.
      if (col < n1) outer[r] = outer[r] - a.at(i, d) * inner[col];
    }
  }
  substitute_dense(f.schur, f.pivot, b, outer);
  // With the border known, each inner unknown loses the coupling's share of it, which spares a
  // second banded solve.
  for (int i = 0; i < n1; ++i) {
    const double* y = &f.coupling[static_cast<std::size_t>(i * b)];
    for (int c = 0; c < b; ++c) inner[i] = inner[i] - y[c] * outer[c];
  }
}

}  // namespace

// Entries start at zero, and places of an open band that fall outside the matrix keep a slot, so
// each row has the same stride.
band_matrix::band_matrix(int rows, int below, int above, bool wraps)
    : size(rows),
      lower(below),
      upper(above),
      cyclic(wraps),
      entries(static_cast<std::size_t>(rows) * static_cast<std::size_t>(below + above + 1), 0.0) {}

std::optional<band_factors> factor_band(const band_matrix& a) {
  if (a.cyclic) return factor_cyclic(a);
  band_factors f;
  // `matrix` keeps its non-cyclic default here, and that is how `solve_band` recognizes open
  // factors.
  f.lu = a;
  if (!factor_open(f.lu)) return std::nullopt;
  return f;
}

void solve_band(const band_factors& factors, std::span<point> rhs) {
  if (factors.matrix.cyclic) {
    solve_cyclic(factors, rhs);
  } else {
    substitute<point>(factors.lu, rhs);
  }
}
