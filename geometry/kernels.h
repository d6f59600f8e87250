// The library's loops over arrays of items (not installed).
#ifndef GEOMETRY_KERNELS_H
#define GEOMETRY_KERNELS_H

#include <algorithm>
#include <cstddef>
#include <initializer_list>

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

}  // namespace geometry::detail

#endif  // GEOMETRY_KERNELS_H
