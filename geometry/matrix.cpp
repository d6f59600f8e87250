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
  detail::Product3<Kept>(m, other.m, r.m);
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
  detail::Product4<Kept>(m, other.m, r.m);
  return r;
}

Matrix4 Matrix4::Multiply(const Matrix4& other) const { return *this * other; }

Matrix4 Matrix4::PreMultiply(const Matrix4& other) const {
  return other * *this;
}

float Matrix3::Determinant() const {
  const float c00 = Rounded(Wide(m[4]) * Wide(m[8]) - Wide(m[5]) * Wide(m[7]));
  const float c01 = Rounded(Wide(m[5]) * Wide(m[6]) - Wide(m[3]) * Wide(m[8]));
  const float c02 = Rounded(Wide(m[3]) * Wide(m[7]) - Wide(m[4]) * Wide(m[6]));
  return Rounded(LeftToRight(Wide(m[0]) * Wide(c00), Wide(m[1]) * Wide(c01),
                             Wide(m[2]) * Wide(c02)));
}

Matrix3 Matrix3::Inverse() const {
  // The cofactor of element 3r + c is c[r][c], each rounded to float.
  const auto cofactor = [this](int p, int q, int r, int s) {
    return Rounded(Wide(m[p]) * Wide(m[q]) - Wide(m[r]) * Wide(m[s]));
  };
  const float c[3][3] = {
      {cofactor(4, 8, 5, 7), cofactor(5, 6, 3, 8), cofactor(3, 7, 4, 6)},
      {cofactor(2, 7, 1, 8), cofactor(0, 8, 2, 6), cofactor(1, 6, 0, 7)},
      {cofactor(1, 5, 2, 4), cofactor(2, 3, 0, 5), cofactor(0, 4, 1, 3)}};
  const double d = Wide(Rounded(LeftToRight(Wide(m[0]) * Wide(c[0][0]),
                                            Wide(m[1]) * Wide(c[0][1]),
                                            Wide(m[2]) * Wide(c[0][2]))));
  Matrix3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[3 * i + j] = Rounded(Wide(c[j][i]) / d);
  }
  return r;
}

bool Matrix3::operator==(const Matrix3& other) const {
  for (int i = 0; i < 9; ++i) {
    if (!(m[i] == other.m[i])) return false;
  }
  return true;
}

namespace {

// The 2x2 minors of rows 0 and 1 (s0 to s5) and of rows 2 and 3 (c0 to c5),
// each rounded to float, in one array: k[0..5] = s0..s5, k[6..11] = c0..c5.
struct Minors {
  float k[12];
};

Minors MinorsOf(const float* m) {
  // a_rc = m[4r + c]; the minor of columns (i, j) of rows (r, r + 1).
  const auto minor = [m](int r, int i, int j) {
    return Rounded(Wide(m[4 * r + i]) * Wide(m[4 * r + 4 + j]) -
                   Wide(m[4 * r + 4 + i]) * Wide(m[4 * r + j]));
  };
  return {{minor(0, 0, 1), minor(0, 0, 2), minor(0, 0, 3), minor(0, 1, 2),
           minor(0, 1, 3), minor(0, 2, 3), minor(2, 0, 1), minor(2, 0, 2),
           minor(2, 0, 3), minor(2, 1, 2), minor(2, 1, 3), minor(2, 2, 3)}};
}

float DeterminantOf(const Minors& n) {
  const float* k = n.k;
  const auto w = [k](int i) { return Wide(k[i]); };
  return Rounded(
      ((((w(0) * w(11) - w(1) * w(10)) + w(2) * w(9)) + w(3) * w(8)) -
       w(4) * w(7)) +
      w(5) * w(6));
}

}  // namespace

float Matrix4::Determinant() const { return DeterminantOf(MinorsOf(m)); }

Matrix4 Matrix4::Inverse() const {
  // Element (r, c) of the inverse is sign ((p - q) + u) / d; each product is
  // of element a_rc = m[4r + c] of this matrix and minor k (0..5 for s0..s5,
  // 6..11 for c0..c5).
  struct Product {
    int element, minor;
  };
  struct Entry {
    double sign;
    Product p, q, u;
  };
  static constexpr int s0 = 0, s1 = 1, s2 = 2, s3 = 3, s4 = 4, s5 = 5;
  static constexpr int c0 = 6, c1 = 7, c2 = 8, c3 = 9, c4 = 10, c5 = 11;
  static constexpr Entry kEntries[16] = {
      {+1, {5, c5}, {6, c4}, {7, c3}},     // (0, 0): a11, a12, a13
      {-1, {1, c5}, {2, c4}, {3, c3}},     // (0, 1): a01, a02, a03
      {+1, {13, s5}, {14, s4}, {15, s3}},  // (0, 2): a31, a32, a33
      {-1, {9, s5}, {10, s4}, {11, s3}},   // (0, 3): a21, a22, a23
      {-1, {4, c5}, {6, c2}, {7, c1}},     // (1, 0): a10, a12, a13
      {+1, {0, c5}, {2, c2}, {3, c1}},     // (1, 1): a00, a02, a03
      {-1, {12, s5}, {14, s2}, {15, s1}},  // (1, 2): a30, a32, a33
      {+1, {8, s5}, {10, s2}, {11, s1}},   // (1, 3): a20, a22, a23
      {+1, {4, c4}, {5, c2}, {7, c0}},     // (2, 0): a10, a11, a13
      {-1, {0, c4}, {1, c2}, {3, c0}},     // (2, 1): a00, a01, a03
      {+1, {12, s4}, {13, s2}, {15, s0}},  // (2, 2): a30, a31, a33
      {-1, {8, s4}, {9, s2}, {11, s0}},    // (2, 3): a20, a21, a23
      {-1, {4, c3}, {5, c1}, {6, c0}},     // (3, 0): a10, a11, a12
      {+1, {0, c3}, {1, c1}, {2, c0}},     // (3, 1): a00, a01, a02
      {-1, {12, s3}, {13, s1}, {14, s0}},  // (3, 2): a30, a31, a32
      {+1, {8, s3}, {9, s1}, {10, s0}}};   // (3, 3): a20, a21, a22
  const Minors n = MinorsOf(m);
  const double d = Wide(DeterminantOf(n));
  const auto product = [&](Product x) {
    return Wide(m[x.element]) * Wide(n.k[x.minor]);
  };
  Matrix4 r;
  for (int i = 0; i < 16; ++i) {
    const Entry& e = kEntries[i];
    // The sign is exact: it gives the same float before or after dividing.
    r.m[i] =
        Rounded((e.sign * ((product(e.p) - product(e.q)) + product(e.u))) / d);
  }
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
