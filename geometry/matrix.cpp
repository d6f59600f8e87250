#include "geometry/matrix.h"

#include "geometry/numeric.h"
#include "geometry/trigonometry.h"

namespace geometry {

using detail::Kept;

namespace {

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

}  // namespace

void Matrix3::Orthonormalize() { detail::Orthonormalized<Kept>(m); }

void Matrix3::SkewSymmetric(const Vector3& v) {
  m[0] = 0.0f, m[1] = -v.z, m[2] = v.y;
  m[3] = v.z, m[4] = 0.0f, m[5] = -v.x;
  m[6] = -v.y, m[7] = v.x, m[8] = 0.0f;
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

void Matrix4::Orthonormalize() {
  Vector3 a(m[0], m[1], m[2]);
  Vector3 b(m[4], m[5], m[6]);
  Vector3 c;
  detail::OrthonormalizeGroups<Kept>(a, b, c);
  m[0] = a.x, m[1] = a.y, m[2] = a.z;
  m[4] = b.x, m[5] = b.y, m[6] = b.z;
  m[8] = c.x, m[9] = c.y, m[10] = c.z;
}

namespace {

// cot / aspect and cot from the half angle in double, its correctly rounded
// sine and cosine, and cot = cosine / sine.
[[gnu::noinline]] void CotangentScales(float fovy, float aspect, float& scale_x,
                                       float& scale_y) {
  const double half = ((Wide(fovy) / 2.0) * 3.141592653589793) / 180.0;
  double sine, cosine;
  detail::SineAndCosine(half, sine, cosine);
  const double cot = cosine / sine;
  scale_x = Rounded(cot / Wide(aspect));
  scale_y = Rounded(cot);
}

}  // namespace

void Matrix4::Perspective(float fovy, float aspect, float near_plane,
                          float far_plane, bool fixedDepthTerms) {
  // The half angle, its sine and cosine (each correctly rounded) and its
  // cotangent stay in double; only the depth range is rounded to float before
  // it divides. An estimate of the cotangent settles both scales for all but
  // about one field of view in 10^4 (geometry/trigonometry.h).
  float scale_x, scale_y;
  double estimate, x_estimate;
  const bool estimated =
      detail::EstimatedCotangents(fovy, aspect, estimate, x_estimate);
  const detail::Rounding x_rounding = detail::CertainRounding<Kept>(x_estimate);
  const detail::Rounding y_rounding = detail::CertainRounding<Kept>(estimate);
  if (estimated & x_rounding.certain & y_rounding.certain) {
    scale_x = x_rounding.value;
    scale_y = y_rounding.value;
  } else {
    CotangentScales(fovy, aspect, scale_x, scale_y);
  }
  const float d = Rounded(Wide(far_plane) - Wide(near_plane));
  const double n = Wide(near_plane), f = Wide(far_plane);
  // clang-format off
  *this = Matrix4{{
      scale_x, 0, 0, 0,
      0, scale_y, 0, 0,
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

bool Matrix3::operator==(const Matrix3& other) const {
  for (int i = 0; i < 9; ++i) {
    if (!(m[i] == other.m[i])) return false;
  }
  return true;
}

using detail::DeterminantOf;
using detail::Minors;
using detail::MinorsOf;
#if defined(__GNUC__) && defined(__SSE2_MATH__)
using detail::Doubles2;
using detail::Doubles4;
using detail::Floats4;
using detail::Lanes;
#endif

namespace {

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// The minors from d[k] = (the unrounded s[k], c[k]): two minors of each pair
// of rows at a time, all four rounded together.
Minors MinorsFromLanes(const Doubles2 (&d)[6]) {
  Minors n;
  GEOMETRY_UNROLLED
  for (int k = 0; k < 6; k += 2) {
    const Floats4 f = detail::RoundedPairs(d[k], d[k + 1]);
    n.s[k] = f[0], n.c[k] = f[1], n.s[k + 1] = f[2], n.c[k + 1] = f[3];
  }
  return n;
}

// The minors of MinorsOf, from the groups widened four floats at a time after
// interleaving them: fewer steps than MinorsOf's element by element, which
// the inverse (all of whose elements need every minor) gains from, and the
// determinant alone does not.
Minors InterleavedMinorsOf(const float* m) {
  // Lane 0 holds rows 0 (u) and 1 (v), lane 1 rows 2 (u) and 3 (v), column
  // by column: the floats interleaved, then widened four at a time.
  Floats4 g[4];
  __builtin_memcpy(g, m, sizeof g);
  const Doubles4 u01 = __builtin_convertvector(
      __builtin_shufflevector(g[0], g[2], 0, 4, 1, 5), Doubles4);
  const Doubles4 u23 = __builtin_convertvector(
      __builtin_shufflevector(g[0], g[2], 2, 6, 3, 7), Doubles4);
  const Doubles4 v01 = __builtin_convertvector(
      __builtin_shufflevector(g[1], g[3], 0, 4, 1, 5), Doubles4);
  const Doubles4 v23 = __builtin_convertvector(
      __builtin_shufflevector(g[1], g[3], 2, 6, 3, 7), Doubles4);
  const Doubles2 u[4] = {__builtin_shufflevector(u01, u01, 0, 1),
                         __builtin_shufflevector(u01, u01, 2, 3),
                         __builtin_shufflevector(u23, u23, 0, 1),
                         __builtin_shufflevector(u23, u23, 2, 3)};
  const Doubles2 v[4] = {__builtin_shufflevector(v01, v01, 0, 1),
                         __builtin_shufflevector(v01, v01, 2, 3),
                         __builtin_shufflevector(v23, v23, 0, 1),
                         __builtin_shufflevector(v23, v23, 2, 3)};
  Doubles2 d[6];
  for (int k = 0; k < 6; ++k) {
    const int i = detail::kMinorColumns[k][0], j = detail::kMinorColumns[k][1];
    d[k] = u[i] * v[j] - v[i] * u[j];
  }
  return MinorsFromLanes(d);
}
#endif

}  // namespace

Matrix4 Matrix4::Inverse() const {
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
  const Minors n = InterleavedMinorsOf(m);
#else
  const Minors n = MinorsOf(m);
#endif
  const float d = DeterminantOf(n);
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

Matrix4 Matrix4::LookAt(const Vector3& eye, const Vector3& target,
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

Matrix4 Matrix4::PerspectiveProjection(float fovy, float aspect,
                                       float near_plane, float far_plane,
                                       bool fixedDepthTerms) {
  Matrix4 r;
  r.Perspective(fovy, aspect, near_plane, far_plane, fixedDepthTerms);
  return r;
}

Matrix4 Matrix4::OrthographicProjection(float left, float right, float bottom,
                                        float top, float near_plane,
                                        float far_plane) {
  Matrix4 r;
  r.Orthographic(left, right, bottom, top, near_plane, far_plane);
  return r;
}

bool Matrix4::operator==(const Matrix4& other) const {
  for (int i = 0; i < 16; ++i) {
    if (!(m[i] == other.m[i])) return false;
  }
  return true;
}

}  // namespace geometry
