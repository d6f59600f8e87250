// The kernels for AVX2 (geometry/loops.h), four lanes of doubles at a time:
// the 4x4 matrix products, one group of four elements per vector. Each lane
// is still its own element's sum in the formula's order; every product is of
// two floats, exact in double, so a multiply-add of one with the running sum
// rounds exactly as the addition would. The factors that each group's sum
// takes one at a time are widened four at a time, stored and loaded again
// spread over the four lanes (a load, where spreading them in registers
// takes a shuffle across the halves of the vector each). Built with AVX2's
// flags, and chosen only where the CPU runs them.
#include <immintrin.h>

#include "geometry/loops.h"

namespace geometry::detail {
namespace {

// The sum of factor[k] * group[k] over k = 0 to 3 in increasing k, lane by
// lane: the portable formulas' LeftToRight, with each product after the first
// added by a multiply-add (GEOMETRY_REGROUPED_FOR_TESTING, a negative control
// only, adds the products in LeftToRight's other order instead).
GEOMETRY_ALWAYS_INLINE inline __m256d SumOfProducts(const __m256d (&factor)[4],
                                                    const __m256d (&group)[4]) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  __m256d p[4];
  for (int k = 0; k < 4; ++k) p[k] = _mm256_mul_pd(factor[k], group[k]);
  return _mm256_add_pd(_mm256_add_pd(p[0], p[1]), _mm256_add_pd(p[2], p[3]));
#else
  __m256d sum = _mm256_mul_pd(factor[0], group[0]);
  for (int k = 1; k < 4; ++k) sum = _mm256_fmadd_pd(factor[k], group[k], sum);
  return sum;
#endif
}

// The four groups of a 4x4 matrix, widened.
GEOMETRY_ALWAYS_INLINE inline void Groups(const float* m, __m256d (&group)[4]) {
  for (int k = 0; k < 4; ++k)
    group[k] = _mm256_cvtps_pd(_mm_loadu_ps(m + 4 * k));
}

// Element k of the widened four at p, in all four lanes.
GEOMETRY_ALWAYS_INLINE inline void Spread(const double* p,
                                          __m256d (&factor)[4]) {
  for (int k = 0; k < 4; ++k) factor[k] = _mm256_broadcast_sd(p + k);
}

}  // namespace

void Matrix4ProductAvx2(const Matrix4* a, const Matrix4* b, Matrix4* out,
                        std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    // Both factors are read before the result is written, so that out may
    // be a or b.
    __m256d group[4], left[4];
    Groups(b[item].m, group);
    Groups(a[item].m, left);
    alignas(32) double wide[16];
    for (int i = 0; i < 4; ++i) _mm256_store_pd(wide + 4 * i, left[i]);
    // Group i of the product: a[4i + k] times group k of b, over k.
    for (int i = 0; i < 4; ++i) {
      __m256d factor[4];
      Spread(wide + 4 * i, factor);
      _mm_storeu_ps(out[item].m + 4 * i,
                    _mm256_cvtpd_ps(SumOfProducts(factor, group)));
    }
  }
}

void Matrix4TransformAvx2(const Matrix4* m, const Vector4* v, Vector4* out,
                          std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    __m256d group[4];
    Groups(m[item].m, group);
    alignas(32) double wide[4];
    _mm256_store_pd(wide, _mm256_cvtps_pd(_mm_loadu_ps(&v[item].x)));
    __m256d factor[4];
    Spread(wide, factor);
    _mm_storeu_ps(&out[item].x, _mm256_cvtpd_ps(SumOfProducts(factor, group)));
  }
}

}  // namespace geometry::detail
