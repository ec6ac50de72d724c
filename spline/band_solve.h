#pragma once

// Linear systems with a banded matrix, solved for points (three right-hand
// sides at once), never as dense systems.
//
// Open band: Gaussian elimination without pivoting (Doolittle LU confined to
// the band), O(n (lower + 1) (upper + 1)) work. Without pivoting it is stable
// for the collocation matrices of B-splines: they are totally positive, and
// for those the elimination needs no row exchanges (de Boor and Pinkus,
// "Backward error analysis for totally positive linear systems", 1977; de
// Boor, A Practical Guide to Splines, ch. XIII).
//
// Cyclic band (the matrix of a periodic spline, whose band wraps round from
// the last columns to the first): the last b = max(lower, upper) rows and
// columns are a border, so that the rest is an open band; the system is solved
// by block elimination with the Schur complement of that band (b solves with
// the banded factors, then a dense b x b system by Gaussian elimination with
// partial pivoting), O(n b (lower + upper + 1) + b^3) work.

#include "common/point.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// A square matrix whose row i holds entries only at columns i - lower to
// i + upper; with `cyclic`, those columns are taken modulo `size`.
struct band_matrix {
  band_matrix(int rows, int below, int above, bool wraps = false);

  // The entry of row `row` at column row + offset (-lower <= offset <= upper).
  double& at(int row, int offset) { return entries[index(row, offset)]; }
  double at(int row, int offset) const { return entries[index(row, offset)]; }

  int size;
  int lower;
  int upper;
  bool cyclic;
  std::vector<double> entries;  // row by row, lower + upper + 1 a row

 private:
  std::size_t index(int row, int offset) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(lower + upper + 1) +
           static_cast<std::size_t>(offset + lower);
  }
};

// The factors of a banded matrix, ready to solve with any right-hand side.
struct band_factors {
  // Open band: L (unit lower, below the diagonal) and U in the band's places.
  band_matrix lu{0, 0, 0};
  // Cyclic band: the open band of the first size - border rows factored in
  // `lu`; `coupling` = that band's inverse times the border columns (row by
  // row, `border` a row); `schur` the border's Schur complement factored with
  // partial pivoting (row by row), its row exchanges in `pivot`.
  int border = 0;
  std::vector<double> coupling;
  std::vector<double> schur;
  std::vector<int> pivot;
  band_matrix matrix{0, 0, 0};  // the matrix as given, for the border rows' coefficients
};

// Factors `a`. Nothing when a pivot is zero or not finite (a singular matrix,
// or one that needs row exchanges the open band does not make).
std::optional<band_factors> factor_band(const band_matrix& a);

// Solves A x = rhs with the factors of A, overwriting rhs with x.
void solve_band(const band_factors& factors, std::span<point> rhs);
