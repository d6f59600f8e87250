/*
 * Turns a vector by building the nine elements of a rotation matrix in double, rounding each to
 * float once, and applying the finished matrix.
 */
#include "demo/rotate_vector.h"

#include "geometry/matrix.h"
#include "geometry/numeric.h"

using geometry::Rounded;
using geometry::SingleCos;
using geometry::SingleSin;
using geometry::Unfused;
using geometry::Wide;

void RotateVector(float angle, geometry::Vector3* v,
                  const geometry::Vector3* axis) {
  const float s = SingleSin(angle);
  const float c = SingleCos(angle);
  // Rounded back to float so that wt * ax below is a product of two floats, exact in double.
  const float t = Rounded(1.0 - Wide(c));
  const double ax = Wide(axis->x), ay = Wide(axis->y), az = Wide(axis->z);
  const double ws = Wide(s), wc = Wide(c), wt = Wide(t);

  geometry::Matrix3 rotation;
  // The second product by an axis component no longer fits a double exactly, so it rounds before
  // the sum; a fused multiply-add would skip that rounding and could change the result's last bit.
  rotation.m[0] = Rounded(Unfused((wt * ax) * ax) + wc);
  rotation.m[1] = Rounded(Unfused((wt * ax) * ay) - ws * az);
  rotation.m[2] = Rounded(Unfused((wt * ax) * az) + ws * ay);
  rotation.m[3] = Rounded(Unfused((wt * ay) * ax) + ws * az);
  rotation.m[4] = Rounded(Unfused((wt * ay) * ay) + wc);
  rotation.m[5] = Rounded(Unfused((wt * ay) * az) - ws * ax);
  rotation.m[6] = Rounded(Unfused((wt * az) * ax) - ws * ay);
  rotation.m[7] = Rounded(Unfused((wt * az) * ay) + ws * ax);
  rotation.m[8] = Rounded(Unfused((wt * az) * az) + wc);

  *v = rotation * *v;
}
