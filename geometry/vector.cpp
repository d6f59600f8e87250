#include "geometry/vector.h"

#include "geometry/numeric.h"

namespace geometry {

Vector2 Vector2::operator+(const Vector2& other) const {
  return {Rounded(Wide(x) + Wide(other.x)), Rounded(Wide(y) + Wide(other.y))};
}

Vector2 Vector2::operator-(const Vector2& other) const {
  return {Rounded(Wide(x) - Wide(other.x)), Rounded(Wide(y) - Wide(other.y))};
}

Vector2& Vector2::operator*=(float s) {
  x = Rounded(Wide(x) * Wide(s));
  y = Rounded(Wide(y) * Wide(s));
  return *this;
}

Vector3 Vector3::operator+(const Vector3& other) const {
  return {Rounded(Wide(x) + Wide(other.x)), Rounded(Wide(y) + Wide(other.y)),
          Rounded(Wide(z) + Wide(other.z))};
}

Vector3 Vector3::operator-(const Vector3& other) const {
  return {Rounded(Wide(x) - Wide(other.x)), Rounded(Wide(y) - Wide(other.y)),
          Rounded(Wide(z) - Wide(other.z))};
}

Vector3 Vector3::operator-() const { return {-x, -y, -z}; }

Vector3 Vector3::operator*(float s) const {
  return {Rounded(Wide(x) * Wide(s)), Rounded(Wide(y) * Wide(s)),
          Rounded(Wide(z) * Wide(s))};
}

Vector3 Vector3::operator/(float s) const {
  return {Rounded(Wide(x) / Wide(s)), Rounded(Wide(y) / Wide(s)),
          Rounded(Wide(z) / Wide(s))};
}

Vector3& Vector3::operator+=(const Vector3& other) {
  x = Rounded(Wide(x) + Wide(other.x));
  y = Rounded(Wide(y) + Wide(other.y));
  z = Rounded(Wide(z) + Wide(other.z));
  return *this;
}

Vector3& Vector3::operator-=(const Vector3& other) {
  x = Rounded(Wide(x) - Wide(other.x));
  y = Rounded(Wide(y) - Wide(other.y));
  z = Rounded(Wide(z) - Wide(other.z));
  return *this;
}

Vector3& Vector3::operator*=(float s) {
  x = Rounded(Wide(x) * Wide(s));
  y = Rounded(Wide(y) * Wide(s));
  z = Rounded(Wide(z) * Wide(s));
  return *this;
}

bool Vector3::operator==(const Vector3& other) const {
  return x == other.x && y == other.y && z == other.z;
}

float Vector3::QuotientSum(const Vector3& other) const {
  return Rounded(LeftToRight(Wide(x) / Wide(other.x), Wide(y) / Wide(other.y),
                             Wide(z) / Wide(other.z)));
}

}  // namespace geometry
