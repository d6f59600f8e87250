// The kernels for AVX2 (geometry/loops.h), four lanes of doubles at a time:
// the matrix products, the points and the 3x3 matrix-vector product, one
// group of a product per vector, and the dot and cross products, the
// quaternion product and the rotation matrices, four items taken apart into
// one vector per component, one item per lane, and put together again. Each
// lane is still its own element's sum in the formula's order; every product
// is of two floats, exact in double, so a multiply-add of one with the
// running sum rounds exactly as the addition would. The factors that each
// group's sum takes one at a time are spread over the four lanes, some in
// registers (a shuffle across the halves of the vector each), the others
// widened four at a time, stored and loaded again spread (a load each). As
// many are spread in registers as keep the one port of Intel's AVX2 cores
// for such shuffles, which also takes a part of the conversions from
// registers, no busier than their two ports for the multiply-adds and
// conversions, by the count of each kernel's instructions on each port: all
// four factors of the matrix-vector product, two of each group of the 4x4
// product, one of each group of the 3x3 product, none of the points' or the
// 3x3 matrix-vector product's. That port is also why the points and the 3x3
// matrix-vector product take no items apart: the shuffles that would, with
// the conversions, keep it twice as busy as the other two. Built with AVX2's
// flags, and chosen only where the CPU runs them.
#include <immintrin.h>

#include "geometry/kernel_formulas.h"
#include "geometry/loops.h"

namespace geometry::detail {

// The instructions of the kernels' formulas (geometry/kernel_formulas.h).
template <>
struct LaneOps<4> {
  using V = __m256d;
  GEOMETRY_ALWAYS_INLINE static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V MulAdd(V a, V b, V c) {
    return _mm256_fmadd_pd(a, b, c);
  }
  GEOMETRY_ALWAYS_INLINE static V MulSub(V a, V b, V c) {
    return _mm256_fmsub_pd(a, b, c);
  }
  GEOMETRY_ALWAYS_INLINE static V Broadcast(double d) {
    return _mm256_set1_pd(d);
  }
  GEOMETRY_ALWAYS_INLINE static V Negated(V a) {
    return _mm256_xor_pd(a, _mm256_set1_pd(-0.0));
  }
  GEOMETRY_ALWAYS_INLINE static V RoundedToFloat(V a) {
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(a));
  }
};

namespace {

// The four groups of a 4x4 matrix, widened.
GEOMETRY_ALWAYS_INLINE inline void Groups(const float* m, __m256d (&group)[4]) {
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k)
    group[k] = _mm256_cvtps_pd(_mm_loadu_ps(m + 4 * k));
}

// Elements first to n - 1 of the widened floats at p, each in all four lanes
// of factor[k]: loaded spread.
template <int n>
GEOMETRY_ALWAYS_INLINE inline void Spread(const double* p, __m256d (&factor)[n],
                                          int first = 0) {
  for (int k = first; k < n; ++k) factor[k] = _mm256_broadcast_sd(p + k);
}

// Lane k of v in all four lanes: spread in registers.
template <int k>
GEOMETRY_ALWAYS_INLINE inline __m256d Lane(__m256d v) {
  return _mm256_permute4x64_pd(v, k * 0x55);
}

// The three groups of a 3x3 matrix, widened into lanes 0 to 2 (lane 3 holds
// a neighbouring element, and its sums are not stored). The last group is
// loaded from one float earlier and shifted down, so that no load reaches
// past the matrix.
GEOMETRY_ALWAYS_INLINE inline void Groups3(const float* m,
                                           __m256d (&group)[3]) {
  group[0] = _mm256_cvtps_pd(_mm_loadu_ps(m));
  group[1] = _mm256_cvtps_pd(_mm_loadu_ps(m + 3));
  const __m128 last = _mm_loadu_ps(m + 5);
  group[2] = _mm256_cvtps_pd(_mm_shuffle_ps(last, last, 0xF9));  // 1, 2, 3, 3
}

// Four quaternions' components, w, x, y and z, item j in lane j, widened.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsApart(const Quaternion* item,
                                                    __m256d (&c)[4]) {
  __m128 r[4];
  GEOMETRY_UNROLLED
  for (int j = 0; j < 4; ++j) r[j] = _mm_loadu_ps(&item[j].w);
  _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) c[k] = _mm256_cvtps_pd(r[k]);
}

// Four quaternions put together again from their components' results.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsTogether(const __m256d (&c)[4],
                                                       Quaternion* item) {
  __m128 r[4];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) r[k] = _mm256_cvtpd_ps(c[k]);
  _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
  GEOMETRY_UNROLLED
  for (int j = 0; j < 4; ++j) _mm_storeu_ps(&item[j].w, r[j]);
}

// Four 3x3 matrices put together again from the results of their nine
// elements, element k of item j in lane j of e[k]: elements 0-3 and 4-7
// transposed into one vector per item, element 8 stored alone.
GEOMETRY_ALWAYS_INLINE inline void MatricesTogether(const __m256d (&e)[9],
                                                    Matrix3* item) {
  __m128 r[9];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 9; ++k) r[k] = _mm256_cvtpd_ps(e[k]);
  _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
  _MM_TRANSPOSE4_PS(r[4], r[5], r[6], r[7]);
  const __m128 last[4] = {r[8], _mm_permute_ps(r[8], 1),
                          _mm_permute_ps(r[8], 2), _mm_permute_ps(r[8], 3)};
  GEOMETRY_UNROLLED
  for (int j = 0; j < 4; ++j) {
    float* m = item[j].m;
    _mm_storeu_ps(m, r[j]);
    _mm_storeu_ps(m + 4, r[4 + j]);
    _mm_store_ss(m + 8, last[j]);
  }
}

// Four points' coordinates, x, y and z, item j in lane j, widened: floats
// 3j + c of the twelve at item.
GEOMETRY_ALWAYS_INLINE inline void VectorsApart(const Vector3* item,
                                                __m256d (&c)[3]) {
  const float* in = &item->x;
  const __m128 r0 = _mm_loadu_ps(in);      // x0 y0 z0 x1
  const __m128 r1 = _mm_loadu_ps(in + 4);  // y1 z1 x2 y2
  const __m128 r2 = _mm_loadu_ps(in + 8);  // z2 x3 y3 z3
  const __m128 x21 = _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(0, 1, 0, 2));
  const __m128 y01 = _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(0, 0, 0, 1));
  const __m128 y12 = _mm_shuffle_ps(r1, r2, _MM_SHUFFLE(0, 2, 0, 3));
  const __m128 z01 = _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(0, 1, 0, 2));
  c[0] = _mm256_cvtps_pd(_mm_shuffle_ps(r0, x21, _MM_SHUFFLE(2, 0, 3, 0)));
  c[1] = _mm256_cvtps_pd(_mm_shuffle_ps(y01, y12, _MM_SHUFFLE(2, 0, 2, 0)));
  c[2] = _mm256_cvtps_pd(_mm_shuffle_ps(z01, r2, _MM_SHUFFLE(3, 0, 2, 0)));
}

// Four points put together again from their coordinates' results.
GEOMETRY_ALWAYS_INLINE inline void VectorsTogether(const __m256d (&c)[3],
                                                   Vector3* item) {
  const __m128 x = _mm256_cvtpd_ps(c[0]);
  const __m128 y = _mm256_cvtpd_ps(c[1]);
  const __m128 z = _mm256_cvtpd_ps(c[2]);
  const auto pick = [](__m128 first, __m128 second) {
    return _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
  };
  float* to = &item->x;
  _mm_storeu_ps(to, pick(_mm_shuffle_ps(x, y, _MM_SHUFFLE(0, 0, 0, 0)),
                         _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0))));
  _mm_storeu_ps(to + 4, pick(_mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1)),
                             _mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 2, 2, 2))));
  _mm_storeu_ps(to + 8, pick(_mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2)),
                             _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 3, 3, 3))));
}

// n groups of three floats, the low three of each r[i], at to + 3 i: each
// stored as four floats over the start of the next, which is stored after
// it, and the last as two and one, so that nothing past them is written.
template <int n>
GEOMETRY_ALWAYS_INLINE inline void StoredInTurn(float* to,
                                                const __m128 (&r)[n]) {
  GEOMETRY_UNROLLED
  for (int i = 0; i + 1 < n; ++i) _mm_storeu_ps(to + 3 * i, r[i]);
  float* last = to + 3 * (n - 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(last),
                   _mm_castps_si128(r[n - 1]));
  _mm_store_ss(last + 2, _mm_movehl_ps(r[n - 1], r[n - 1]));
}

}  // namespace

void DotAvx2(const Vector3* a, const Vector3* b, float* out, std::size_t n) {
  // Four at a time, their x, y and z taken apart into three vectors.
  DotProducts<4>(
      a, b, out, n,
      [](const Vector3* v, __m256d(&c)[3]) { VectorsApart(v, c); },
      [](float* f, __m256d d) { _mm_storeu_ps(f, _mm256_cvtpd_ps(d)); });
}

void CrossAvx2(const Vector3* a, const Vector3* b, Vector3* out,
               std::size_t n) {
  // Four at a time, taken apart into three vectors and put together again.
  CrossProducts<4, 1>(
      a, b, out, n,
      [](const Vector3* v, __m256d(&c)[3]) { VectorsApart(v, c); },
      [](const __m256d(&c)[3], Vector3* v) { VectorsTogether(c, v); });
}

void ToMatrixAvx2(const Quaternion* q, Matrix3* out, std::size_t n) {
  // Four quaternions at a time, one lane each: their components taken apart,
  // the nine elements computed lane by lane, and put together again.
  RotationMatrices<4>(
      q, out, n,
      [](const Quaternion* item, __m256d(&c)[4]) { QuaternionsApart(item, c); },
      [](const __m256d(&e)[9], Matrix3* m) { MatricesTogether(e, m); });
}

void Matrix4PlaceAvx2(const Matrix4& m, const Vector3* p, float w, Vector3* out,
                      std::size_t n) {
  // One point a vector, x, y and z in lanes 0 to 2, as the matrix-vector
  // product: its three coordinates and w times the matrix's four groups.
  const Matrix4 a = m;  // no output can change it
  __m256d group[4];
  Groups(a.m, group);
  const __m256d fourth = _mm256_set1_pd(Wide(w));
  std::size_t item = 0;
  for (; item + 4 <= n; item += 4) {
    // Four points' twelve floats widened before any result is written, so
    // that out may be p; each coordinate loaded spread.
    const float* in = &p[item].x;
    alignas(32) double wide[12];
    GEOMETRY_UNROLLED
    for (int k = 0; k < 3; ++k)
      _mm256_store_pd(wide + 4 * k, _mm256_cvtps_pd(_mm_loadu_ps(in + 4 * k)));
    __m128 r[4];
    GEOMETRY_UNROLLED
    for (int j = 0; j < 4; ++j) {
      __m256d factor[4];
      Spread(wide + 3 * j, factor);
      factor[3] = fourth;
      r[j] = _mm256_cvtpd_ps(SumOfProducts(factor, group));
    }
    StoredInTurn(&out[item].x, r);
  }
  for (; item < n; ++item) {
    const Vector4 r = TransformOf<Plain>(a, Vector4(p[item], w));
    out[item] = {r.x, r.y, r.z};
  }
}

void QuaternionProductAvx2(const Quaternion* a, const Quaternion* b,
                           Quaternion* out, std::size_t n) {
  // Four products at a time, taken apart into components; the rest one at a
  // time.
  QuaternionProducts<4>(
      a, b, out, 0, n,
      [](const Quaternion* q, __m256d(&c)[4]) { QuaternionsApart(q, c); },
      [](const __m256d(&c)[4], Quaternion* q) { QuaternionsTogether(c, q); });
}

void TurnAvx2(const Quaternion* q, const Vector3* v, Vector3* out,
              std::size_t n) {
  // Four at a time, one lane each, taken apart into components and put
  // together again.
  EachTurned<4>(
      q, v, out, n,
      [](const Quaternion* item, __m256d(&c)[4]) { QuaternionsApart(item, c); },
      [](const Vector3* item, __m256d(&c)[3]) { VectorsApart(item, c); },
      [](const __m256d(&c)[3], Vector3* item) { VectorsTogether(c, item); });
}

void TurnManyAvx2(const Quaternion& q, const Vector3* v, Vector3* out,
                  std::size_t n) {
  // Four at a time, one lane each, the quaternion's components in every
  // lane.
  AllTurned<4>(
      q, v, out, n,
      [](const Vector3* item, __m256d(&c)[3]) { VectorsApart(item, c); },
      [](const __m256d(&c)[3], Vector3* item) { VectorsTogether(c, item); });
}

void Matrix4ProductAvx2(const Matrix4* a, const Matrix4* b, Matrix4* out,
                        std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    // Both factors are read before the result is written, so that out may
    // be a or b.
    __m256d group[4], left[4];
    Groups(b[item].m, group);
    Groups(a[item].m, left);
    alignas(32) double wide[16];
    GEOMETRY_UNROLLED
    for (int i = 0; i < 4; ++i) _mm256_store_pd(wide + 4 * i, left[i]);
    // Group i of the product: a[4i + k] times group k of b, over k; the
    // first two factors spread in registers, the others loaded spread.
    GEOMETRY_UNROLLED
    for (int i = 0; i < 4; ++i) {
      __m256d factor[4] = {Lane<0>(left[i]), Lane<1>(left[i])};
      Spread(wide + 4 * i, factor, 2);
      _mm_storeu_ps(out[item].m + 4 * i,
                    _mm256_cvtpd_ps(SumOfProducts(factor, group)));
    }
  }
}

void Matrix3ProductAvx2(const Matrix3* a, const Matrix3* b, Matrix3* out,
                        std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    // Both factors are read before the result is written, so that out may
    // be a or b.
    __m256d group[3];
    Groups3(b[item].m, group);
    const float* x = a[item].m;
    alignas(32) double wide[12];
    const __m256d left[2] = {_mm256_cvtps_pd(_mm_loadu_ps(x)),
                             _mm256_cvtps_pd(_mm_loadu_ps(x + 4))};
    _mm256_store_pd(wide, left[0]);
    _mm256_store_pd(wide + 4, left[1]);
    wide[8] = Wide(x[8]);
    // Group i of the product: a[3i + k] times group k of b, over k, the
    // first factor (elements 0, 3 and 6: lanes 0 and 3 of the first half
    // and lane 2 of the second) spread in registers, the others loaded
    // spread.
    const __m256d first[3] = {Lane<0>(left[0]), Lane<3>(left[0]),
                              Lane<2>(left[1])};
    __m128 row[3];
    GEOMETRY_UNROLLED
    for (int i = 0; i < 3; ++i) {
      __m256d factor[3] = {first[i]};
      Spread(wide + 3 * i, factor, 1);
      row[i] = _mm256_cvtpd_ps(SumOfProducts(factor, group));
    }
    StoredInTurn(out[item].m, row);
  }
}

void Matrix3TransformAvx2(const Matrix3* m, const Vector3* v, Vector3* out,
                          std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    __m256d group[3];
    Groups3(m[item].m, group);
    // The vector's three floats, widened (a zero in lane 3), read before the
    // result is written, so that out may be v.
    const float* c = &v[item].x;
    const __m128 xy =
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)));
    alignas(32) double wide[4];
    _mm256_store_pd(wide,
                    _mm256_cvtps_pd(_mm_movelh_ps(xy, _mm_load_ss(c + 2))));
    __m256d factor[3];
    Spread(wide, factor);
    const __m128 r[1] = {_mm256_cvtpd_ps(SumOfProducts(factor, group))};
    StoredInTurn(&out[item].x, r);
  }
}

void Matrix4TransformAvx2(const Matrix4* m, const Vector4* v, Vector4* out,
                          std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    __m256d group[4];
    Groups(m[item].m, group);
    // The vector's four floats, widened and spread in registers.
    const __m256d wide = _mm256_cvtps_pd(_mm_loadu_ps(&v[item].x));
    const __m256d factor[4] = {Lane<0>(wide), Lane<1>(wide), Lane<2>(wide),
                               Lane<3>(wide)};
    _mm_storeu_ps(&out[item].x, _mm256_cvtpd_ps(SumOfProducts(factor, group)));
  }
}

}  // namespace geometry::detail
