#include "geometry/matrix.h"

#include <cmath>
#include <cstring>

#include "geometry/kernels.h"
#include "geometry/numeric.h"

namespace geometry {

using detail::Kept;
using detail::LeftToRight;
using detail::Plain;
using detail::Rounded;
using detail::Wide;

namespace {

// Rows a and b become the orthonormalised rows a, b, c; shared by the 3x3
// matrix and the upper-left part of the 4x4 one.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline void OrthonormalizeRows(Vector3& a, Vector3& b,
                                                      Vector3& c) {
  detail::ScaleToApproximateUnit<Store>(a.x, a.y, a.z);
  c = detail::CrossOf<Store>(a, b);
  detail::ScaleToApproximateUnit<Store>(c.x, c.y, c.z);
  b = detail::CrossOf<Store>(c, a);
  detail::ScaleToApproximateUnit<Store>(b.x, b.y, b.z);
}

// The rows of a 3x3 matrix rebuilt by OrthonormalizeRows.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline void Orthonormalized(float* m) {
  Vector3 a(m[0], m[1], m[2]);
  Vector3 b(m[3], m[4], m[5]);
  Vector3 c;
  OrthonormalizeRows<Store>(a, b, c);
  m[0] = a.x, m[1] = a.y, m[2] = a.z;
  m[3] = b.x, m[4] = b.y, m[5] = b.z;
  m[6] = c.x, m[7] = c.y, m[8] = c.z;
}

// result[k] = op(a[k], b[k]) for every element, widened and rounded once.
template <int n, typename Op>
void ElementWise(const float (&a)[n], const float (&b)[n], float (&result)[n],
                 Op op) {
  for (int k = 0; k < n; ++k) result[k] = Rounded(op(Wide(a[k]), Wide(b[k])));
}

// result[k] = a[k] * s for every element, rounded once.
template <int n>
void Scaled(const float (&a)[n], float s, float (&result)[n]) {
  for (int k = 0; k < n; ++k) result[k] = Rounded(Wide(a[k]) * Wide(s));
}

// a * b for n x n matrices stored as n groups of n: element n*i + j sums
// a[n*i + k] * b[n*k + j] over k in increasing order, rounded once.
template <int n, typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline void Product(const float* a, const float* b,
                                           float* result) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double p[n];
      for (int k = 0; k < n; ++k)
        p[k] = Wide(a[n * i + k]) * Wide(b[n * k + j]);
      if constexpr (n == 3) {
        result[n * i + j] = Rounded<Store>(LeftToRight(p[0], p[1], p[2]));
      } else {
        result[n * i + j] = Rounded<Store>(LeftToRight(p[0], p[1], p[2], p[3]));
      }
    }
  }
}

#if defined(__GNUC__)
// The 4x4 products, four lanes at a time. Lane j of a group's result is the
// same sum in the same order as the scalar Product<4> (products of floats,
// exact in double, added in index order, rounded once), so the bits are
// identical; only the independent lanes run together. On x86-64 the kernels
// are also built for AVX2 and AVX-512 and chosen by the CPU at load time.
typedef double Doubles4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void GroupProduct4Of(const float* a,
                                                   const float* b,
                                                   float* result) {
  Floats4 group[4];
  std::memcpy(group, b, sizeof group);
  const Doubles4 b0 = __builtin_convertvector(group[0], Doubles4);
  const Doubles4 b1 = __builtin_convertvector(group[1], Doubles4);
  const Doubles4 b2 = __builtin_convertvector(group[2], Doubles4);
  const Doubles4 b3 = __builtin_convertvector(group[3], Doubles4);
  for (int i = 0; i < 4; ++i) {
    const float* row = a + 4 * i;
    const Doubles4 sums = LeftToRight(Wide(row[0]) * b0, Wide(row[1]) * b1,
                                      Wide(row[2]) * b2, Wide(row[3]) * b3);
    const Floats4 rounded = Store::Hold(__builtin_convertvector(sums, Floats4));
    std::memcpy(result + 4 * i, &rounded, sizeof rounded);
  }
}

GEOMETRY_KERNEL void GroupProduct4(const float* a, const float* b,
                                   float* result) {
  GroupProduct4Of<Kept>(a, b, result);
}
#endif

// The loops over arrays.

GEOMETRY_KERNEL void ProductKernel3(const Matrix3* a, const Matrix3* b,
                                    Matrix3* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    Matrix3 r;
    Product<3, Plain>(a[i].m, b[i].m, r.m);
    out[i] = r;
  }
}

GEOMETRY_KERNEL void ProductKernel4(const Matrix4* a, const Matrix4* b,
                                    Matrix4* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    Matrix4 r;
#if defined(__GNUC__)
    GroupProduct4Of<Plain>(a[i].m, b[i].m, r.m);
#else
    Product<4, Plain>(a[i].m, b[i].m, r.m);
#endif
    out[i] = r;
  }
}

#if GEOMETRY_AVX512_KERNELS
#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 conversion and permutation intrinsics
// (their undefined pass-through operand), not about code here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The 4x4 kernels for AVX-512, eight lanes at a time: two rows of a product,
// or the products of two items with their vectors. Each lane is still its own
// element's sum in index order; every product is of two floats, exact in
// double, so a multiply-add of one with the running sum rounds exactly as the
// addition would.

// The sum of factor[k] * group[k] over k = 0 to n - 1 in increasing k, lane by
// lane: the portable formulas' LeftToRight, with each product after the first
// added by a multiply-add (GEOMETRY_REGROUPED_FOR_TESTING, a negative control
// only, adds the products in LeftToRight's other order instead).
template <int n>
GEOMETRY_ALWAYS_INLINE GEOMETRY_AVX512 inline __m512d SumOfProducts(
    const __m512d (&factor)[n], const __m512d (&group)[n]) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  __m512d p[n];
  for (int k = 0; k < n; ++k) p[k] = _mm512_mul_pd(factor[k], group[k]);
  if constexpr (n == 3) {
    return _mm512_add_pd(p[0], _mm512_add_pd(p[1], p[2]));
  } else {
    return _mm512_add_pd(_mm512_add_pd(p[0], p[1]), _mm512_add_pd(p[2], p[3]));
  }
#else
  __m512d sum = _mm512_mul_pd(factor[0], group[0]);
  for (int k = 1; k < n; ++k) sum = _mm512_fmadd_pd(factor[k], group[k], sum);
  return sum;
#endif
}

// Element k of each half of eight lanes, in all four lanes of its half.
template <int k>
GEOMETRY_ALWAYS_INLINE GEOMETRY_AVX512 inline __m512d Spread(__m512d v) {
  return _mm512_permutex_pd(v, k * 0x55);
}

GEOMETRY_AVX512 void ProductKernel4Avx512(const Matrix4* a, const Matrix4* b,
                                          Matrix4* out, std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    const float* x = a[item].m;
    const float* y = b[item].m;
    // Group k of the right factor, in both halves.
    __m512d group[4];
    for (int k = 0; k < 4; ++k)
      group[k] = _mm512_cvtps_pd(
          _mm256_broadcast_ps(reinterpret_cast<const __m128*>(y + 4 * k)));
    __m256 rows[2];
    for (int i = 0; i < 2; ++i) {
      // Rows 2i and 2i + 1 of the left factor.
      const __m512d left = _mm512_cvtps_pd(_mm256_loadu_ps(x + 8 * i));
      const __m512d factor[4] = {Spread<0>(left), Spread<1>(left),
                                 Spread<2>(left), Spread<3>(left)};
      rows[i] = _mm512_cvtpd_ps(SumOfProducts(factor, group));
    }
    _mm256_storeu_ps(out[item].m, rows[0]);
    _mm256_storeu_ps(out[item].m + 8, rows[1]);
  }
}

// The 3x3 forms use four lanes per row, the fourth always 0 * 0: index k
// into two groups of three widened floats whose lanes 6 and 7 are zero.
GEOMETRY_ALWAYS_INLINE GEOMETRY_AVX512 inline __m512i Pick3(long long k) {
  return _mm512_set_epi64(7, 3 + k, 3 + k, 3 + k, 6, k, k, k);
}

// Two groups of three floats, at p and q, widened into lanes 0-2 and 4-6.
GEOMETRY_ALWAYS_INLINE GEOMETRY_AVX512 inline __m512d Threes(const float* p,
                                                             const float* q) {
  return _mm512_cvtps_pd(
      _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_maskz_loadu_ps(0x7, p)),
                           _mm_maskz_loadu_ps(0x7, q), 1));
}

// The six results in lanes 0-2 and 4-6 of sums, rounded, stored at p.
GEOMETRY_ALWAYS_INLINE GEOMETRY_AVX512 inline void StoreSix(float* p,
                                                            __m512d sums) {
  const __m256 packed = _mm256_permutexvar_ps(
      _mm256_set_epi32(7, 3, 6, 5, 4, 2, 1, 0), _mm512_cvtpd_ps(sums));
  _mm256_mask_storeu_ps(p, 0x3F, packed);
}

GEOMETRY_AVX512 void ProductKernel3Avx512(const Matrix3* a, const Matrix3* b,
                                          Matrix3* out, std::size_t n) {
  for (std::size_t item = 0; item < n; ++item) {
    const float* x = a[item].m;
    const float* y = b[item].m;
    // Row k of the right factor, in both halves.
    __m512d group[3];
    for (int k = 0; k < 3; ++k) group[k] = Threes(y + 3 * k, y + 3 * k);
    // Rows 0 and 1 of the left factor, then row 2 (and zeros).
    const __m512d left[2] = {
        _mm512_cvtps_pd(_mm256_maskz_loadu_ps(0x3F, x)),
        _mm512_cvtps_pd(_mm256_maskz_loadu_ps(0x07, x + 6))};
    __m512d sum[2];
    for (int i = 0; i < 2; ++i) {
      __m512d factor[3];
      for (int k = 0; k < 3; ++k)
        factor[k] = _mm512_permutexvar_pd(Pick3(k), left[i]);
      sum[i] = SumOfProducts(factor, group);
    }
    StoreSix(out[item].m, sum[0]);
    _mm256_mask_storeu_ps(out[item].m + 6, 0x07, _mm512_cvtpd_ps(sum[1]));
  }
}

GEOMETRY_AVX512 void TransformKernel3Avx512(const Matrix3* m, const Vector3* v,
                                            Vector3* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m512d vectors =
        _mm512_cvtps_pd(_mm256_maskz_loadu_ps(0x3F, &v[i].x));
    __m512d group[3], factor[3];
    for (int k = 0; k < 3; ++k) {
      group[k] = Threes(m[i].m + 3 * k, m[i + 1].m + 3 * k);
      factor[k] = _mm512_permutexvar_pd(Pick3(k), vectors);
    }
    StoreSix(&out[i].x, SumOfProducts(factor, group));
  }
  for (; i < n; ++i) out[i] = detail::TransformOf<Plain>(m[i], v[i]);
}

GEOMETRY_AVX512 void TransformKernel4Avx512(const Matrix4* m, const Vector4* v,
                                            Vector4* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    // Both vectors; lanes 0-3 of each factor take a component of the first,
    // lanes 4-7 that of the second.
    const __m512d vectors = _mm512_cvtps_pd(_mm256_loadu_ps(&v[i].x));
    // Group k of both matrices.
    __m512d group[4];
    for (int k = 0; k < 4; ++k) {
      group[k] = _mm512_cvtps_pd(_mm256_insertf128_ps(
          _mm256_castps128_ps256(_mm_loadu_ps(m[i].m + 4 * k)),
          _mm_loadu_ps(m[i + 1].m + 4 * k), 1));
    }
    const __m512d factor[4] = {Spread<0>(vectors), Spread<1>(vectors),
                               Spread<2>(vectors), Spread<3>(vectors)};
    _mm256_storeu_ps(&out[i].x, _mm512_cvtpd_ps(SumOfProducts(factor, group)));
  }
  for (; i < n; ++i) out[i] = detail::TransformOf<Plain>(m[i], v[i]);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

GEOMETRY_KERNEL void TransformKernel3(const Matrix3* m, const Vector3* v,
                                      Vector3* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = detail::TransformOf<Plain>(m[i], v[i]);
}

GEOMETRY_KERNEL void TransformKernel4(const Matrix4* m, const Vector4* v,
                                      Vector4* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = detail::TransformOf<Plain>(m[i], v[i]);
}

GEOMETRY_KERNEL void OrthonormalizeKernel(Matrix3* m, std::size_t n) {
  // Whole blocks, each element in its own array, then the rest one by one.
  using detail::kBlock;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    float e[9][kBlock];
    for (std::size_t j = 0; j < kBlock; ++j) {
      for (int k = 0; k < 6; ++k) e[k][j] = m[i + j].m[k];
    }
    for (std::size_t j = 0; j < kBlock; ++j) {
      Vector3 a(e[0][j], e[1][j], e[2][j]);
      Vector3 b(e[3][j], e[4][j], e[5][j]);
      Vector3 c;
      OrthonormalizeRows<Plain>(a, b, c);
      e[0][j] = a.x, e[1][j] = a.y, e[2][j] = a.z;
      e[3][j] = b.x, e[4][j] = b.y, e[5][j] = b.z;
      e[6][j] = c.x, e[7][j] = c.y, e[8][j] = c.z;
    }
    for (std::size_t j = 0; j < kBlock; ++j) {
      for (int k = 0; k < 9; ++k) m[i + j].m[k] = e[k][j];
    }
  }
  for (; i < n; ++i) Orthonormalized<Plain>(m[i].m);
}

}  // namespace

void Matrix3::Orthonormalize() { Orthonormalized(m); }

void Matrix3::SkewSymmetric(const Vector3& v) {
  m[0] = 0.0f, m[1] = -v.z, m[2] = v.y;
  m[3] = v.z, m[4] = 0.0f, m[5] = -v.x;
  m[6] = -v.y, m[7] = v.x, m[8] = 0.0f;
}

Matrix3 Matrix3::Transpose() const {
  return {{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}};
}

Matrix3 Matrix3::operator+(const Matrix3& other) const {
  Matrix3 r;
  ElementWise(m, other.m, r.m, [](double a, double b) { return a + b; });
  return r;
}

Matrix3 Matrix3::operator-(const Matrix3& other) const {
  Matrix3 r;
  ElementWise(m, other.m, r.m, [](double a, double b) { return a - b; });
  return r;
}

Matrix3 Matrix3::operator*(float s) const {
  Matrix3 r;
  Scaled(m, s, r.m);
  return r;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const {
  Matrix3 r;
  Product<3>(m, other.m, r.m);
  return r;
}

void Matrix4::Orthonormalize() {
  Vector3 a(m[0], m[1], m[2]);
  Vector3 b(m[4], m[5], m[6]);
  Vector3 c;
  OrthonormalizeRows(a, b, c);
  m[0] = a.x, m[1] = a.y, m[2] = a.z;
  m[4] = b.x, m[5] = b.y, m[6] = b.z;
  m[8] = c.x, m[9] = c.y, m[10] = c.z;
}

void Matrix4::Perspective(float fovy, float aspect, float near_plane,
                          float far_plane, bool fixedDepthTerms) {
  // The half angle and its cotangent stay in double; only the depth range is
  // rounded to float before it divides.
  const double half = ((Wide(fovy) / 2.0) * 3.141592653589793) / 180.0;
  const double cot = std::cos(half) / std::sin(half);
  const float d = Rounded(Wide(far_plane) - Wide(near_plane));
  const double n = Wide(near_plane), f = Wide(far_plane);
  // clang-format off
  *this = Matrix4{{
      Rounded(cot / Wide(aspect)), 0, 0, 0,
      0, Rounded(cot), 0, 0,
      0, 0, Rounded(-(f + n) / Wide(d)), -1,
      0, 0, Rounded(((n * -2.0) * f) / Wide(d)), 0}};
  // clang-format on
  if (fixedDepthTerms) {
    m[10] = -1.0f;
    m[14] = -2.0f;
  }
}

void Matrix4::Orthographic(float left, float right, float bottom, float top,
                           float near_plane, float far_plane) {
  const double l = Wide(left), r = Wide(right);
  const double b = Wide(bottom), t = Wide(top);
  const double n = Wide(near_plane), f = Wide(far_plane);
  // clang-format off
  *this = Matrix4{{
      Rounded(2.0 / (r - l)), 0, 0, 0,
      0, Rounded(2.0 / (t - b)), 0, 0,
      0, 0, Rounded(-2.0 / (f - n)), 0,
      Rounded(-(r + l) / (r - l)), Rounded(-(t + b) / (t - b)),
          Rounded(-(f + n) / (f - n)), 1}};
  // clang-format on
}

Matrix4 Matrix4::Transpose() const {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[4 * i + j] = m[4 * j + i];
  }
  return r;
}

Matrix4 Matrix4::operator+(const Matrix4& other) const {
  Matrix4 r;
  ElementWise(m, other.m, r.m, [](double a, double b) { return a + b; });
  return r;
}

Matrix4 Matrix4::operator-(const Matrix4& other) const {
  Matrix4 r;
  ElementWise(m, other.m, r.m, [](double a, double b) { return a - b; });
  return r;
}

Matrix4 Matrix4::operator*(float s) const {
  Matrix4 r;
  Scaled(m, s, r.m);
  return r;
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
  Matrix4 r;
#if defined(__GNUC__)
  GroupProduct4(m, other.m, r.m);
#else
  Product<4>(m, other.m, r.m);
#endif
  return r;
}

Matrix4 Matrix4::Multiply(const Matrix4& other) const { return *this * other; }

Matrix4 Matrix4::PreMultiply(const Matrix4& other) const {
  return other * *this;
}

// Runs a kernel, or its AVX-512 form where the CPU runs that.
#if GEOMETRY_AVX512_KERNELS
#define GEOMETRY_RUN_KERNEL(kernel, ...) \
  (detail::Avx512() ? kernel##Avx512(__VA_ARGS__) : kernel(__VA_ARGS__))
#else
#define GEOMETRY_RUN_KERNEL(kernel, ...) kernel(__VA_ARGS__)
#endif

std::size_t Multiply(std::span<const Matrix3> a, std::span<const Matrix3> b,
                     std::span<Matrix3> out) {
  const std::size_t n = detail::Shortest(a, b, out);
  GEOMETRY_RUN_KERNEL(ProductKernel3, a.data(), b.data(), out.data(), n);
  return n;
}

std::size_t Multiply(std::span<const Matrix3> m, std::span<const Vector3> v,
                     std::span<Vector3> out) {
  const std::size_t n = detail::Shortest(m, v, out);
  GEOMETRY_RUN_KERNEL(TransformKernel3, m.data(), v.data(), out.data(), n);
  return n;
}

std::size_t Multiply(std::span<const Matrix4> a, std::span<const Matrix4> b,
                     std::span<Matrix4> out) {
  const std::size_t n = detail::Shortest(a, b, out);
  GEOMETRY_RUN_KERNEL(ProductKernel4, a.data(), b.data(), out.data(), n);
  return n;
}

std::size_t Multiply(std::span<const Matrix4> m, std::span<const Vector4> v,
                     std::span<Vector4> out) {
  const std::size_t n = detail::Shortest(m, v, out);
  GEOMETRY_RUN_KERNEL(TransformKernel4, m.data(), v.data(), out.data(), n);
  return n;
}

std::size_t Orthonormalize(std::span<Matrix3> m) {
  OrthonormalizeKernel(m.data(), m.size());
  return m.size();
}

}  // namespace geometry
