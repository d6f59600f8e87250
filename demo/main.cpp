// Prints the fixed 32-line transcript of four demonstrations of the library.
#include <cmath>
#include <cstdio>

#include "demo/rotate_vector.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"

using geometry::Matrix3;
using geometry::Quaternion;
using geometry::Slerp;
using geometry::Vector3;

namespace {

// The nine entries are printed in storage order with a line break after indexes 2, 5 and 8, so m
// must hold at least nine values. Each number is followed by a space, even the last on a line.
void PrintMatrix(const char* heading, const Quaternion& q) {
  std::printf("%s", heading);
  const Matrix3 matrix = q.ToMatrix();
  for (int i = 0; i < 9; ++i) {
    std::printf("%1.1lf ", static_cast<double>(matrix.m[i]));
    if (i % 3 == 2) std::printf("\n");
  }
}

}  // namespace

int main() {
  // Half of -45 degrees about x; the sine is taken first.
  const double half = -0.39269908169875;
  const double sine = std::sin(half);
  const double cosine = std::cos(half);

  // Arguments run w, x, y, z. A zero w lets a quaternion carry a plain vector through the products
  // below.
  const Quaternion forward(0.0f, 0.0f, 0.0f, 1.0f);
  Quaternion rotation(static_cast<float>(cosine), static_cast<float>(sine),
                      0.0f, 0.0f);
  Quaternion result(0.0f, 0.0f, 0.0f, 0.0f);
  const Quaternion up(0.0f, 0.0f, 1.0f, 0.0f);
  const Quaternion second_forward(0.0f, 0.0f, 0.0f, 1.0f);
  const Quaternion right(0.0f, 1.0f, 0.0f, 0.0f);
  Vector3 vector(0.0f, 0.0f, 1.0f);
  const Vector3 axis(1.0f, 0.0f, 0.0f);

  // Multiplication order matters: rotation goes on the left and its conjugate on the right. The
  // conjugate serves as the inverse only because cosine and sine give rotation unit length.
  result = rotation * forward;
  result = result * rotation.Conjugate();
  std::printf(
      "Rotating vector (0.0, 0.0, 1.0) about the (1.0, 0.0, 0.0) axis by 45 "
      "degrees\n");
  std::printf("(Forward vector rotated up 45 degrees)\n");
  std::printf("Result: (%f, (%f, %f, %f))\n", static_cast<double>(result.w),
              static_cast<double>(result.x), static_cast<double>(result.y),
              static_cast<double>(result.z));

  std::printf("Rotating vector using different method.\n");
  // This call takes the whole angle in radians, not the half angle used above, and vector is both
  // input and output.
  RotateVector(0.7853982f, &vector, &axis);
  std::printf("Result: (%f, %f, %f)\n\n", static_cast<double>(vector.x),
              static_cast<double>(vector.y), static_cast<double>(vector.z));

  std::printf(
      "Interpolating forward (0.0, 0.0, 1.0) to up (0.0, 1.0, 0.0) in 10 "
      "steps\n");
  // t is a float that gains the double 0.1 per step: it reaches 1.00000012
  // after ten steps and 1.10000014 after eleven, so eleven lines print.
  for (float t = 0.0f; static_cast<double>(t) < 1.1;
       t = static_cast<float>(static_cast<double>(t) + 0.1)) {
    // The endpoints are perpendicular, so by the usual slerp formula each 0.1 of t covers 9
    // degrees, and t = 0.5 gives about (0, (0, 0.7071, 0.7071)). The last call passes a t slightly
    // above 1.
    Slerp(forward, up, t, result);
    std::printf("Result: t = %1.1f (%f, (%f, %f, %f))\n",
                static_cast<double>(t), static_cast<double>(result.w),
                static_cast<double>(result.x), static_cast<double>(result.y),
                static_cast<double>(result.z));
  }

  std::printf(
      "\nDemonstrating result of converting quaternions to rotation "
      "matrices\n");
  // A unit quaternion with w = 0 is a half turn about its axis, here diagonal -1, -1, 1. Such
  // matrices are symmetric, so the output looks the same in row or column order.
  PrintMatrix("forward q(0.0, (0.0, 0.0, 1.0)) becomes:\n", second_forward);
  PrintMatrix("up q(0.0, (0.0, 1.0, 0.0)) becomes:\n", up);
  PrintMatrix("right q(0.0, (1.0, 0.0, 0.0)) becomes:\n", right);
  return 0;
}
