/// @file
/// Quaternion and Slerp.
#ifndef GEOMETRY_QUATERNION_H
#define GEOMETRY_QUATERNION_H

#include "geometry/config.h"
#include "geometry/vector.h"

namespace geometry {

struct Matrix3;

/// A quaternion stored scalar first: w, then the vector part x, y, z.
///
/// The default quaternion is (0, 0, 1, 0), a half turn about y, not the
/// identity. No operation but Normalize changes a quaternion's length; the
/// rotation meanings hold for unit quaternions. See the README's
/// "Conventions that surprise".
struct GEOMETRY_API Quaternion {
  float w = 0.0f;  ///< Scalar part.
  float x = 0.0f;  ///< Vector part, x.
  float y = 1.0f;  ///< Vector part, y.
  float z = 0.0f;  ///< Vector part, z.

  /// (0, 0, 1, 0): not the identity rotation.
  GEOMETRY_ALWAYS_INLINE constexpr Quaternion() = default;
  /// (w, v.x, v.y, v.z).
  GEOMETRY_ALWAYS_INLINE constexpr Quaternion(float qw, Vector3 v)
      : w(qw), x(v.x), y(v.y), z(v.z) {}
  /// (w, x, y, z), scalar first: Quaternion(0, 0, 0, 1) is the pure
  /// quaternion of the vector (0, 0, 1).
  GEOMETRY_ALWAYS_INLINE constexpr Quaternion(float qw, float qx, float qy,
                                              float qz)
      : w(qw), x(qx), y(qy), z(qz) {}

  /// Negates x, y and z in place (a zero becomes -0) and returns the object,
  /// so that it can stand as an operand: q * r.Conjugate().
  Quaternion& Conjugate();
  /// Divides each component by Magnitude(), taken once before any change.
  /// A zero magnitude gives NaN for zero components and infinities for the
  /// others; an infinite magnitude turns finite components into 0.
  Quaternion& Normalize();
  /// The exact square root of ((w*w + x*x) + y*y) + z*z rounded to float;
  /// infinity when that sum exceeds the float range.
  float Magnitude() const;

  /// The rotation matrix of a unit quaternion for column vectors, with
  /// m[3r + c] at row r, column c. Matrix3's product with a vector reads the
  /// transposed sense, so q.ToMatrix() * v turns v the other way from Rotate.
  /// Not normalised first: the zero quaternion gives the identity.
  Matrix3 ToMatrix() const;

  /// Replaces the object with (cos(angle/2), sin(angle/2) * (ax, ay, az)) and
  /// returns v turned by it: counter-clockwise by angle radians about a unit
  /// axis, seen from its tip. The axis is not normalised; a longer axis also
  /// scales v.
  Vector3 Rotate(float angle, float ax, float ay, float az, Vector3 v);

  /// Hamilton product, the object on the left.
  Quaternion operator*(const Quaternion& other) const;
  /// The object becomes object * other (q *= q squares q).
  Quaternion& operator*=(const Quaternion& other);
  /// (0, v) * object: the vector is the left factor.
  Quaternion operator*(const Vector3& v) const;

  /// Component-wise sum.
  Quaternion operator+(const Quaternion& other) const;
  /// Component-wise difference, the object minus other.
  Quaternion operator-(const Quaternion& other) const;
  /// Each component times s.
  Quaternion operator*(float s) const;
  /// Four divisions by s (not a multiplication by 1/s).
  Quaternion operator/(float s) const;
  /// Adds other component by component.
  Quaternion& operator+=(const Quaternion& other);
  /// Subtracts other component by component.
  Quaternion& operator-=(const Quaternion& other);
};

/// Spherical linear interpolation from `from` (t <= 0) to `to` (t >= 1),
/// written to result once at the end, so result may be from or to.
///
/// - No shorter-arc choice: a negative dot product interpolates the long way,
///   and exactly opposite quaternions give the zero quaternion.
/// - Where the dot product rounds to 1 or more (equal or nearly equal
///   quaternions, or long ones), the result is the linear blend
///   from * (1 - t) + to * t instead of a division by a zero sine: Slerp of a
///   quaternion with itself gives it back.
/// - A dot product below -1, or a NaN t, gives NaN in every component.
/// - Neither the inputs nor the result are normalised.
GEOMETRY_API void Slerp(const Quaternion& from, const Quaternion& to, float t,
                        Quaternion& result);

/// @name Arrays of quaternions
/// As for the arrays of vectors: items 0 to n - 1, n the length of the
/// shortest array, which is returned; results bit for bit those of the single
/// operation; an output may be the same array as an input, but must not
/// overlap it otherwise.
/// @{

/// out[i] = a[i] * b[i].
GEOMETRY_API std::size_t Multiply(std::span<const Quaternion> a,
                                  std::span<const Quaternion> b,
                                  std::span<Quaternion> out);
/// out[i] = q[i].ToMatrix().
GEOMETRY_API std::size_t ToMatrix(std::span<const Quaternion> q,
                                  std::span<Matrix3> out);
/// out[i] = Quaternion().Rotate(angle[i], axis[i].x, axis[i].y, axis[i].z,
/// v[i]): v[i] turned by angle[i] about axis[i].
GEOMETRY_API std::size_t Rotate(std::span<const float> angle,
                                std::span<const Vector3> axis,
                                std::span<const Vector3> v,
                                std::span<Vector3> out);
/// Slerp(from[i], to[i], t[i], out[i]).
GEOMETRY_API std::size_t Slerp(std::span<const Quaternion> from,
                               std::span<const Quaternion> to,
                               std::span<const float> t,
                               std::span<Quaternion> out);
/// @}

/// @cond detail
namespace detail {

// The Hamilton product, once; the inline operator uses it with the default
// Kept, the loop over arrays with Plain.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Quaternion ProductOf(const Quaternion& a,
                                                   const Quaternion& b) {
  const double aw = Wide(a.w), ax = Wide(a.x), ay = Wide(a.y), az = Wide(a.z);
  const double bw = Wide(b.w), bx = Wide(b.x), by = Wide(b.y), bz = Wide(b.z);
  return {Rounded<Store>(aw * bw - LeftToRight(ax * bx, ay * by, az * bz)),
          Rounded<Store>(Pairwise(aw * bx, bw * ax, ay * bz, -(az * by))),
          Rounded<Store>(Pairwise(aw * by, bw * ay, az * bx, -(ax * bz))),
          Rounded<Store>(Pairwise(aw * bz, bw * az, ax * by, -(ay * bx)))};
}

}  // namespace detail
/// @endcond

// Inline definitions of the product, compiled with the caller's flags; its
// roundings are opaque to them (README, "Determinism").

inline Quaternion Quaternion::operator*(const Quaternion& other) const {
  return detail::ProductOf(*this, other);
}

inline Quaternion& Quaternion::operator*=(const Quaternion& other) {
  *this = *this * other;
  return *this;
}

inline Quaternion Quaternion::operator*(const Vector3& v) const {
  return Quaternion(0.0f, v) * *this;
}

}  // namespace geometry

#endif  // GEOMETRY_QUATERNION_H
