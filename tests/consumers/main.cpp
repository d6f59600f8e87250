// A user of the installed library: rotates a vector, interpolates, projects,
// transforms an array of points, and checks a few results bit for bit. Exit
// status 0 when all hold.
#include <cstddef>
#include <cstdio>

#include "geometry/arrays.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

int main() {
  using geometry::Matrix4;
  using geometry::Quaternion;
  using geometry::Vector3;
  using geometry::Vector4;

  Quaternion q;
  // A quarter turn about z takes (1, 0, 0) to (0, 1, 0) up to rounding: y comes out as 0.99999994,
  // the float just below 1, and the check at the end wants that value.
  const Vector3 turned = q.Rotate(1.57079637f, 0, 0, 1, Vector3(1, 0, 0));

  Quaternion halfway;
  geometry::Slerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), 0.5f,
                  halfway);

  Matrix4 projection;
  projection.Perspective(90, 2, 2, 6, false);
  // The far plane: z becomes 2 * 6 - 6 = 6 and w becomes 6, so z / w is 1. For z = -2 the same row
  // gives 2 * 2 - 6 = -2.
  const Vector4 far_point = projection * Vector4(0, 0, -6, 1);

  const Matrix4 matrices[3] = {projection, projection, projection};
  Vector4 points[3] = {Vector4(0, 0, -2, 1), Vector4(0, 0, -6, 1),
                       Vector4(1, 1, -6, 1)};
  // points is both input and output here, so the checks below read transformed values and the
  // originals are gone.
  const std::size_t transformed = geometry::Multiply(matrices, points, points);

  std::printf("rotated (%g, %g, %g)\n", static_cast<double>(turned.x),
              static_cast<double>(turned.y), static_cast<double>(turned.z));
  std::printf("halfway (%g, %g, %g, %g)\n", static_cast<double>(halfway.w),
              static_cast<double>(halfway.x), static_cast<double>(halfway.y),
              static_cast<double>(halfway.z));
  // The comparisons have no tolerance. points[2].x is 0.5 because an aspect of 2 halves x.
  const bool ok = turned.y == 0.99999994f && halfway.y == 0.707106769f &&
                  far_point.z == 6.0f && far_point.w == 6.0f &&
                  transformed == 3 && points[1].z == far_point.z &&
                  points[2].x == 0.5f && points[0].z == -2.0f &&
                  geometry::FastInvSqrt(1.0f) == 0.998307168f;
  std::printf("%s\n", ok ? "ok" : "WRONG");
  return ok ? 0 : 1;
}
