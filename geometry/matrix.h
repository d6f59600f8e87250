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
#include "geometry/numeric.h"
#include "geometry/vector.h"

namespace geometry {

struct Quaternion;

/// A 3x3 matrix of nine floats; group k (m[3k..3k+2]) is the image of the
/// k-th unit vector.
struct GEOMETRY_API Matrix3 {
  float m[9];  ///< The elements, group by group.

  /// The identity.
  static constexpr Matrix3 Identity() { return {{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
  /// The scaling by s: m[0], m[4], m[8] = s.x, s.y, s.z, zero elsewhere.
  static constexpr Matrix3 Scaling(const Vector3& s) {
    return {{s.x, 0, 0, 0, s.y, 0, 0, 0, s.z}};
  }
  /// The matrix R with R * v turning v as q does (q.Turn(v), up to
  /// rounding, for a unit q): q.ToMatrix() transposed, with no new rounding.
  /// Inline, defined with the quaternion (geometry/quaternion.h).
  GEOMETRY_ALWAYS_INLINE static Matrix3 Rotation(const Quaternion& q);

  /// (m0 C00 + m1 C01) + m2 C02 with the cofactors C00 = m4 m8 - m5 m7,
  /// C01 = m5 m6 - m3 m8, C02 = m3 m7 - m4 m6, each rounded to float.
  GEOMETRY_ALWAYS_INLINE float Determinant() const;
  /// The cofactors (each rounded to float, as in Determinant) divided by the
  /// determinant (a float): element 3i + j is the cofactor of element 3j + i
  /// over it. A singular matrix gives the IEEE quotients of a zero
  /// determinant: infinities, and NaN for a zero cofactor.
  GEOMETRY_ALWAYS_INLINE Matrix3 Inverse() const;

  /// Rebuilds the matrix from groups 0 and 1 (group 2 is not read): group 0
  /// normalised, group 2 = Normalize(Cross(group 0, group 1)), group 1 =
  /// Normalize(Cross(group 2, group 0)), with Vector3::Normalize's approximate
  /// lengths: the identity becomes diag(0.998307168, 0.998316884,
  /// 0.998312414). A zero group 0 gives the zero matrix; a zero group 1, or
  /// one parallel to group 0 with an exactly zero cross product, leaves
  /// groups 1 and 2 zero.
  void Orthonormalize();
  /// Makes this the cross-product matrix of v, so that *this * w equals
  /// Cross(w, v). The zeros are +0; a zero component gives -0 where it is
  /// negated.
  void SkewSymmetric(const Vector3& v);
  /// The transpose; transposing twice gives the matrix back exactly.
  GEOMETRY_ALWAYS_INLINE constexpr Matrix3 Transpose() const {
    return {{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}};
  }

  /// Element-wise sum.
  GEOMETRY_ALWAYS_INLINE Matrix3 operator+(const Matrix3& other) const;
  /// Element-wise difference, the object minus other.
  GEOMETRY_ALWAYS_INLINE Matrix3 operator-(const Matrix3& other) const;
  /// Each element times s.
  GEOMETRY_ALWAYS_INLINE Matrix3 operator*(float s) const;
  /// Component i = (v.x * m[i] + v.y * m[3 + i]) + v.z * m[6 + i].
  GEOMETRY_ALWAYS_INLINE Vector3 operator*(const Vector3& v) const;
  /// Element 3i + j = (a[3i] b[j] + a[3i+1] b[3+j]) + a[3i+2] b[6+j], with a
  /// the object: the object acts first.
  GEOMETRY_ALWAYS_INLINE Matrix3 operator*(const Matrix3& other) const;

  /// Exact comparison of the stored floats, as Vector3's.
  GEOMETRY_ALWAYS_INLINE constexpr bool operator==(const Matrix3& other) const {
    for (int i = 0; i < 9; ++i) {
      if (!(m[i] == other.m[i])) return false;
    }
    return true;
  }
};

/// A 4x4 matrix of sixteen floats; group k (m[4k..4k+3]) is the image of the
/// k-th unit vector, and the projections keep their translation terms in
/// m[12], m[13], m[14]. The upper-left 3x3 part is m[0..2], m[4..6],
/// m[8..10].
struct GEOMETRY_API Matrix4 {
  float m[16];  ///< The elements, group by group.

  /// The identity.
  static constexpr Matrix4 Identity() {
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  }
  /// The translation by t: the identity with m[12], m[13], m[14] = t.x, t.y,
  /// t.z (the group that v.w meets), so Translation(t) * Vector4(p, 1) is
  /// p + t.
  static constexpr Matrix4 Translation(const Vector3& t) {
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1}};
  }
  /// The scaling by s: m[0], m[5], m[10] = s.x, s.y, s.z, m[15] = 1, zero
  /// elsewhere.
  static constexpr Matrix4 Scaling(const Vector3& s) {
    return {{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1}};
  }
  /// Matrix3::Rotation(q) in groups 0 to 2, m[15] = 1, zero elsewhere.
  /// Inline, defined with the quaternion (geometry/quaternion.h).
  GEOMETRY_ALWAYS_INLINE static Matrix4 Rotation(const Quaternion& q);
  /// a's three groups in groups 0 to 2, m[15] = 1, zero elsewhere: an exact
  /// copy.
  static constexpr Matrix4 FromMatrix3(const Matrix3& a) {
    const float* e = a.m;
    return {{e[0], e[1], e[2], 0, e[3], e[4], e[5], 0, e[6], e[7], e[8], 0, 0,
             0, 0, 1}};
  }
  /// The upper-left 3x3 part (m[0..2], m[4..6], m[8..10]), an exact copy.
  constexpr Matrix3 UpperLeft() const {
    return {{m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}};
  }
  /// The view matrix that moves eye to the origin looking down -z (the
  /// convention of Perspective), the same memory as GLM's right-handed
  /// lookAt: f = (target - eye).ExactUnit(), s = Cross(f, up).ExactUnit(),
  /// u = Cross(s, f); group k holds (s[k], u[k], -f[k], 0), and m[12],
  /// m[13], m[14], m[15] = -s.Dot(eye), -u.Dot(eye), f.Dot(eye), 1. eye ==
  /// target, or up parallel to the view direction, gives NaNs.
  GEOMETRY_ALWAYS_INLINE static Matrix4 LookAt(const Vector3& eye,
                                               const Vector3& target,
                                               const Vector3& up);
  /// The perspective projection that Perspective fills in, returned.
  static Matrix4 PerspectiveProjection(float fovy, float aspect,
                                       float near_plane, float far_plane,
                                       bool fixedDepthTerms = false);
  /// The orthographic projection that Orthographic fills in, returned.
  static Matrix4 OrthographicProjection(float left, float right, float bottom,
                                        float top, float near_plane,
                                        float far_plane);

  /// The determinant, from the 2x2 minors s0 = a00 a11 - a10 a01,
  /// s1 = a00 a12 - a10 a02, s2 = a00 a13 - a10 a03, s3 = a01 a12 - a11 a02,
  /// s4 = a01 a13 - a11 a03, s5 = a02 a13 - a12 a03 and c0 to c5 alike from
  /// rows 2 and 3 (a_rc = m[4r + c]), each rounded to float:
  /// ((((s0 c5 - s1 c4) + s2 c3) + s3 c2) - s4 c1) + s5 c0.
  GEOMETRY_ALWAYS_INLINE float Determinant() const;
  /// The inverse: each element sign ((p - q) + u) / d, one rounding, with p,
  /// q, u products of an element and a minor and d the determinant (a
  /// float), in the grouping of the table in its definition below (GLM's
  /// cofactors). A singular matrix gives
  /// the IEEE quotients of a zero determinant: infinities, and NaN where the
  /// numerator is zero.
  GEOMETRY_ALWAYS_INLINE Matrix4 Inverse() const;

  /// Orthonormalises the upper-left 3x3 part as Matrix3::Orthonormalize does,
  /// with the first three elements of groups 0, 1 and 2 (m[0..2], m[4..6],
  /// m[8..10]) as its groups; the other seven elements are neither read nor
  /// changed.
  void Orthonormalize();

  /// Fills the matrix with a right-handed perspective projection, fovy in
  /// degrees: m[0] = cot / aspect, m[5] = cot, m[10] = -(far + near) / d,
  /// m[11] = -1, m[14] = (-2 near far) / d and zero elsewhere (m[15]
  /// included), where cot = cot(fovy / 2) is kept in double and d = far - near
  /// is rounded to float. A point (x, y, z, 1) maps to w = -z; z = -near maps
  /// to depth -1 and z = -far to +1. With fixedDepthTerms, m[10] = -1 and
  /// m[14] = -2 whatever near and far are: the depth terms of a far plane at
  /// infinity with the near plane at 1. fovy = 0 gives infinite m[0] and
  /// m[5], aspect = 0 an infinite m[0]; near = 0 maps every depth to 1;
  /// near == far gives infinite (or, both 0, NaN) m[10] and m[14] unless
  /// fixedDepthTerms.
  void Perspective(float fovy, float aspect, float near_plane, float far_plane,
                   bool fixedDepthTerms);
  /// Fills the matrix with the orthographic projection of the box
  /// [left, right] x [bottom, top] x [-near, -far] onto [-1, 1]^3, evaluated in
  /// double up to each element. An empty extent (right == left, and so on)
  /// gives an infinite scale and an infinite or NaN offset.
  void Orthographic(float left, float right, float bottom, float top,
                    float near_plane, float far_plane);
  /// The transpose; transposing twice gives the matrix back exactly.
  GEOMETRY_ALWAYS_INLINE constexpr Matrix4 Transpose() const {
    return {{m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6],
             m[10], m[14], m[3], m[7], m[11], m[15]}};
  }

  /// Element-wise sum.
  GEOMETRY_ALWAYS_INLINE Matrix4 operator+(const Matrix4& other) const;
  /// Element-wise difference, the object minus other.
  GEOMETRY_ALWAYS_INLINE Matrix4 operator-(const Matrix4& other) const;
  /// Each element times s.
  GEOMETRY_ALWAYS_INLINE Matrix4 operator*(float s) const;
  /// Component i = ((v.x m[i] + v.y m[4+i]) + v.z m[8+i]) + v.w m[12+i].
  GEOMETRY_ALWAYS_INLINE Vector4 operator*(const Vector4& v) const;
  /// Element 4i + j = ((a[4i] b[j] + a[4i+1] b[4+j]) + a[4i+2] b[8+j]) +
  /// a[4i+3] b[12+j], with a the object: the object acts first.
  GEOMETRY_ALWAYS_INLINE Matrix4 operator*(const Matrix4& other) const;
  /// *this * other, bit for bit.
  GEOMETRY_ALWAYS_INLINE Matrix4 Multiply(const Matrix4& other) const;
  /// other * *this, bit for bit.
  GEOMETRY_ALWAYS_INLINE Matrix4 PreMultiply(const Matrix4& other) const;
  /// The x, y, z of *this * Vector4(p, 1), bit for bit: p moved as a point.
  GEOMETRY_ALWAYS_INLINE Vector3 TransformPoint(const Vector3& p) const;
  /// The x, y, z of *this * Vector4(d, 0), bit for bit: d turned as a
  /// direction, untouched by the translation.
  GEOMETRY_ALWAYS_INLINE Vector3 TransformDirection(const Vector3& d) const;

  /// Exact comparison of the stored floats, as Vector3's.
  GEOMETRY_ALWAYS_INLINE constexpr bool operator==(const Matrix4& other) const {
    for (int i = 0; i < 16; ++i) {
      if (!(m[i] == other.m[i])) return false;
    }
    return true;
  }
};

/// @cond detail
namespace detail {

// The formulas of the matrices' operations, each once, on the policy that
// hands on their roundings (geometry/numeric.h): the operations use Kept, the
// loops over arrays their own.

#if defined(__GNUC__)
// The floats a and b widened into two lanes: lane 0 and lane 1 then run the
// same formula side by side, without changing one of its steps (the minors'
// two pairs of rows, two elements of the inverse, two of a product's group).
// A product of two such lanes is of two floats, exact in double.
GEOMETRY_ALWAYS_INLINE inline Doubles2 Lanes(float a, float b) {
  return Doubles2{Wide(a), Wide(b)};
}

// The floats p[0] and p[1] as two lanes, which compilers widen in one
// conversion. (Written as a conversion of a two-float vector, GCC makes two
// conversions of one float and a shuffle of it.)
GEOMETRY_ALWAYS_INLINE inline Doubles2 WidePair(const float* p) {
  return Lanes(p[0], p[1]);
}
#endif

// Element-wise sums or differences (kDifference) of matrices a and b, and
// each element of a times s, each rounded once: four elements at a time in
// float lanes where four are left (RoundedSums and its kin), the rest one at
// a time.
template <bool kDifference, typename M>
GEOMETRY_ALWAYS_INLINE inline M ElementSumsOf(const M& a, const M& b) {
  constexpr int n = sizeof(a.m) / sizeof(float);
  M r;
  int k = 0;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  GEOMETRY_UNROLLED
  for (; k + 4 <= n; k += 4) {
    Floats4 x, y;
    __builtin_memcpy(&x, a.m + k, sizeof x);
    __builtin_memcpy(&y, b.m + k, sizeof y);
    const Floats4 s =
        kDifference ? RoundedDifferences(x, y) : RoundedSums(x, y);
    __builtin_memcpy(r.m + k, &s, sizeof s);
  }
#endif
  GEOMETRY_UNROLLED
  for (; k < n; ++k) {
    r.m[k] = kDifference ? RoundedDifference(a.m[k], b.m[k])
                         : RoundedSum(a.m[k], b.m[k]);
  }
  return r;
}

template <typename M>
GEOMETRY_ALWAYS_INLINE inline M ElementsScaledOf(const M& a, float s) {
  constexpr int n = sizeof(a.m) / sizeof(float);
  M r;
  int k = 0;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  GEOMETRY_UNROLLED
  for (; k + 4 <= n; k += 4) {
    Floats4 x;
    __builtin_memcpy(&x, a.m + k, sizeof x);
    const Floats4 p = RoundedScaled(x, s);
    __builtin_memcpy(r.m + k, &p, sizeof p);
  }
#endif
  GEOMETRY_UNROLLED
  for (; k < n; ++k) r.m[k] = Rounded(Wide(a.m[k]) * Wide(s));
  return r;
}

// The products with a vector, one element at a time: v.x * group 0 +
// v.y * group 1 + ..., added in that order, rounded once per element.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Vector3 TransformOf(const Matrix3& a,
                                                  const Vector3& v) {
  const float* m = a.m;
  const double x = Wide(v.x), y = Wide(v.y), z = Wide(v.z);
  return {Store::Rounded(
              LeftToRight(x * Wide(m[0]), y * Wide(m[3]), z * Wide(m[6]))),
          Store::Rounded(
              LeftToRight(x * Wide(m[1]), y * Wide(m[4]), z * Wide(m[7]))),
          Store::Rounded(
              LeftToRight(x * Wide(m[2]), y * Wide(m[5]), z * Wide(m[8])))};
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Vector4 TransformOf(const Matrix4& a,
                                                  const Vector4& v) {
  const float* m = a.m;
  const double x = Wide(v.x), y = Wide(v.y), z = Wide(v.z), w = Wide(v.w);
  return {Store::Rounded(LeftToRight(x * Wide(m[0]), y * Wide(m[4]),
                                     z * Wide(m[8]), w * Wide(m[12]))),
          Store::Rounded(LeftToRight(x * Wide(m[1]), y * Wide(m[5]),
                                     z * Wide(m[9]), w * Wide(m[13]))),
          Store::Rounded(LeftToRight(x * Wide(m[2]), y * Wide(m[6]),
                                     z * Wide(m[10]), w * Wide(m[14]))),
          Store::Rounded(LeftToRight(x * Wide(m[3]), y * Wide(m[7]),
                                     z * Wide(m[11]), w * Wide(m[15])))};
}

// Groups a and b become the orthonormalised groups a, b, c; shared by the 3x3
// matrix and the upper-left part of the 4x4 one.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void OrthonormalizeGroups(Vector3& a, Vector3& b,
                                                        Vector3& c) {
  ScaleToApproximateUnit<Store>(a.x, a.y, a.z);
  c = CrossOf<Store>(a, b);
  ScaleToApproximateUnit<Store>(c.x, c.y, c.z);
  b = CrossOf<Store>(c, a);
  ScaleToApproximateUnit<Store>(b.x, b.y, b.z);
}

// The groups of a 3x3 matrix rebuilt by OrthonormalizeGroups.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void Orthonormalized(float* m) {
  Vector3 a(m[0], m[1], m[2]);
  Vector3 b(m[3], m[4], m[5]);
  Vector3 c;
  OrthonormalizeGroups<Store>(a, b, c);
  m[0] = a.x, m[1] = a.y, m[2] = a.z;
  m[3] = b.x, m[4] = b.y, m[5] = b.z;
  m[6] = c.x, m[7] = c.y, m[8] = c.z;
}

// a * b for the 3x3 matrices: element 3i + j sums a[3i + k] * b[3k + j] over
// k in increasing order, rounded once.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void Product3(const float* a, const float* b,
                                            float* result) {
  GEOMETRY_UNROLLED
  for (int i = 0; i < 3; ++i) {
    GEOMETRY_UNROLLED
    for (int j = 0; j < 3; ++j) {
      result[3 * i + j] = Store::Rounded(LeftToRight(
          Wide(a[3 * i]) * Wide(b[j]), Wide(a[3 * i + 1]) * Wide(b[3 + j]),
          Wide(a[3 * i + 2]) * Wide(b[6 + j])));
    }
  }
}

// a * b for the 4x4 matrices: element 4i + j sums a[4i + k] * b[4k + j] over
// k in increasing order, rounded once. The four elements of a group are
// independent lanes of the same sums, computed together where the compiler
// has vectors of doubles.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void Product4(const float* a, const float* b,
                                            float* result) {
#if defined(__GNUC__)
  Floats4 group[4];
  __builtin_memcpy(group, b, sizeof group);
  const Doubles4 b0 = __builtin_convertvector(group[0], Doubles4);
  const Doubles4 b1 = __builtin_convertvector(group[1], Doubles4);
  const Doubles4 b2 = __builtin_convertvector(group[2], Doubles4);
  const Doubles4 b3 = __builtin_convertvector(group[3], Doubles4);
  GEOMETRY_UNROLLED
  for (int i = 0; i < 4; ++i) {
    const float* left = a + 4 * i;
    const Doubles4 sums = LeftToRight(Wide(left[0]) * b0, Wide(left[1]) * b1,
                                      Wide(left[2]) * b2, Wide(left[3]) * b3);
    const Floats4 rounded = Store::Held(__builtin_convertvector(sums, Floats4));
    __builtin_memcpy(result + 4 * i, &rounded, sizeof rounded);
  }
#else
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      result[4 * i + j] = Store::Rounded(LeftToRight(
          Wide(a[4 * i]) * Wide(b[j]), Wide(a[4 * i + 1]) * Wide(b[4 + j]),
          Wide(a[4 * i + 2]) * Wide(b[8 + j]),
          Wide(a[4 * i + 3]) * Wide(b[12 + j])));
    }
  }
#endif
}

// The column pairs (i, j) of the six 2x2 minors, in the order of s0 to s5
// and c0 to c5: the minor of columns (i, j) of rows (r, r + 1) is
// a_ri a_(r+1)j - a_(r+1)i a_rj, with a_rc = m[4r + c].
inline constexpr int kMinorColumns[6][2] = {{0, 1}, {0, 2}, {0, 3},
                                            {1, 2}, {1, 3}, {2, 3}};

// The 2x2 minors of rows 0 and 1 (s0 to s5) and of rows 2 and 3 (c0 to c5),
// each rounded to float: s[i] and c[i].
struct Minors {
  float s[6], c[6];
};

GEOMETRY_ALWAYS_INLINE inline Minors MinorsOf(const float* m) {
  Minors n;
  for (int k = 0; k < 6; ++k) {
    const int i = kMinorColumns[k][0], j = kMinorColumns[k][1];
    n.s[k] = Kept::Rounded(Wide(m[i]) * Wide(m[4 + j]) -
                           Wide(m[4 + i]) * Wide(m[j]));
    n.c[k] = Kept::Rounded(Wide(m[8 + i]) * Wide(m[12 + j]) -
                           Wide(m[12 + i]) * Wide(m[8 + j]));
  }
  return n;
}

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// The determinant from its six products of minors two at a time, (s0 c5, s1
// c4), (s2 c3, s3 c2) and (s4 c1, s5 c0): added in that order, the second and
// fifth subtracted.
GEOMETRY_ALWAYS_INLINE inline float DeterminantOfProducts(Doubles2 p01,
                                                          Doubles2 p23,
                                                          Doubles2 p45) {
  return Kept::Rounded(
      LeftToRight(p01[0], -p01[1], p23[0], p23[1], -p45[0], p45[1]));
}
#endif

GEOMETRY_ALWAYS_INLINE inline float DeterminantOf(const Minors& n) {
  const float* s = n.s;
  const float* c = n.c;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The six products two at a time, each pair of minors widened in one
  // conversion.
  return DeterminantOfProducts(Lanes(s[0], s[1]) * Lanes(c[5], c[4]),
                               Lanes(s[2], s[3]) * Lanes(c[3], c[2]),
                               Lanes(s[4], s[5]) * Lanes(c[1], c[0]));
#else
  return Kept::Rounded(
      LeftToRight(Wide(s[0]) * Wide(c[5]), -(Wide(s[1]) * Wide(c[4])),
                  Wide(s[2]) * Wide(c[3]), Wide(s[3]) * Wide(c[2]),
                  -(Wide(s[4]) * Wide(c[1])), Wide(s[5]) * Wide(c[0])));
#endif
}

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// Element `column` of a row widened two elements at a time.
GEOMETRY_ALWAYS_INLINE inline double WidenedElement(const Doubles2* row,
                                                    int column) {
  return row[column / 2][column % 2];
}

// Of rows r and r + 1 of a 4x4 matrix, widened two elements at a time
// (elements 2h and 2h + 1 of row r in w[r][h]), minors p and q (those of the
// columns kMinorColumns[p] and kMinorColumns[q]) in two lanes, each rounded
// and widened again.
GEOMETRY_ALWAYS_INLINE inline Doubles2 MinorPair(const Doubles2 (&w)[4][2],
                                                 int r, int p, int q) {
  const Doubles2* a = w[r];
  const Doubles2* b = w[r + 1];
  const int i = kMinorColumns[p][0], j = kMinorColumns[p][1];
  const int k = kMinorColumns[q][0], l = kMinorColumns[q][1];
  const Doubles2 d = Doubles2{WidenedElement(a, i), WidenedElement(a, k)} *
                         Doubles2{WidenedElement(b, j), WidenedElement(b, l)} -
                     Doubles2{WidenedElement(b, i), WidenedElement(b, k)} *
                         Doubles2{WidenedElement(a, j), WidenedElement(a, l)};
  const Floats4 f = RoundedPair(d);
  return Lanes(f[0], f[1]);
}
#endif

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// The minors from d[k] = (the unrounded s[k], c[k]): two minors of each pair
// of rows at a time, all four rounded together.
GEOMETRY_ALWAYS_INLINE inline Minors MinorsFromLanes(const Doubles2 (&d)[6]) {
  Minors n;
  GEOMETRY_UNROLLED
  for (int k = 0; k < 6; k += 2) {
    const Floats4 f = RoundedPairs(d[k], d[k + 1]);
    n.s[k] = f[0], n.c[k] = f[1], n.s[k + 1] = f[2], n.c[k + 1] = f[3];
  }
  return n;
}

// The minors of MinorsOf, from the groups widened two floats at a time after
// interleaving them: fewer steps than MinorsOf's element by element, which
// the inverse (all of whose elements need every minor) gains from, and the
// determinant alone does not.
GEOMETRY_ALWAYS_INLINE inline Minors InterleavedMinorsOf(const float* m) {
  // Lane 0 holds rows 0 (u) and 1 (v), lane 1 rows 2 (u) and 3 (v), column
  // by column: the floats interleaved, then widened two at a time.
  // Each group loaded on its own: copied as one, GCC first copied the whole
  // matrix to the stack.
  Floats4 g[4];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) __builtin_memcpy(&g[k], m + 4 * k, sizeof g[k]);
  const Floats4 u01 = __builtin_shufflevector(g[0], g[2], 0, 4, 1, 5);
  const Floats4 u23 = __builtin_shufflevector(g[0], g[2], 2, 6, 3, 7);
  const Floats4 v01 = __builtin_shufflevector(g[1], g[3], 0, 4, 1, 5);
  const Floats4 v23 = __builtin_shufflevector(g[1], g[3], 2, 6, 3, 7);
  const Doubles2 u[4] = {WidenedHalf<0>(u01), WidenedHalf<1>(u01),
                         WidenedHalf<0>(u23), WidenedHalf<1>(u23)};
  const Doubles2 v[4] = {WidenedHalf<0>(v01), WidenedHalf<1>(v01),
                         WidenedHalf<0>(v23), WidenedHalf<1>(v23)};
  Doubles2 d[6];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 6; ++k) {
    const int i = kMinorColumns[k][0], j = kMinorColumns[k][1];
    d[k] = u[i] * v[j] - v[i] * u[j];
  }
  return MinorsFromLanes(d);
}
#endif

// The 4x4 determinant of m: DeterminantOf(MinorsOf(m)).
GEOMETRY_ALWAYS_INLINE inline float Determinant4Of(const float* m) {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The minors two at a time in the pairs the six products take them, (s0,
  // s1) against (c5, c4), (s2, s3) against (c3, c2) and (s4, s5) against
  // (c1, c0), so that each pair is rounded and widened again in place, with
  // no shuffle between; lane by lane the same minors, products and sum.
  Doubles2 w[4][2];
  GEOMETRY_UNROLLED
  for (int r = 0; r < 4; ++r) {
    w[r][0] = WidePair(m + 4 * r);
    w[r][1] = WidePair(m + 4 * r + 2);
  }
  return DeterminantOfProducts(MinorPair(w, 0, 0, 1) * MinorPair(w, 2, 5, 4),
                               MinorPair(w, 0, 2, 3) * MinorPair(w, 2, 3, 2),
                               MinorPair(w, 0, 4, 5) * MinorPair(w, 2, 1, 0));
#else
  return DeterminantOf(MinorsOf(m));
#endif
}

// The cofactor m[p] m[q] - m[r] m[s] of a 3x3 matrix, rounded to float.
GEOMETRY_ALWAYS_INLINE inline float CofactorOf(const float* m, int p, int q,
                                               int r, int s) {
  return Kept::Rounded(Wide(m[p]) * Wide(m[q]) - Wide(m[r]) * Wide(m[s]));
}

// The 3x3 determinant (m0 C00 + m1 C01) + m2 C02 from group 0's cofactors.
GEOMETRY_ALWAYS_INLINE inline float DeterminantOf(const float* m, float c00,
                                                  float c01, float c02) {
  return Kept::Rounded(LeftToRight(
      Wide(m[0]) * Wide(c00), Wide(m[1]) * Wide(c01), Wide(m[2]) * Wide(c02)));
}

}  // namespace detail
/// @endcond

// Inline definitions of the products and the 3x3 inverse, compiled with the
// caller's flags; their roundings are opaque to them (README, "Determinism").
// Always inlined, as the vectors' (geometry/vector.h), and with one body
// whatever instruction set the caller is built for.

inline Vector3 Matrix3::operator*(const Vector3& v) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Elements 0 and 1 are independent lanes of the same sums, run together as
  // in the 4x4 product with a vector (each group's first two floats widened
  // in one conversion); element 2 alone.
  using detail::Doubles2;
  using detail::WidePair;
  const double vx = Wide(v.x), vy = Wide(v.y), vz = Wide(v.z);
  const Doubles2 x = {vx, vx}, y = {vy, vy}, z = {vz, vz};
  const Doubles2 first =
      LeftToRight(x * WidePair(m), y * WidePair(m + 3), z * WidePair(m + 6));
  const detail::Floats4 r = detail::RoundedPair(first);
  return {
      r[0], detail::SecondLaneOf(r),
      Rounded(LeftToRight(vx * Wide(m[2]), vy * Wide(m[5]), vz * Wide(m[8])))};
#else
  return detail::TransformOf<detail::Kept>(*this, v);
#endif
}

inline Vector4 Matrix4::operator*(const Vector4& v) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The four components are independent lanes of the same sums, run two at a
  // time without changing one of them. Every product is of two floats, exact
  // in double, so a multiply-add the caller's flags may make of one gives the
  // same result.
  using detail::Doubles2;
  using detail::Floats4;
  using detail::WidePair;
  const Doubles2 x = {Wide(v.x), Wide(v.x)}, y = {Wide(v.y), Wide(v.y)};
  const Doubles2 z = {Wide(v.z), Wide(v.z)}, w = {Wide(v.w), Wide(v.w)};
  Doubles2 halves[2];
  for (int h = 0; h < 2; ++h) {
    // Elements 4k + 2h and 4k + 2h + 1 of each group k.
    const float* e = m + 2 * h;
    halves[h] = LeftToRight(x * WidePair(e), y * WidePair(e + 4),
                            z * WidePair(e + 8), w * WidePair(e + 12));
  }
#if defined(__clang__)
  // Each pair's second lane taken out by a shuffle (SecondLaneOf): on a
  // chain's path one shuffle where clang went through an integer register,
  // and six instructions more where the result only goes to memory.
  const Floats4 low = detail::RoundedPair(halves[0]);
  const Floats4 high = detail::RoundedPair(halves[1]);
  return {low[0], detail::SecondLaneOf(low), high[0],
          detail::SecondLaneOf(high)};
#else
  const Floats4 rounded = detail::RoundedPairs(halves[0], halves[1]);
  Vector4 result;
  __builtin_memcpy(&result.x, &rounded, sizeof rounded);
  return result;
#endif
#else
  return detail::TransformOf<detail::Kept>(*this, v);
#endif
}

inline Matrix3 Matrix3::operator*(const Matrix3& other) const {
  Matrix3 r;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Element 3i + j sums a[3i + k] b[3k + j] over k in increasing order (a
  // this, b other). Two elements at a time are the two lanes of the same
  // sums, paired so that each pair is two consecutive floats of the result
  // (0 and 1, 2 and 3, 4 and 5, 6 and 7; element 8 alone) and is rounded
  // with another pair in one conversion. Every product is of two floats,
  // exact in double, so a multiply-add the caller's flags may make of one
  // gives the same result.
  using detail::Doubles2;
  using detail::Floats4;
  using detail::Kept;
  using detail::WidePair;
  const float* a = m;
  const float* b = other.m;
  // a widened two floats at a time, held as converted (the compiler would
  // otherwise convert each float again for its spread), then a[k] spread
  // over both lanes.
  Doubles2 wide[4];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) wide[k] = Kept::Held(WidePair(a + 2 * k));
  const double a8 = Wide(a[8]);
  const auto spread = [&](int k) {
    const Doubles2 w = wide[k / 2];
    return k % 2 == 0 ? __builtin_shufflevector(w, w, 0, 0)
                      : __builtin_shufflevector(w, w, 1, 1);
  };
  // b's pairs of adjacent elements b0 b1, b3 b4, b6 b7, b1 b2, b4 b5, b7 b8.
  Doubles2 pair[6];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 3; ++k) {
    pair[k] = Kept::Held(WidePair(b + 3 * k));
    pair[3 + k] = Kept::Held(WidePair(b + 3 * k + 1));
  }
  // Elements 0 and 1: a0 (b0 b1) + a1 (b3 b4) + a2 (b6 b7); 4 and 5: a3, a4,
  // a5 times (b1 b2), (b4 b5), (b7 b8); 6 and 7: a6, a7, a8 as for 0 and 1.
  const Doubles2 e01 = LeftToRight(spread(0) * pair[0], spread(1) * pair[1],
                                   spread(2) * pair[2]);
  const Doubles2 e45 = LeftToRight(spread(3) * pair[3], spread(4) * pair[4],
                                   spread(5) * pair[5]);
  const Doubles2 e67 = LeftToRight(spread(6) * pair[0], spread(7) * pair[1],
                                   Doubles2{a8, a8} * pair[2]);
  // Elements 2 and 3: (a0 a3) (b2 b0) + (a1 a4) (b5 b3) + (a2 a5) (b8 b6).
  Doubles2 term[3];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 3; ++k) {
    const Doubles2 left = {spread(k)[0], spread(3 + k)[0]};
    const Doubles2 right = {pair[3 + k][1], pair[k][0]};
    term[k] = left * right;
  }
  const Doubles2 e23 = LeftToRight(term[0], term[1], term[2]);
  // Element 8: a6 b2 + a7 b5 + a8 b8.
  const double e8 = LeftToRight(spread(6)[0] * pair[3][1],
                                spread(7)[0] * pair[4][1], a8 * pair[5][1]);
  const Floats4 low = detail::RoundedPairs(e01, e23);
  const Floats4 high = detail::RoundedPairs(e45, e67);
  // Stored one float at a time: a chain of products then stays in registers,
  // where storing whole vectors sent each result through memory.
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) r.m[k] = low[k], r.m[4 + k] = high[k];
  r.m[8] = Kept::Rounded(e8);
#else
  // Group i of a * b is b times group i of a, as a vector: the same
  // products added in the same order.
  for (int i = 0; i < 3; ++i) {
    const float* g = m + 3 * i;
    const Vector3 group = other * Vector3(g[0], g[1], g[2]);
    r.m[3 * i] = group.x, r.m[3 * i + 1] = group.y, r.m[3 * i + 2] = group.z;
  }
#endif
  return r;
}

inline Matrix4 Matrix4::operator*(const Matrix4& other) const {
  Matrix4 r;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Each group of other widened once, two floats at a time straight from
  // the matrix (widened whole, the group's upper half went through the stack
  // without AVX), and held as converted (GCC otherwise loaded some pairs a
  // float at a time); then group i of the product is other times group i of
  // this, two lanes at a time, as in the product with a vector.
  using detail::Doubles2;
  using detail::Floats4;
  Doubles2 low[4], high[4];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) {
    low[k] = detail::Kept::Held(detail::WidePair(other.m + 4 * k));
    high[k] = detail::Kept::Held(detail::WidePair(other.m + 4 * k + 2));
  }
  GEOMETRY_UNROLLED
  for (int i = 0; i < 4; ++i) {
    // Group i of this, widened two floats at a time and spread over both
    // lanes. The pairs are held as converted: the compiler would otherwise
    // convert each float again for its spread.
    const float* g = m + 4 * i;
    const Doubles2 xy = detail::Kept::Held(detail::WidePair(g));
    const Doubles2 zw = detail::Kept::Held(detail::WidePair(g + 2));
    const Doubles2 x = __builtin_shufflevector(xy, xy, 0, 0);
    const Doubles2 y = __builtin_shufflevector(xy, xy, 1, 1);
    const Doubles2 z = __builtin_shufflevector(zw, zw, 0, 0);
    const Doubles2 w = __builtin_shufflevector(zw, zw, 1, 1);
    const Floats4 rounded = detail::RoundedPairs(
        LeftToRight(x * low[0], y * low[1], z * low[2], w * low[3]),
        LeftToRight(x * high[0], y * high[1], z * high[2], w * high[3]));
    __builtin_memcpy(r.m + 4 * i, &rounded, sizeof rounded);
  }
#else
  detail::Product4<detail::Kept>(m, other.m, r.m);
#endif
  return r;
}

inline Matrix3 Matrix3::operator+(const Matrix3& other) const {
  return detail::ElementSumsOf<false>(*this, other);
}

inline Matrix3 Matrix3::operator-(const Matrix3& other) const {
  return detail::ElementSumsOf<true>(*this, other);
}

inline Matrix3 Matrix3::operator*(float s) const {
  return detail::ElementsScaledOf(*this, s);
}

inline Matrix4 Matrix4::operator+(const Matrix4& other) const {
  return detail::ElementSumsOf<false>(*this, other);
}

inline Matrix4 Matrix4::operator-(const Matrix4& other) const {
  return detail::ElementSumsOf<true>(*this, other);
}

inline Matrix4 Matrix4::operator*(float s) const {
  return detail::ElementsScaledOf(*this, s);
}

inline Matrix4 Matrix4::Multiply(const Matrix4& other) const {
  return *this * other;
}

inline Matrix4 Matrix4::PreMultiply(const Matrix4& other) const {
  return other * *this;
}

inline Matrix3 Matrix3::Inverse() const {
  // Element 3i + j is the cofactor of element 3j + i over d.
  Matrix3 r;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The cofactors two at a time in the lanes of a vector register, each lane
  // its cofactor's m_p m_q - m_r m_s (exact products, one rounding), paired
  // in the order of the elements they go to; then the quotients four at a
  // time.
  using detail::Doubles2;
  using detail::Floats4;
  using detail::Kept;
  using detail::WidePair;
  // The elements widened two at a time, held as converted (the compiler would
  // otherwise convert floats again for the pairs below).
  const Doubles2 w01 = Kept::Held(WidePair(m)),
                 w23 = Kept::Held(WidePair(m + 2));
  const Doubles2 w45 = Kept::Held(WidePair(m + 4)),
                 w67 = Kept::Held(WidePair(m + 6));
  const Doubles2 w8 = Kept::Held(Doubles2{Wide(m[8]), Wide(m[8])});
  // Elements 0 and 1: m4 m8 - m5 m7, m2 m7 - m1 m8.
  const Doubles2 e01 = __builtin_shufflevector(w45, w23, 0, 2) *
                           __builtin_shufflevector(w8, w67, 0, 3) -
                       __builtin_shufflevector(w45, w01, 1, 3) *
                           __builtin_shufflevector(w67, w8, 1, 2);
  // 2 and 3: m1 m5 - m2 m4, m5 m6 - m3 m8.
  const Doubles2 e23 = __builtin_shufflevector(w01, w45, 1, 3) *
                           __builtin_shufflevector(w45, w67, 1, 2) -
                       w23 * __builtin_shufflevector(w45, w8, 0, 2);
  // 4 and 5: m0 m8 - m2 m6, m2 m3 - m0 m5.
  const Doubles2 e45 = __builtin_shufflevector(w01, w23, 0, 2) *
                           __builtin_shufflevector(w8, w23, 0, 3) -
                       __builtin_shufflevector(w23, w01, 0, 2) *
                           __builtin_shufflevector(w67, w45, 0, 3);
  // 6 and 7: m3 m7 - m4 m6, m1 m6 - m0 m7.
  const Doubles2 e67 = __builtin_shufflevector(w23, w01, 1, 3) *
                           __builtin_shufflevector(w67, w67, 1, 0) -
                       __builtin_shufflevector(w45, w01, 0, 2) * w67;
  const Floats4 low = detail::RoundedPairs(e01, e23);
  const Floats4 high = detail::RoundedPairs(e45, e67);
  // Element 8: m0 m4 - m1 m3.
  const float c8 = Kept::Rounded(w01[0] * w45[0] - w01[1] * w23[1]);
  // Group 0's cofactors are elements 0, 3 and 6, rounded again on their own
  // for the determinant, which then need not wait for their neighbours.
  const float d = detail::DeterminantOf(m, Rounded(e01[0]), Rounded(e23[1]),
                                        Rounded(e67[0]));
  const Floats4 q_low = detail::RoundedQuotients(low, d);
  const Floats4 q_high = detail::RoundedQuotients(high, d);
  __builtin_memcpy(r.m, &q_low, sizeof q_low);
  __builtin_memcpy(r.m + 4, &q_high, sizeof q_high);
  r.m[8] = Kept::Rounded(Wide(c8) / Wide(d));
#else
  // The cofactor of element 3r + c is c[r][c].
  using detail::CofactorOf;
  const float c[3][3] = {{CofactorOf(m, 4, 8, 5, 7), CofactorOf(m, 5, 6, 3, 8),
                          CofactorOf(m, 3, 7, 4, 6)},
                         {CofactorOf(m, 2, 7, 1, 8), CofactorOf(m, 0, 8, 2, 6),
                          CofactorOf(m, 1, 6, 0, 7)},
                         {CofactorOf(m, 1, 5, 2, 4), CofactorOf(m, 2, 3, 0, 5),
                          CofactorOf(m, 0, 4, 1, 3)}};
  const double d = Wide(detail::DeterminantOf(m, c[0][0], c[0][1], c[0][2]));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[3 * i + j] = Rounded(Wide(c[j][i]) / d);
  }
#endif
  return r;
}

inline float Matrix3::Determinant() const {
  using detail::CofactorOf;
  return detail::DeterminantOf(m, CofactorOf(m, 4, 8, 5, 7),
                               CofactorOf(m, 5, 6, 3, 8),
                               CofactorOf(m, 3, 7, 4, 6));
}

inline float Matrix4::Determinant() const { return detail::Determinant4Of(m); }

inline Matrix4 Matrix4::LookAt(const Vector3& eye, const Vector3& target,
                               const Vector3& up) {
  const Vector3 f = (target - eye).ExactUnit();
  const Vector3 s = Cross(f, up).ExactUnit();
  const Vector3 u = Cross(s, f);
  // clang-format off
  return {{
      s.x, u.x, -f.x, 0,
      s.y, u.y, -f.y, 0,
      s.z, u.z, -f.z, 0,
      -s.Dot(eye), -u.Dot(eye), f.Dot(eye), 1}};
  // clang-format on
}

inline Matrix4 Matrix4::Inverse() const {
  // Element (r, c) of the inverse is sign ((p - q) + u) / d, with d the
  // determinant. For columns c = 0 and 1 of row r, p, q and u are the
  // elements a_1i, a_1j, a_1k (c = 0) or a_0i, a_0j, a_0k (c = 1) times the
  // minors c_x, c_y, c_z; for columns 2 and 3, a_3i.. (c = 2) or a_2i..
  // (c = 3) times s_x, s_y, s_z; the sign is + for (r, c) with r + c even:
  //
  //   r   i j k   x y z
  //   0   1 2 3   5 4 3
  //   1   0 2 3   5 2 1
  //   2   0 1 3   4 2 0
  //   3   0 1 2   3 1 0
  //
  // (the cofactors of GLM's inverse; c5 pairs with a11 in element (0, 0)).
  struct Row {
    int i, j, k, x, y, z;
  };
  static constexpr Row kRows[4] = {{1, 2, 3, 5, 4, 3},
                                   {0, 2, 3, 5, 2, 1},
                                   {0, 1, 3, 4, 2, 0},
                                   {0, 1, 2, 3, 1, 0}};
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  using detail::Doubles2;
  using detail::Floats4;
  using detail::Lanes;
  const detail::Minors n = detail::InterleavedMinorsOf(m);
#else
  const detail::Minors n = detail::MinorsOf(m);
#endif
  const float d = detail::DeterminantOf(n);
  Matrix4 r;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Elements (r, 0) and (r, 1) in two lanes, then (r, 2) and (r, 3). The
  // sign is exact: it gives the same float before or after dividing.
  const Doubles2 divisor = {Wide(d), Wide(d)};
  GEOMETRY_UNROLLED
  for (int row = 0; row < 4; ++row) {
    const Row& e = kRows[row];
    const double first = row % 2 == 0 ? 1.0 : -1.0;
    const Doubles2 sign = {first, -first};
    Doubles2 halves[2];
    GEOMETRY_UNROLLED
    for (int half = 0; half < 2; ++half) {
      // Rows 1 and 0 of this matrix with the c minors, or 3 and 2 with the s.
      const float* a = m + 8 * half + 4;
      const float* b = m + 8 * half;
      const float* k = half == 0 ? n.c : n.s;
      const Doubles2 p = Lanes(a[e.i], b[e.i]) * Lanes(k[e.x], k[e.x]);
      const Doubles2 q = Lanes(a[e.j], b[e.j]) * Lanes(k[e.y], k[e.y]);
      const Doubles2 u = Lanes(a[e.k], b[e.k]) * Lanes(k[e.z], k[e.z]);
      halves[half] = (sign * LeftToRight(p, -q, u)) / divisor;
    }
    // The row's four elements rounded together.
    const Floats4 f = detail::RoundedPairs(halves[0], halves[1]);
    __builtin_memcpy(r.m + 4 * row, &f, sizeof f);
  }
#else
  const double divisor = Wide(d);
  for (int row = 0; row < 4; ++row) {
    const Row& e = kRows[row];
    for (int c = 0; c < 4; ++c) {
      const float* a = m + 4 * (c < 2 ? 1 - c : 5 - c);
      const float* k = c < 2 ? n.c : n.s;
      const double sign = (row + c) % 2 == 0 ? 1.0 : -1.0;
      const double p = Wide(a[e.i]) * Wide(k[e.x]);
      const double q = Wide(a[e.j]) * Wide(k[e.y]);
      const double u = Wide(a[e.k]) * Wide(k[e.z]);
      r.m[4 * row + c] = Rounded((sign * LeftToRight(p, -q, u)) / divisor);
    }
  }
#endif
  return r;
}

inline Vector3 Matrix4::TransformPoint(const Vector3& p) const {
  const Vector4 r = *this * Vector4(p, 1.0f);
  return {r.x, r.y, r.z};
}

inline Vector3 Matrix4::TransformDirection(const Vector3& d) const {
  const Vector4 r = *this * Vector4(d, 0.0f);
  return {r.x, r.y, r.z};
}

}  // namespace geometry

#endif  // GEOMETRY_MATRIX_H
