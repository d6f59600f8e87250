/*
 * Sums component quotients out of line, unlike the header's always-inlined operations.
 */
#include "geometry/vector.h"

#include "geometry/numeric.h"

namespace geometry {

float Vector3::QuotientSum(const Vector3& other) const {
  // (1, 4, 9) over (2, 4, 3) gives (0.5 + 1) + 3 = 4.5.
  return Rounded(LeftToRight(Wide(x) / Wide(other.x), Wide(y) / Wide(other.y),
                             Wide(z) / Wide(other.z)));
}

}  // namespace geometry
