#pragma once

// The fast evaluation of the default path: a clamped uniform B-spline sampled
// at evenly spaced parameter values.
//
// At each parameter only the order basis functions that can be nonzero there are
// computed: those of the knot span holding the parameter, order by order in a
// triangular table updated in place (the arrangement of de Boor's algorithm and
// of The NURBS Book's A2.2 BasisFuns), each value by the Cox-de Boor formula
// exactly as `blend` in spline/testing/bspline_literal.h forms it. Every other basis
// function is an exact zero there, so for finite control points the positions
// equal those of `bspline_literal` bit for bit, at O(order^2) instead of
// O(n 2^order) work per position.

#include "common/point.h"

#include <functional>
#include <span>
#include <vector>

// Told now and then how far bspline has come: position `position` (from 0) is
// being computed and `fraction` (0 to 1) of its work is done. It is told at the
// start of every position, and within a position of high order as its table
// of basis functions fills.
using spline_progress = std::function<void(int position, double fraction)>;

// A walk over `count` (at least 1) evenly spaced parameters from `begin` to
// `end`: each the one before plus (end - begin) / (count - 1), rounded as it
// accumulates, so that every sampler of a path lands on the same values.
struct parameter_walk {
  parameter_walk(double begin, double end, int count)
      : value(begin), step(count > 1 ? (end - begin) / static_cast<double>(count - 1) : 0.0) {}
  void advance() { value = value + step; }

  double value;  // the current parameter
  double step;
};

// All parameters of that walk; the last one is `end` itself.
std::vector<double> evenly_spaced_parameters(double begin, double end, int count);

// Samples the B-spline of order `order` (degree + 1) over control[0..n], with
// the knots of clamped_uniform_knots (spline/curve.h), at `num_output` (at
// least 1) evenly spaced parameters from 0 to n - order + 2; the last position
// is control[n] itself. Requires 1 <= order <= n + 1. `progress`, when set, is
// told how far it has come; the positions are the same, bit for bit, without it.
std::vector<point> bspline(int n, int order, std::span<const point> control, int num_output,
                           const spline_progress& progress);
