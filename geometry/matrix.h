/// @file
/// Matrix3 and Matrix4.
///
/// Element layout: group k of consecutive elements (m[3k..3k+2] or
/// m[4k..4k+3]) holds the image of the k-th unit vector, so the product with a
/// vector sums v.x * group 0 + v.y * group 1 + ...; in a product of two
/// matrices the left factor acts first: (A * B) * v == B * (A * v) up to
/// rounding. Both types are aggregates: `Matrix3 a;` leaves the elements
/// indeterminate, `Matrix3 a{};` zeroes them.
#ifndef GEOMETRY_MATRIX_H
#define GEOMETRY_MATRIX_H

#include "geometry/config.h"
#include "geometry/vector.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace geometry {

/// A 3x3 matrix of nine floats; row k (m[3k..3k+2]) is the image of the k-th
/// unit vector.
struct GEOMETRY_API Matrix3 {
  float m[9];  ///< The elements, row by row.

  /// Rebuilds the matrix from rows 0 and 1 (row 2 is not read): row 0
  /// normalised, row 2 = Normalize(Cross(row 0, row 1)), row 1 =
  /// Normalize(Cross(row 2, row 0)), with Vector3::Normalize's approximate
  /// lengths: the identity becomes diag(0.998307168, 0.998316884,
  /// 0.998312414). A zero row 0 gives the zero matrix; a zero row 1, or one
  /// parallel to row 0 with an exactly zero cross product, leaves rows 1 and 2
  /// zero.
  void Orthonormalize();
  /// Makes this the cross-product matrix of v, so that *this * w equals
  /// Cross(w, v). The zeros are +0; a zero component gives -0 where it is
  /// negated.
  void SkewSymmetric(const Vector3& v);
  /// The transpose; transposing twice gives the matrix back exactly.
  Matrix3 Transpose() const;

  /// Element-wise sum.
  Matrix3 operator+(const Matrix3& other) const;
  /// Element-wise difference, the object minus other.
  Matrix3 operator-(const Matrix3& other) const;
  /// Each element times s.
  Matrix3 operator*(float s) const;
  /// Component i = (v.x * m[i] + v.y * m[3 + i]) + v.z * m[6 + i].
  Vector3 operator*(const Vector3& v) const;
  /// Element 3i + j = (a[3i] b[j] + a[3i+1] b[3+j]) + a[3i+2] b[6+j], with a
  /// the object: the object acts first.
  Matrix3 operator*(const Matrix3& other) const;
};

/// A 4x4 matrix of sixteen floats; group k (m[4k..4k+3]) is the image of the
/// k-th unit vector, and the projections keep their translation terms in
/// m[12], m[13], m[14]. The upper-left 3x3 part is m[0..2], m[4..6],
/// m[8..10].
struct GEOMETRY_API Matrix4 {
  float m[16];  ///< The elements, group by group.

  /// Orthonormalises the upper-left 3x3 part as Matrix3::Orthonormalize does
  /// with rows m[0..2], m[4..6], m[8..10]; the other seven elements are
  /// neither read nor changed.
  void Orthonormalize();

  /// Fills the matrix with a right-handed perspective projection, fovy in
  /// degrees: m[0] = cot / aspect, m[5] = cot, m[10] = -(far + near) / d,
  /// m[11] = -1, m[14] = (-2 near far) / d and zero elsewhere (m[15]
  /// included), where cot = cot(fovy / 2) is kept in double and d = far - near
  /// is rounded to float. A point (x, y, z, 1) maps to w = -z; z = -near maps
  /// to depth -1 and z = -far to +1. With fixedDepthTerms, m[10] = -1 and
  /// m[14] = -2 whatever near and far are. fovy = 0 or aspect = 0 gives an
  /// infinite m[0]; near == far gives infinite (or, both 0, NaN) m[10] and
  /// m[14] unless fixedDepthTerms.
  void Perspective(float fovy, float aspect, float near_plane, float far_plane,
                   bool fixedDepthTerms);
  /// Fills the matrix with the orthographic projection of the box
  /// [left, right] x [bottom, top] x [-near, -far] onto [-1, 1]^3, evaluated in
  /// double up to each element. An empty extent (right == left, and so on)
  /// gives an infinite scale and an infinite or NaN offset.
  void Orthographic(float left, float right, float bottom, float top,
                    float near_plane, float far_plane);
  /// The transpose; transposing twice gives the matrix back exactly.
  Matrix4 Transpose() const;

  /// Element-wise sum.
  Matrix4 operator+(const Matrix4& other) const;
  /// Element-wise difference, the object minus other.
  Matrix4 operator-(const Matrix4& other) const;
  /// Each element times s.
  Matrix4 operator*(float s) const;
  /// Component i = ((v.x m[i] + v.y m[4+i]) + v.z m[8+i]) + v.w m[12+i].
  Vector4 operator*(const Vector4& v) const;
  /// Element 4i + j = ((a[4i] b[j] + a[4i+1] b[4+j]) + a[4i+2] b[8+j]) +
  /// a[4i+3] b[12+j], with a the object: the object acts first.
  Matrix4 operator*(const Matrix4& other) const;
  /// *this * other, bit for bit.
  Matrix4 Multiply(const Matrix4& other) const;
  /// other * *this, bit for bit.
  Matrix4 PreMultiply(const Matrix4& other) const;
};

/// @name Arrays of matrices
/// As for the arrays of vectors: items 0 to n - 1, n the length of the
/// shortest array, which is returned; results bit for bit those of the single
/// operation; an output may be the same array as an input, but must not
/// overlap it otherwise.
/// @{

/// out[i] = a[i] * b[i].
GEOMETRY_API std::size_t Multiply(std::span<const Matrix3> a,
                                  std::span<const Matrix3> b,
                                  std::span<Matrix3> out);
/// out[i] = m[i] * v[i].
GEOMETRY_API std::size_t Multiply(std::span<const Matrix3> m,
                                  std::span<const Vector3> v,
                                  std::span<Vector3> out);
/// out[i] = a[i] * b[i].
GEOMETRY_API std::size_t Multiply(std::span<const Matrix4> a,
                                  std::span<const Matrix4> b,
                                  std::span<Matrix4> out);
/// out[i] = m[i] * v[i].
GEOMETRY_API std::size_t Multiply(std::span<const Matrix4> m,
                                  std::span<const Vector4> v,
                                  std::span<Vector4> out);
/// m[i].Orthonormalize() for every item, in place.
GEOMETRY_API std::size_t Orthonormalize(std::span<Matrix3> m);
/// @}

/// @cond detail
namespace detail {

// The products with a vector, one element at a time: v.x * group 0 +
// v.y * group 1 + ..., added in that order, rounded once per element.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Vector3 TransformOf(const Matrix3& a,
                                                  const Vector3& v) {
  const float* m = a.m;
  const double x = Wide(v.x), y = Wide(v.y), z = Wide(v.z);
  return {Rounded<Store>(
              LeftToRight(x * Wide(m[0]), y * Wide(m[3]), z * Wide(m[6]))),
          Rounded<Store>(
              LeftToRight(x * Wide(m[1]), y * Wide(m[4]), z * Wide(m[7]))),
          Rounded<Store>(
              LeftToRight(x * Wide(m[2]), y * Wide(m[5]), z * Wide(m[8])))};
}

template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Vector4 TransformOf(const Matrix4& a,
                                                  const Vector4& v) {
  const float* m = a.m;
  const double x = Wide(v.x), y = Wide(v.y), z = Wide(v.z), w = Wide(v.w);
  return {Rounded<Store>(LeftToRight(x * Wide(m[0]), y * Wide(m[4]),
                                     z * Wide(m[8]), w * Wide(m[12]))),
          Rounded<Store>(LeftToRight(x * Wide(m[1]), y * Wide(m[5]),
                                     z * Wide(m[9]), w * Wide(m[13]))),
          Rounded<Store>(LeftToRight(x * Wide(m[2]), y * Wide(m[6]),
                                     z * Wide(m[10]), w * Wide(m[14]))),
          Rounded<Store>(LeftToRight(x * Wide(m[3]), y * Wide(m[7]),
                                     z * Wide(m[11]), w * Wide(m[15])))};
}

}  // namespace detail
/// @endcond

// Inline definitions of the products with a vector, compiled with the
// caller's flags; their roundings are opaque to them (README, "Determinism").

inline Vector3 Matrix3::operator*(const Vector3& v) const {
  return detail::TransformOf(*this, v);
}

inline Vector4 Matrix4::operator*(const Vector4& v) const {
#if defined(__SSE2__) && defined(__SSE2_MATH__)
  // The four components are independent lanes of the same sum, run two or
  // four at a time without changing one of them. Every product is of two
  // floats, exact in double, so a multiply-add the caller's flags may make of
  // one gives the same result.
  using detail::Wide;
#if defined(__AVX__)
  const __m256d x = _mm256_set1_pd(Wide(v.x)), y = _mm256_set1_pd(Wide(v.y));
  const __m256d z = _mm256_set1_pd(Wide(v.z)), w = _mm256_set1_pd(Wide(v.w));
  const auto group = [this](int k) {
    return _mm256_cvtps_pd(_mm_loadu_ps(m + 4 * k));
  };
  const __m256d sums = detail::LeftToRight(x * group(0), y * group(1),
                                           z * group(2), w * group(3));
  const __m128 r = detail::Opaque(_mm256_cvtpd_ps(sums));
#else
  const __m128d x = _mm_set1_pd(Wide(v.x)), y = _mm_set1_pd(Wide(v.y));
  const __m128d z = _mm_set1_pd(Wide(v.z)), w = _mm_set1_pd(Wide(v.w));
  // Elements 4k + 2h and 4k + 2h + 1, widened straight from memory.
  const auto pair = [this](int k, int h) {
    return _mm_cvtps_pd(_mm_castsi128_ps(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + 4 * k + 2 * h))));
  };
  __m128d sums[2];
  for (int h = 0; h < 2; ++h) {
    sums[h] = detail::LeftToRight(x * pair(0, h), y * pair(1, h),
                                  z * pair(2, h), w * pair(3, h));
  }
  const __m128 r = detail::Opaque(
      _mm_movelh_ps(_mm_cvtpd_ps(sums[0]), _mm_cvtpd_ps(sums[1])));
#endif
  Vector4 result;
  _mm_storeu_ps(&result.x, r);
  return result;
#else
  return detail::TransformOf(*this, v);
#endif
}

}  // namespace geometry

#endif  // GEOMETRY_MATRIX_H
