#pragma once
// Sine and cosine written here so that native and WebAssembly builds give the same bits (the C libraries
// of the two targets round them differently). The terrain's look hash takes the sine of arguments up to
// about 1e8, so the argument reduction carries π/2 to 168 bits.
//
// Limits: within an ulp or so for |x| < 2^28; beyond that still the same bits on every target, but the
// reduction runs out of exact products and accuracy falls off. NaN and ±Infinity give NaN.

namespace kelmarn {

double realSin(double x) noexcept;
double realCos(double x) noexcept;

// The sine with every argument reduced by adding the pieces of π/2 one by one: slower, and the reference
// that realSin's shorter reduction is held to, bit for bit.
double realSinCareful(double x) noexcept;

}  // namespace kelmarn
