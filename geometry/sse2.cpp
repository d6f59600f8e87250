// The kernels of the baseline set on x86 with SSE2 arithmetic
// (geometry/loops.h), two lanes of doubles at a time: the dot and cross
// products, lengths and normalisation, the quaternion product, the rotation
// matrices, the 3x3 matrix-vector product and the points, two items taken
// apart into one vector per component or element, one item per lane, and
// put together again; lengths and normalisation a block at a time, in
// passes over it. Each lane is still its own item's sum in the formula's
// order. SSE2 has no multiply-add: every product is of two floats, exact in
// double, so a product and then a sum round exactly as the formula's
// addition does. Built with the baseline's flags; empty elsewhere.
#include "geometry/loops.h"

#if defined(GEOMETRY_SSE2_KERNELS)

#include <emmintrin.h>

#include <cstddef>
#include <type_traits>

#include "geometry/kernel_formulas.h"

namespace geometry::detail {

// The instructions of the kernels' formulas (geometry/kernel_formulas.h).
template <>
struct LaneOps<2> {
  using V = __m128d;
  GEOMETRY_ALWAYS_INLINE static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V Add(V a, V b) { return _mm_add_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V MulAdd(V a, V b, V c) {
    return _mm_add_pd(_mm_mul_pd(a, b), c);
  }
  GEOMETRY_ALWAYS_INLINE static V MulSub(V a, V b, V c) {
    return _mm_sub_pd(_mm_mul_pd(a, b), c);
  }
  GEOMETRY_ALWAYS_INLINE static V Broadcast(double d) { return _mm_set1_pd(d); }
  GEOMETRY_ALWAYS_INLINE static V Negated(V a) {
    return _mm_xor_pd(a, _mm_set1_pd(-0.0));
  }
  GEOMETRY_ALWAYS_INLINE static V RoundedToFloat(V a) {
    return _mm_cvtps_pd(_mm_cvtpd_ps(a));
  }
};

namespace {

// The two floats in the lower half of f, widened.
GEOMETRY_ALWAYS_INLINE inline __m128d Low(__m128 f) { return _mm_cvtps_pd(f); }

// The two floats in the upper half of f, widened.
GEOMETRY_ALWAYS_INLINE inline __m128d High(__m128 f) {
  return _mm_cvtps_pd(_mm_movehl_ps(f, f));
}

// The two lanes of d, narrowed into the lower half.
GEOMETRY_ALWAYS_INLINE inline __m128 Narrow(__m128d d) {
  return _mm_cvtpd_ps(d);
}

// Two vectors' components, x, y and z, item j in lane j, widened: the six
// floats at item, read as floats 0-3 and 2-5 (no read past the two).
GEOMETRY_ALWAYS_INLINE inline void VectorsApart(const Vector3* item,
                                                __m128d (&c)[3]) {
  const float* in = &item->x;
  const __m128 first = _mm_loadu_ps(in);     // x0 y0 z0 x1
  const __m128 last = _mm_loadu_ps(in + 2);  // z0 x1 y1 z1
  const __m128 second =
      _mm_shuffle_ps(last, last, _MM_SHUFFLE(3, 3, 2, 1));  // x1 y1 z1 z1
  const __m128 xy = _mm_unpacklo_ps(first, second);         // x0 x1 y0 y1
  c[0] = Low(xy);
  c[1] = High(xy);
  c[2] = Low(_mm_unpackhi_ps(first, second));  // z0 z1
}

// Two vectors put together again from their components' results.
GEOMETRY_ALWAYS_INLINE inline void VectorsTogether(const __m128d (&c)[3],
                                                   Vector3* item) {
  const __m128 x = Narrow(c[0]), y = Narrow(c[1]), z = Narrow(c[2]);
  const __m128 xy = _mm_unpacklo_ps(x, y);  // x0 y0 x1 y1
  const __m128 zx = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));  // z0 . x1
  const __m128 yz = _mm_unpacklo_ps(y, z);  // y0 z0 y1 z1
  float* to = &item->x;
  _mm_storeu_ps(to, _mm_shuffle_ps(xy, zx, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeh_pi(reinterpret_cast<__m64*>(to + 4), yz);
}

// Two quaternions' components, w, x, y and z, item j in lane j, widened.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsApart(const Quaternion* item,
                                                    __m128d (&c)[4]) {
  const __m128 q0 = _mm_loadu_ps(&item[0].w), q1 = _mm_loadu_ps(&item[1].w);
  const __m128 wx = _mm_unpacklo_ps(q0, q1);  // w0 w1 x0 x1
  const __m128 yz = _mm_unpackhi_ps(q0, q1);  // y0 y1 z0 z1
  c[0] = Low(wx);
  c[1] = High(wx);
  c[2] = Low(yz);
  c[3] = High(yz);
}

// Two quaternions put together again from their components' results.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsTogether(const __m128d (&c)[4],
                                                       Quaternion* item) {
  const __m128 wx = _mm_movelh_ps(Narrow(c[0]), Narrow(c[1]));  // w0 w1 x0 x1
  const __m128 yz = _mm_movelh_ps(Narrow(c[2]), Narrow(c[3]));  // y0 y1 z0 z1
  _mm_storeu_ps(&item[0].w, _mm_shuffle_ps(wx, yz, _MM_SHUFFLE(2, 0, 2, 0)));
  _mm_storeu_ps(&item[1].w, _mm_shuffle_ps(wx, yz, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Two 3x3 matrices put together again from the results of their nine
// elements, element k of item j in lane j of e[k]: elements 0-3 and 4-7
// interleaved into one vector per item, element 8 stored alone.
GEOMETRY_ALWAYS_INLINE inline void MatricesTogether(const __m128d (&e)[9],
                                                    Matrix3* item) {
  float* first = item[0].m;
  float* second = item[1].m;
  for (int k = 0; k < 8; k += 4) {
    const __m128 lo = _mm_unpacklo_ps(Narrow(e[k]), Narrow(e[k + 1]));
    const __m128 hi = _mm_unpacklo_ps(Narrow(e[k + 2]), Narrow(e[k + 3]));
    _mm_storeu_ps(first + k, _mm_movelh_ps(lo, hi));
    _mm_storeu_ps(second + k, _mm_movehl_ps(hi, lo));
  }
  const __m128 last = Narrow(e[8]);
  _mm_store_ss(first + 8, last);
  _mm_store_ss(second + 8, _mm_shuffle_ps(last, last, 1));
}

// Two 3x3 matrices' nine elements, element k of item j in lane j of e[k],
// widened: each matrix read as floats 0-3, 4-7 and 8.
GEOMETRY_ALWAYS_INLINE inline void MatricesApart(const Matrix3* item,
                                                 __m128d (&e)[9]) {
  const float* first = item[0].m;
  const float* second = item[1].m;
  for (int k = 0; k < 8; k += 4) {
    const __m128 a = _mm_loadu_ps(first + k), b = _mm_loadu_ps(second + k);
    const __m128 lo = _mm_unpacklo_ps(a, b);  // elements k and k + 1
    const __m128 hi = _mm_unpackhi_ps(a, b);  // k + 2 and k + 3
    e[k] = Low(lo);
    e[k + 1] = High(lo);
    e[k + 2] = Low(hi);
    e[k + 3] = High(hi);
  }
  e[8] = Low(_mm_unpacklo_ps(_mm_load_ss(first + 8), _mm_load_ss(second + 8)));
}

// The squared lengths of two vectors, components c, rounded to float, in
// the lower half.
GEOMETRY_ALWAYS_INLINE inline __m128 SquaredLengths(const __m128d (&c)[3]) {
  return Narrow(SumOfProducts(c, c));
}

// FastInvSqrt of the two floats in the lower half of squared: half of each
// rounded to float, the first estimate from their bits (0x5F3759DF minus
// the bits shifted right by one, arithmetically, modulo 2^32) and the Newton
// step, lane by lane, rounded to float and widened again.
GEOMETRY_ALWAYS_INLINE inline __m128d InverseSqrts(__m128 squared) {
  const __m128d half = Low(Narrow(_mm_mul_pd(Low(squared), _mm_set1_pd(0.5))));
  const __m128i shifted = _mm_srai_epi32(_mm_castps_si128(squared), 1);
  const __m128d y =
      Low(_mm_castsi128_ps(_mm_sub_epi32(_mm_set1_epi32(0x5F3759DF), shifted)));
  // y (1.5 - (half y) y): (half y) y rounded, then subtracted
  const __m128d step = _mm_mul_pd(_mm_mul_pd(half, y), y);
  return Low(Narrow(_mm_mul_pd(y, _mm_sub_pd(_mm_set1_pd(1.5), step))));
}

// The squared lengths of the m vectors at v (m even, at most kBlock), two at
// a time.
template <typename Count>
GEOMETRY_ALWAYS_INLINE inline void SquaredLengthsOfBlock(
    const Vector3* v, Count m, __m128 (&squared)[kBlock / 2]) {
  for (std::size_t j = 0; j < m; j += 2) {
    __m128d c[3];
    VectorsApart(v + j, c);
    squared[j / 2] = SquaredLengths(c);
  }
}

// The whole pairs of n items, a block of up to kBlock items at a time: each
// operation over them runs in passes over the block, each pass two items at
// a time, whose shorter chains of dependent instructions let the CPU run more
// items side by side than one pass through a whole item's chain does.
// Whole blocks are run with their size a constant, so that the compiler can
// unroll their passes.
template <typename Block>
GEOMETRY_ALWAYS_INLINE inline std::size_t InBlocksOfPairs(std::size_t n,
                                                          Block block) {
  const std::size_t pairs = n - n % 2;
  std::size_t i = 0;
  for (; i + kBlock <= pairs; i += kBlock)
    block(i, std::integral_constant<std::size_t, kBlock>());
  if (i < pairs) block(i, pairs - i);
  return pairs;
}

}  // namespace

void LengthSse2(const Vector3* v, float* out, std::size_t n) {
  // The squared lengths, then 1 / FastInvSqrt of each, lane by lane; an odd
  // last item alone.
  const std::size_t pairs = InBlocksOfPairs(n, [&](std::size_t i, auto m) {
    __m128 squared[kBlock / 2];
    SquaredLengthsOfBlock(v + i, m, squared);
    for (std::size_t j = 0; j < m; j += 2) {
      const __m128d length =
          _mm_div_pd(_mm_set1_pd(1.0), InverseSqrts(squared[j / 2]));
      _mm_storel_pi(reinterpret_cast<__m64*>(out + i + j), Narrow(length));
    }
  });
  if (pairs < n)
    out[pairs] = ApproximateLength<Plain>(v[pairs].x, v[pairs].y, v[pairs].z);
}

void NormalizeSse2(Vector3* v, std::size_t n) {
  // The squared lengths, then FastInvSqrt of each, then each component times
  // it, lane by lane; an odd last item alone.
  const std::size_t pairs = InBlocksOfPairs(n, [&](std::size_t i, auto m) {
    __m128 squared[kBlock / 2];
    SquaredLengthsOfBlock(v + i, m, squared);
    __m128d factor[kBlock / 2];
    for (std::size_t j = 0; j < m / 2; ++j)
      factor[j] = InverseSqrts(squared[j]);
    for (std::size_t j = 0; j < m; j += 2) {
      __m128d c[3];
      VectorsApart(v + i + j, c);
      for (__m128d& component : c)
        component = _mm_mul_pd(component, factor[j / 2]);
      VectorsTogether(c, v + i + j);
    }
  });
  if (pairs < n) {
    Vector3& last = v[pairs];
    ScaleToApproximateUnit<Plain>(last.x, last.y, last.z);
  }
}

void Matrix3TransformSse2(const Matrix3* m, const Vector3* v, Vector3* out,
                          std::size_t n) {
  // Two at a time, one lane each; the rest one at a time.
  const std::size_t i = TransformedVectors<2>(
      m, v, out, n,
      [](const Matrix3* p, __m128d(&e)[9]) { MatricesApart(p, e); },
      [](const Vector3* q, __m128d(&c)[3]) { VectorsApart(q, c); },
      [](const __m128d(&c)[3], Vector3* q) { VectorsTogether(c, q); });
  if (i < n) out[i] = TransformOf<Plain>(m[i], v[i]);
}

void DotSse2(const Vector3* a, const Vector3* b, float* out, std::size_t n) {
  // Two at a time, their x, y and z taken apart into three vectors.
  DotProducts<2>(
      a, b, out, n,
      [](const Vector3* v, __m128d(&c)[3]) { VectorsApart(v, c); },
      [](float* f, __m128d d) {
        _mm_storel_pi(reinterpret_cast<__m64*>(f), Narrow(d));
      });
}

void CrossSse2(const Vector3* a, const Vector3* b, Vector3* out,
               std::size_t n) {
  // Two at a time, taken apart into three vectors and put together again.
  CrossProducts<2, 1>(
      a, b, out, n,
      [](const Vector3* v, __m128d(&c)[3]) { VectorsApart(v, c); },
      [](const __m128d(&c)[3], Vector3* v) { VectorsTogether(c, v); });
}

void QuaternionProductSse2(const Quaternion* a, const Quaternion* b,
                           Quaternion* out, std::size_t n) {
  // Two products at a time, taken apart into components; the rest one at a
  // time.
  QuaternionProducts<2>(
      a, b, out, 0, n,
      [](const Quaternion* q, __m128d(&c)[4]) { QuaternionsApart(q, c); },
      [](const __m128d(&c)[4], Quaternion* q) { QuaternionsTogether(c, q); });
}

void TurnSse2(const Quaternion* q, const Vector3* v, Vector3* out,
              std::size_t n) {
  // Two at a time, one lane each, taken apart into components and put
  // together again.
  EachTurned<2>(
      q, v, out, n,
      [](const Quaternion* item, __m128d(&c)[4]) { QuaternionsApart(item, c); },
      [](const Vector3* item, __m128d(&c)[3]) { VectorsApart(item, c); },
      [](const __m128d(&c)[3], Vector3* item) { VectorsTogether(c, item); });
}

void TurnManySse2(const Quaternion& q, const Vector3* v, Vector3* out,
                  std::size_t n) {
  // Two at a time, one lane each, the quaternion's components in every
  // lane.
  AllTurned<2>(
      q, v, out, n,
      [](const Vector3* item, __m128d(&c)[3]) { VectorsApart(item, c); },
      [](const __m128d(&c)[3], Vector3* item) { VectorsTogether(c, item); });
}

void ToMatrixSse2(const Quaternion* q, Matrix3* out, std::size_t n) {
  // Two quaternions at a time, one lane each: their components taken apart,
  // the nine elements computed lane by lane, and put together again.
  RotationMatrices<2>(
      q, out, n,
      [](const Quaternion* item, __m128d(&c)[4]) { QuaternionsApart(item, c); },
      [](const __m128d(&e)[9], Matrix3* m) { MatricesTogether(e, m); });
}

void Matrix4PlaceSse2(const Matrix4& m, const Vector3* p, float w, Vector3* out,
                      std::size_t n) {
  // Two points at a time, their x, y and z taken apart into three vectors.
  PlacedPoints<2, 1>(
      m, p, w, out, n,
      [](const Vector3* q, __m128d(&c)[3]) { VectorsApart(q, c); },
      [](const __m128d(&c)[3], Vector3* q) { VectorsTogether(c, q); });
}

}  // namespace geometry::detail

#endif  // GEOMETRY_SSE2_KERNELS
