#include "geometry/vector.h"

#include "geometry/numeric.h"

namespace geometry {

bool Vector2::operator==(const Vector2& other) const {
  return x == other.x && y == other.y;
}

bool Vector3::operator==(const Vector3& other) const {
  return x == other.x && y == other.y && z == other.z;
}

float Vector3::QuotientSum(const Vector3& other) const {
  return Rounded(LeftToRight(Wide(x) / Wide(other.x), Wide(y) / Wide(other.y),
                             Wide(z) / Wide(other.z)));
}

bool Vector4::operator==(const Vector4& other) const {
  return x == other.x && y == other.y && z == other.z && w == other.w;
}

}  // namespace geometry
