#include "geometry/matrix.h"

#include <cmath>
#include <cstring>

#include "geometry/numeric.h"

namespace geometry {

using detail::Rounded;
using detail::Wide;

namespace {

// Rows a and b become the orthonormalised rows a, b, c; shared by the 3x3
// matrix and the upper-left part of the 4x4 one.
void OrthonormalizeRows(Vector3& a, Vector3& b, Vector3& c) {
  a.Normalize();
  c = Cross(a, b);
  c.Normalize();
  b = Cross(c, a);
  b.Normalize();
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
template <int n>
void Product(const float* a, const float* b, float* result) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double sum = Wide(a[n * i]) * Wide(b[j]);
      for (int k = 1; k < n; ++k)
        sum += Wide(a[n * i + k]) * Wide(b[n * k + j]);
      result[n * i + j] = Rounded(sum);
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

#if defined(__x86_64__) && defined(GEOMETRY_MULTIVERSION)
#define GEOMETRY_KERNEL \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define GEOMETRY_KERNEL
#endif

GEOMETRY_KERNEL void GroupProduct4(const float* a, const float* b,
                                   float* result) {
  // Written out in one function: vectors are neither passed to nor returned
  // from functions, whose calling convention differs between the clones.
  Floats4 group[4];
  std::memcpy(group, b, sizeof group);
  const Doubles4 b0 = __builtin_convertvector(group[0], Doubles4);
  const Doubles4 b1 = __builtin_convertvector(group[1], Doubles4);
  const Doubles4 b2 = __builtin_convertvector(group[2], Doubles4);
  const Doubles4 b3 = __builtin_convertvector(group[3], Doubles4);
  for (int i = 0; i < 4; ++i) {
    const float* row = a + 4 * i;
    const Doubles4 sums =
        ((Wide(row[0]) * b0 + Wide(row[1]) * b1) + Wide(row[2]) * b2) +
        Wide(row[3]) * b3;
    const Floats4 rounded =
        detail::Opaque(__builtin_convertvector(sums, Floats4));
    std::memcpy(result + 4 * i, &rounded, sizeof rounded);
  }
}

#endif

}  // namespace

void Matrix3::Orthonormalize() {
  Vector3 a(m[0], m[1], m[2]);
  Vector3 b(m[3], m[4], m[5]);
  Vector3 c;
  OrthonormalizeRows(a, b, c);
  m[0] = a.x, m[1] = a.y, m[2] = a.z;
  m[3] = b.x, m[4] = b.y, m[5] = b.z;
  m[6] = c.x, m[7] = c.y, m[8] = c.z;
}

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

}  // namespace geometry
