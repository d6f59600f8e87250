#include "geometry/matrix.h"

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
  for (int k = 0; k < 9; ++k) r.m[k] = Rounded(Wide(m[k]) + Wide(other.m[k]));
  return r;
}

Matrix3 Matrix3::operator-(const Matrix3& other) const {
  Matrix3 r;
  for (int k = 0; k < 9; ++k) r.m[k] = Rounded(Wide(m[k]) - Wide(other.m[k]));
  return r;
}

Matrix3 Matrix3::operator*(float s) const {
  Matrix3 r;
  for (int k = 0; k < 9; ++k) r.m[k] = Rounded(Wide(m[k]) * Wide(s));
  return r;
}

Vector3 Matrix3::operator*(const Vector3& v) const {
  Vector3 r;
  r.x = Rounded((Wide(v.x) * Wide(m[0]) + Wide(v.y) * Wide(m[3])) +
                Wide(v.z) * Wide(m[6]));
  r.y = Rounded((Wide(v.x) * Wide(m[1]) + Wide(v.y) * Wide(m[4])) +
                Wide(v.z) * Wide(m[7]));
  r.z = Rounded((Wide(v.x) * Wide(m[2]) + Wide(v.y) * Wide(m[5])) +
                Wide(v.z) * Wide(m[8]));
  return r;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const {
  const float* a = m;
  const float* b = other.m;
  Matrix3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[3 * i + j] = Rounded(
          (Wide(a[3 * i]) * Wide(b[j]) + Wide(a[3 * i + 1]) * Wide(b[3 + j])) +
          Wide(a[3 * i + 2]) * Wide(b[6 + j]));
    }
  }
  return r;
}

}  // namespace geometry
