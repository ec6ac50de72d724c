#pragma once

// The pieces of a piecewise cubic Hermite curve through keys (frame, value)
// shared by spline/key_timing.h and spline/keyed_values.h: the cubic between
// two keys with given slopes, and the Fritsch-Butland slope at a key between
// two pieces (the weighted harmonic mean of their secants, as in Moler's
// pchip). Which keys get that slope, and which zero, is the caller's rule.

// The weighted harmonic mean of the secants d0, d1 of the pieces of widths
// h0, h1 on either side of a key; d0 and d1 nonzero and of one sign.
double harmonic_slope(double h0, double d0, double h1, double d1);

// The cubic Hermite piece from (f0, v0) with slope m0 to (f1, v1) with slope
// m1 (f0 < f1) at `frame`, held between v0 and v1 so that rounding cannot
// overshoot.
double hermite_piece(double f0, double v0, double m0, double f1, double v1, double m1,
                     double frame);
