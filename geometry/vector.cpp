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

float Distance(const Vector3& a, const Vector3& b) {
  return (a - b).ExactLength();
}

Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
  return a * Rounded(1.0 - Wide(t)) + b * t;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  return a * Rounded(1.0 - Wide(t)) + b * t;
}

Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
  return a * Rounded(1.0 - Wide(t)) + b * t;
}

}  // namespace geometry
