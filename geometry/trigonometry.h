// The sines and cosines of blocks of floats, for the loops over arrays (not
// installed): the floats that SingleSin and SingleCos give, computed in
// vector registers instead of one call each.
#ifndef GEOMETRY_TRIGONOMETRY_H
#define GEOMETRY_TRIGONOMETRY_H

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geometry/numeric.h"

namespace geometry::detail {

// out[i] = the float of sin(x[i] + quarter_turns * pi / 2), for i < n <=
// block: SingleSin(x[i]) for no quarter turn, SingleCos(x[i]) for one.
//
// For 2^-20 <= |x| <= 2^14, x less the nearest multiple k of pi/2 (pi/2 in
// three parts, the first two of 24 bits, so that k times them is exact) leaves
// r, |r| <= pi/4, whose sine or cosine (chosen and signed by k + quarter_turns
// modulo 4) the Taylor polynomials to r^13 and r^14 give within a relative
// error below 2^-44. That value settles the float unless its neighbourhood of
// relative size 2^-34 holds a rounding boundary (for about one argument in
// 1000); then, and for every other x, the standard function decides. That
// this gives the standard function's float for every float is checked by
// tools/exhaustive_sin_cos.cpp.
template <unsigned quarter_turns, typename Store, std::size_t block>
GEOMETRY_ALWAYS_INLINE inline void ShiftedSines(const float (&x)[block],
                                                float (&out)[block],
                                                std::size_t n) {
  // The float the value rounds to from below and from above its
  // neighbourhood; high is a NaN where the polynomial does not apply.
  float low[block], high[block];
  for (std::size_t i = 0; i < n; ++i) {
    // Branch-free, lanes chosen by masks, so that the loop vectorises.
    const std::uint64_t bits = BitCast<std::uint64_t>(Wide(x[i]));
    const double a = BitCast<double>(bits & 0x7FFFFFFFFFFFFFFFu);
    const bool covered = (a >= 0x1p-20) & (a <= 0x1p14);
    const std::uint64_t lane = 0u - static_cast<std::uint64_t>(covered);
    const double w = BitCast<double>(bits & lane);
    // Adding 1.5 * 2^52 rounds to an integer, whose low bits are k's.
    const double shifted = w * 0x1.45f306dc9c883p-1 + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const std::uint64_t quadrant =
        BitCast<std::uint64_t>(shifted) + quarter_turns;
    const double r = ((w - k * 0x1.921fb6p+0) - k * -0x1.777a5cp-25) -
                     k * -0x1.ee59d9cceba40p-50;
    const double u = r * r;
    // sin r = r (1 + u S(u)), cos r = 1 + u C(u), S and C to u^6.
    double s = u * -0x1.ae7f3e733b81fp-41 + 0x1.6124613a86d09p-33;
    s = u * s + -0x1.ae64567f544e4p-26;
    s = u * s + 0x1.71de3a556c734p-19;
    s = u * s + -0x1.a01a01a01a01ap-13;
    s = u * s + 0x1.1111111111111p-7;
    s = u * s + -0x1.5555555555555p-3;
    double c = u * -0x1.93974a8c07c9dp-37 + 0x1.1eed8eff8d898p-29;
    c = u * c + -0x1.27e4fb7789f5cp-22;
    c = u * c + 0x1.a01a01a01a01ap-16;
    c = u * c + -0x1.6c16c16c16c17p-10;
    c = u * c + 0x1.5555555555555p-5;
    c = u * c + -0.5;
    const std::uint64_t sine = BitCast<std::uint64_t>(r * (u * s + 1.0));
    const std::uint64_t cosine = BitCast<std::uint64_t>(u * c + 1.0);
    const std::uint64_t odd = 0u - (quadrant & 1u);
    // Negated in quadrants 2 and 3.
    const double y = BitCast<double>(((cosine & odd) | (sine & ~odd)) ^
                                     ((quadrant & 2u) << 62));
    const double margin =
        BitCast<double>(BitCast<std::uint64_t>(y) & 0x7FFFFFFFFFFFFFFFu) *
        0x1p-34;
    low[i] = Store::Rounded(y - margin);
    const std::uint32_t kept = 0u - static_cast<std::uint32_t>(covered);
    high[i] = BitCast<float>(
        (BitCast<std::uint32_t>(Store::Rounded(y + margin)) & kept) |
        (0x7FC00000u & ~kept));
  }
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = low[i] == high[i] ? low[i]
                               : (quarter_turns == 0 ? Sine<Store>(x[i])
                                                     : Cosine<Store>(x[i]));
  }
}

// out[i] = SingleSin(x[i]) for the first n items of a block.
template <typename Store, std::size_t block>
GEOMETRY_ALWAYS_INLINE inline void Sines(const float (&x)[block],
                                         float (&out)[block], std::size_t n) {
  ShiftedSines<0, Store>(x, out, n);
}

// out[i] = SingleCos(x[i]) for the first n items of a block.
template <typename Store, std::size_t block>
GEOMETRY_ALWAYS_INLINE inline void Cosines(const float (&x)[block],
                                           float (&out)[block], std::size_t n) {
  ShiftedSines<1, Store>(x, out, n);
}

}  // namespace geometry::detail

#endif  // GEOMETRY_TRIGONOMETRY_H
