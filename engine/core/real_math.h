#pragma once
// Real-valued logarithm, exponential and power, written here so that native and WebAssembly builds give
// the same bits: the C libraries of the two targets round their transcendental functions differently.
// Accurate to within a couple of units in the last place over the ranges the game uses.

namespace kelmarn {

// Natural logarithm: NaN below 0 or for NaN, -Infinity at 0, Infinity at Infinity.
double realLog(double x) noexcept;

// e^x: 0 for large negative x, Infinity for large positive x.
double realExp(double x) noexcept;

// x^y for any real exponent. Follows JavaScript's `**` for the cases the game can meet: y = 0 gives 1,
// x = 1 gives 1, x = 0 gives 0 for y > 0 and Infinity for y < 0, a negative x with a non-integer y gives
// NaN, a negative x with an integer y keeps the sign of an odd power.
double realPow(double x, double y) noexcept;

}  // namespace kelmarn
