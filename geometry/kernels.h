// The library's loops over arrays of items (not installed).
#ifndef GEOMETRY_KERNELS_H
#define GEOMETRY_KERNELS_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "geometry/numeric.h"

// A kernel is a loop over raw arrays. On x86-64 it is built for AVX-512 and
// AVX2 besides the baseline and chosen by the CPU at load time. A kernel calls
// only always-inline functions (some compilers lose the bodies of ordinary
// inline functions called from the clones under link-time optimisation) and
// passes no vector types to or from functions (their calling convention
// differs between the clones).
#if defined(__x86_64__) && defined(GEOMETRY_MULTIVERSION)
#define GEOMETRY_KERNEL \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
// A few kernels also have a form written for AVX-512 (attributed
// GEOMETRY_AVX512), used where Avx512() says the CPU runs it.
#define GEOMETRY_AVX512_KERNELS 1
#define GEOMETRY_AVX512 __attribute__((target("avx512f,avx512vl,fma")))
#include <immintrin.h>
#else
#define GEOMETRY_KERNEL
#define GEOMETRY_AVX512_KERNELS 0
#endif

namespace geometry::detail {

// The number of items an operation over these arrays processes.
template <typename... Spans>
std::size_t Shortest(const Spans&... spans) {
  return std::min({spans.size()...});
}

#if GEOMETRY_AVX512_KERNELS
inline bool Avx512() {
  static const bool supported = __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512vl") &&
                                __builtin_cpu_supports("fma");
  return supported;
}
#endif

// The loops work through their arrays in blocks of this many items, each
// quantity of a block in its own array, so that the items of a block run side
// by side in vector registers.
constexpr std::size_t kBlock = 16;

// The number of items of the block starting at item i of n.
GEOMETRY_ALWAYS_INLINE inline std::size_t BlockSize(std::size_t i,
                                                    std::size_t n) {
  return n - i < kBlock ? n - i : kBlock;
}

// out[i] = SingleCos(x[i]) if cosine, else SingleSin(x[i]), for i < n <=
// kBlock: the same floats, in vector registers instead of one call each.
//
// For 2^-20 <= |x| <= 2^14, x less the nearest multiple k of pi/2 (pi/2 in
// three parts, the first two of 24 bits, so that k times them is exact) leaves
// r, |r| <= pi/4, whose sine or cosine (chosen and signed by k modulo 4) the
// Taylor polynomials to r^13 and r^14 give within a relative error below
// 2^-44. That value settles the float unless its neighbourhood of relative
// size 2^-34 holds a rounding boundary (for about one argument in 1000); then,
// and for every other x, the standard function decides. That this gives the
// standard function's float for every float is checked by
// tools/exhaustive_sin_cos.cpp.
template <bool cosine>
GEOMETRY_ALWAYS_INLINE inline void SinesOrCosines(const float* x, float* out,
                                                  std::size_t n) {
  // The float the value rounds to from below and from above its
  // neighbourhood; high is a NaN where the polynomial does not apply.
  float low[kBlock], high[kBlock];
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
        BitCast<std::uint64_t>(shifted) + (cosine ? 1u : 0u);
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
    const std::uint64_t cosine_bits = BitCast<std::uint64_t>(u * c + 1.0);
    const std::uint64_t odd = 0u - (quadrant & 1u);
    // Negated in quadrants 2 and 3.
    const double y = BitCast<double>(((cosine_bits & odd) | (sine & ~odd)) ^
                                     ((quadrant & 2u) << 62));
    const double margin =
        BitCast<double>(BitCast<std::uint64_t>(y) & 0x7FFFFFFFFFFFFFFFu) *
        0x1p-34;
    low[i] = Rounded<Plain>(y - margin);
    const std::uint32_t kept = 0u - static_cast<std::uint32_t>(covered);
    high[i] = BitCast<float>(
        (BitCast<std::uint32_t>(Rounded<Plain>(y + margin)) & kept) |
        (0x7FC00000u & ~kept));
  }
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = low[i] == high[i] ? low[i]
                               : Rounded<Plain>(cosine ? std::cos(Wide(x[i]))
                                                       : std::sin(Wide(x[i])));
  }
}

}  // namespace geometry::detail

#endif  // GEOMETRY_KERNELS_H
