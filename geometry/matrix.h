// Matrix3 and Matrix4.
//
// Element layout (README, "Conventions"): group k of consecutive elements
// (m[3k..3k+2], or m[4k..4k+3]) holds the image of the k-th unit vector, so the
// product with a vector sums v.x * group 0 + v.y * group 1 + ...; in a product
// of two matrices the left factor acts first: (A * B) * v == B * (A * v) up
// to rounding. Both types are aggregates: `Matrix3 a;` leaves the elements
// indeterminate, `Matrix3 a{};` zeroes them.
#ifndef GEOMETRY_MATRIX_H
#define GEOMETRY_MATRIX_H

#include "geometry/vector.h"

namespace geometry {

struct Matrix3 {
  float m[9];

  // Rebuilds the matrix from rows 0 and 1 (row 2 is not read): row 0
  // normalised, row 2 = normalised row0 x row1, row 1 = normalised row2 x row0,
  // with Vector3::Normalize's approximate lengths (the identity becomes
  // diag(0.998307168, 0.998316884, 0.998312414)). A zero row 0 gives the zero
  // matrix; a zero row 1, or one parallel to row 0 with an exactly zero cross
  // product, leaves rows 1 and 2 zero.
  void Orthonormalize();
  // The cross-product matrix of v: *this * w == Cross(w, v). Zeros are +0; a
  // zero component gives -0 where it is negated.
  void SkewSymmetric(const Vector3& v);
  Matrix3 Transpose() const;

  Matrix3 operator+(const Matrix3& other) const;
  // The object minus other.
  Matrix3 operator-(const Matrix3& other) const;
  Matrix3 operator*(float s) const;
  // Component i = (v.x * m[i] + v.y * m[3 + i]) + v.z * m[6 + i].
  Vector3 operator*(const Vector3& v) const;
  // Element 3i + j = (a[3i] * b[j] + a[3i+1] * b[3+j]) + a[3i+2] * b[6+j],
  // a the object: the object acts first.
  Matrix3 operator*(const Matrix3& other) const;
};

}  // namespace geometry

#endif  // GEOMETRY_MATRIX_H
