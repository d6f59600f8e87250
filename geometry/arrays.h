/// @file
/// Operations over whole arrays, each giving every item exactly the bits the
/// operation on single values gives it.
///
/// Every function here:
/// - takes its arrays as spans, to which a std::vector, a std::array or a
///   plain array converts;
/// - processes n items, n the length of the shortest array, and returns n;
///   it writes nothing past item n - 1 of its output. The count is
///   [[nodiscard]] where there is an output array: an output shorter than
///   the inputs, such as an empty one a forgotten resize left, processes only
///   as many items as it holds, and the count is what tells;
/// - allows its output to be the same array as one of its inputs (each item
///   is read before its own output is written), but not an array that
///   overlaps an input otherwise.
///
/// These loops are the library's fastest code: they run items side by side in
/// vector registers and, on x86-64, come in versions for AVX2 and AVX-512
/// besides the baseline, one of which is chosen once from the CPU's features.
#ifndef GEOMETRY_ARRAYS_H
#define GEOMETRY_ARRAYS_H

#include <cstddef>
#include <span>

#include "geometry/config.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

namespace geometry {

/// @name Vectors
/// @{

/// out[i] = a[i].Dot(b[i]).
[[nodiscard]] GEOMETRY_API std::size_t Dot(std::span<const Vector3> a,
                                           std::span<const Vector3> b,
                                           std::span<float> out);
/// out[i] = Cross(a[i], b[i]).
[[nodiscard]] GEOMETRY_API std::size_t Cross(std::span<const Vector3> a,
                                             std::span<const Vector3> b,
                                             std::span<Vector3> out);
/// out[i] = v[i].Length().
[[nodiscard]] GEOMETRY_API std::size_t Length(std::span<const Vector3> v,
                                              std::span<float> out);
/// v[i].Normalize() for every item, in place.
GEOMETRY_API std::size_t Normalize(std::span<Vector3> v);
/// @}

/// @name Quaternions
/// @{

/// out[i] = a[i] * b[i].
[[nodiscard]] GEOMETRY_API std::size_t Multiply(std::span<const Quaternion> a,
                                                std::span<const Quaternion> b,
                                                std::span<Quaternion> out);
/// out[i] = q[i].Turn(v[i]).
[[nodiscard]] GEOMETRY_API std::size_t Turn(std::span<const Quaternion> q,
                                            std::span<const Vector3> v,
                                            std::span<Vector3> out);
/// out[i] = q.Turn(v[i]): one quaternion turning many vectors.
[[nodiscard]] GEOMETRY_API std::size_t Turn(const Quaternion& q,
                                            std::span<const Vector3> v,
                                            std::span<Vector3> out);
/// out[i] = q[i].ToMatrix().
[[nodiscard]] GEOMETRY_API std::size_t ToMatrix(std::span<const Quaternion> q,
                                                std::span<Matrix3> out);
/// out[i] = Quaternion().Rotate(angle[i], axis[i].x, axis[i].y, axis[i].z,
/// v[i]): v[i] turned by angle[i] about axis[i].
[[nodiscard]] GEOMETRY_API std::size_t Rotate(std::span<const float> angle,
                                              std::span<const Vector3> axis,
                                              std::span<const Vector3> v,
                                              std::span<Vector3> out);
/// Slerp(from[i], to[i], t[i], out[i]).
[[nodiscard]] GEOMETRY_API std::size_t Slerp(std::span<const Quaternion> from,
                                             std::span<const Quaternion> to,
                                             std::span<const float> t,
                                             std::span<Quaternion> out);
/// @}

/// @name Matrices
/// @{

/// out[i] = a[i] * b[i].
[[nodiscard]] GEOMETRY_API std::size_t Multiply(std::span<const Matrix3> a,
                                                std::span<const Matrix3> b,
                                                std::span<Matrix3> out);
/// out[i] = m[i] * v[i].
[[nodiscard]] GEOMETRY_API std::size_t Multiply(std::span<const Matrix3> m,
                                                std::span<const Vector3> v,
                                                std::span<Vector3> out);
/// out[i] = a[i] * b[i].
[[nodiscard]] GEOMETRY_API std::size_t Multiply(std::span<const Matrix4> a,
                                                std::span<const Matrix4> b,
                                                std::span<Matrix4> out);
/// out[i] = m[i] * v[i].
[[nodiscard]] GEOMETRY_API std::size_t Multiply(std::span<const Matrix4> m,
                                                std::span<const Vector4> v,
                                                std::span<Vector4> out);
/// out[i] = m * v[i]: one matrix applied to many vectors.
[[nodiscard]] GEOMETRY_API std::size_t Multiply(const Matrix4& m,
                                                std::span<const Vector4> v,
                                                std::span<Vector4> out);
/// out[i] = m.TransformPoint(p[i]): one matrix moving many points.
[[nodiscard]] GEOMETRY_API std::size_t TransformPoints(
    const Matrix4& m, std::span<const Vector3> p, std::span<Vector3> out);
/// out[i] = m.TransformDirection(d[i]): one matrix turning many directions.
[[nodiscard]] GEOMETRY_API std::size_t TransformDirections(
    const Matrix4& m, std::span<const Vector3> d, std::span<Vector3> out);
/// m[i].Orthonormalize() for every item, in place.
GEOMETRY_API std::size_t Orthonormalize(std::span<Matrix3> m);
/// @}

}  // namespace geometry

#endif  // GEOMETRY_ARRAYS_H
