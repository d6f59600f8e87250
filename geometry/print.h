/// @file
/// Printing: operator<< for every value type, apart from the core headers so
/// that they pull in no streams.
///
/// Each float is printed in its shortest form that reads back as the same
/// float (std::to_chars): 0.1f prints as 0.1, -0 as -0, and infinities and
/// NaNs as inf, -inf and nan. Vectors and quaternions print their
/// components in storage order, (1, 0.5, -0); a quaternion scalar first;
/// matrices group by group, ((1, 0, 0), (0, 1, 0), (0, 0, 1)).
#ifndef GEOMETRY_PRINT_H
#define GEOMETRY_PRINT_H

#include <iosfwd>

#include "geometry/config.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

namespace geometry {

/// (x, y).
GEOMETRY_API std::ostream& operator<<(std::ostream& out, const Vector2& v);
/// (x, y, z).
GEOMETRY_API std::ostream& operator<<(std::ostream& out, const Vector3& v);
/// (x, y, z, w).
GEOMETRY_API std::ostream& operator<<(std::ostream& out, const Vector4& v);
/// (w, x, y, z), scalar first.
GEOMETRY_API std::ostream& operator<<(std::ostream& out, const Quaternion& q);
/// Three groups of three, group 0 first.
GEOMETRY_API std::ostream& operator<<(std::ostream& out, const Matrix3& m);
/// Four groups of four, group 0 first.
GEOMETRY_API std::ostream& operator<<(std::ostream& out, const Matrix4& m);

}  // namespace geometry

#endif  // GEOMETRY_PRINT_H
