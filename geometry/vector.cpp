#include "geometry/vector.h"

#include "geometry/numeric.h"

namespace geometry {

Vector2 Vector2::operator+(const Vector2& other) const {
  return {Rounded(Wide(x) + Wide(other.x)), Rounded(Wide(y) + Wide(other.y))};
}

Vector2 Vector2::operator-(const Vector2& other) const {
  return {Rounded(Wide(x) - Wide(other.x)), Rounded(Wide(y) - Wide(other.y))};
}

Vector2 Vector2::operator-() const { return {-x, -y}; }

Vector2 Vector2::operator*(float s) const {
  return {Rounded(Wide(x) * Wide(s)), Rounded(Wide(y) * Wide(s))};
}

Vector2 Vector2::operator/(float s) const {
  return {Rounded(Wide(x) / Wide(s)), Rounded(Wide(y) / Wide(s))};
}

Vector2& Vector2::operator*=(float s) {
  x = Rounded(Wide(x) * Wide(s));
  y = Rounded(Wide(y) * Wide(s));
  return *this;
}

bool Vector2::operator==(const Vector2& other) const {
  return x == other.x && y == other.y;
}

float Vector2::Dot(const Vector2& other) const {
  return Rounded(Wide(x) * Wide(other.x) + Wide(y) * Wide(other.y));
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

float Vector3::ExactLength() const {
  return SingleSqrt(detail::SquaredLength<detail::Kept>(x, y, z));
}

Vector3 Vector3::ExactUnit() const {
  const float length = ExactLength();
  return {Rounded(Wide(x) / Wide(length)), Rounded(Wide(y) / Wide(length)),
          Rounded(Wide(z) / Wide(length))};
}

float Vector3::QuotientSum(const Vector3& other) const {
  return Rounded(LeftToRight(Wide(x) / Wide(other.x), Wide(y) / Wide(other.y),
                             Wide(z) / Wide(other.z)));
}

Vector4 Vector4::operator+(const Vector4& other) const {
  return {Rounded(Wide(x) + Wide(other.x)), Rounded(Wide(y) + Wide(other.y)),
          Rounded(Wide(z) + Wide(other.z)), Rounded(Wide(w) + Wide(other.w))};
}

Vector4 Vector4::operator-(const Vector4& other) const {
  return {Rounded(Wide(x) - Wide(other.x)), Rounded(Wide(y) - Wide(other.y)),
          Rounded(Wide(z) - Wide(other.z)), Rounded(Wide(w) - Wide(other.w))};
}

Vector4 Vector4::operator-() const { return {-x, -y, -z, -w}; }

Vector4 Vector4::operator*(float s) const {
  return {Rounded(Wide(x) * Wide(s)), Rounded(Wide(y) * Wide(s)),
          Rounded(Wide(z) * Wide(s)), Rounded(Wide(w) * Wide(s))};
}

Vector4 Vector4::operator/(float s) const {
  return {Rounded(Wide(x) / Wide(s)), Rounded(Wide(y) / Wide(s)),
          Rounded(Wide(z) / Wide(s)), Rounded(Wide(w) / Wide(s))};
}

Vector4& Vector4::operator+=(const Vector4& other) {
  *this = *this + other;
  return *this;
}

Vector4& Vector4::operator-=(const Vector4& other) {
  *this = *this - other;
  return *this;
}

Vector4& Vector4::operator*=(float s) {
  *this = *this * s;
  return *this;
}

bool Vector4::operator==(const Vector4& other) const {
  return x == other.x && y == other.y && z == other.z && w == other.w;
}

float Vector4::Dot(const Vector4& other) const {
  return Rounded(LeftToRight(Wide(x) * Wide(other.x), Wide(y) * Wide(other.y),
                             Wide(z) * Wide(other.z), Wide(w) * Wide(other.w)));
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
