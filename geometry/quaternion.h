// Quaternion and Slerp.
//
// Components are stored scalar first: w, then the vector part x, y, z. The
// default quaternion is (0, 0, 1, 0), a half turn about y, not the identity.
// No operation normalises its operands or its result. See the README for the
// conventions and the numeric model.
#ifndef GEOMETRY_QUATERNION_H
#define GEOMETRY_QUATERNION_H

#include "geometry/vector.h"

namespace geometry {

struct Matrix3;

struct Quaternion {
  float w = 0.0f;
  float x = 0.0f;
  float y = 1.0f;
  float z = 0.0f;

  // (0, 0, 1, 0): not the identity rotation.
  constexpr Quaternion() = default;
  constexpr Quaternion(float w, Vector3 v) : w(w), x(v.x), y(v.y), z(v.z) {}
  // Arguments scalar first: Quaternion(0, 0, 0, 1) is the pure quaternion of
  // the vector (0, 0, 1).
  constexpr Quaternion(float w, float x, float y, float z)
      : w(w), x(x), y(y), z(z) {}

  // Negates x, y and z in place (a zero becomes -0) and returns the object.
  Quaternion& Conjugate();
  // Divides each component by Magnitude() (taken once, before any change).
  // A zero magnitude gives NaN for zero components and signed infinities for
  // the others; an infinite magnitude turns finite components into 0.
  Quaternion& Normalize();
  // Exact square root of the float-rounded sum of squares; infinity when that
  // sum overflows.
  float Magnitude() const;

  // The rotation matrix of a unit quaternion acting on a column vector when
  // m[3r + c] is read as row r, column c. Matrix3's product with a vector reads
  // the transposed sense and so turns the other way (README). Not normalised
  // first: the zero quaternion gives the identity.
  Matrix3 ToMatrix() const;

  // Replaces the object with (cos(angle/2), sin(angle/2) * axis) and returns v
  // turned by that quaternion: counter-clockwise by angle about a unit axis,
  // seen from its tip. The axis is not normalised.
  Vector3 Rotate(float angle, float ax, float ay, float az, Vector3 v);

  // Hamilton product, the object on the left.
  Quaternion operator*(const Quaternion& other) const;
  Quaternion& operator*=(const Quaternion& other);
  // (0, v) * object: the vector is the left factor.
  Quaternion operator*(const Vector3& v) const;

  Quaternion operator+(const Quaternion& other) const;
  Quaternion operator-(const Quaternion& other) const;
  Quaternion operator*(float s) const;
  // Four divisions by s (not a multiplication by 1/s).
  Quaternion operator/(float s) const;
  Quaternion& operator+=(const Quaternion& other);
  Quaternion& operator-=(const Quaternion& other);
};

// Spherical linear interpolation from `from` (t <= 0) to `to` (t >= 1), written
// to result once at the end, so result may alias either input.
// - No shorter-arc choice: a negative dot product interpolates the long way;
//   exactly opposite quaternions give the zero quaternion.
// - Dot product >= 1 (equal or nearly equal quaternions, or long inputs) gives
//   the linear blend from * (1 - t) + to * t instead of dividing by a zero
//   sine.
// - Dot product < -1 or a NaN t gives NaN in every component.
// Inputs and result are not normalised.
void Slerp(const Quaternion& from, const Quaternion& to, float t,
           Quaternion& result);

}  // namespace geometry

#endif  // GEOMETRY_QUATERNION_H
