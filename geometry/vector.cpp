#include "geometry/vector.h"

#include <bit>

#include "geometry/numeric.h"

namespace geometry {

using detail::Rounded;
using detail::Unfused;
using detail::Wide;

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

float Vector3::Dot(const Vector3& other) const {
  return Rounded((Wide(x) * Wide(other.x) + Wide(y) * Wide(other.y)) +
                 Wide(z) * Wide(other.z));
}

float Vector3::QuotientSum(const Vector3& other) const {
  return Rounded((Wide(x) / Wide(other.x) + Wide(y) / Wide(other.y)) +
                 Wide(z) / Wide(other.z));
}

namespace {

// Length and normalisation of three components, shared by Vector3 and Vector4.
// The squared length is stored as a float: it is FastInvSqrt's argument.
float SquaredLength(float x, float y, float z) {
  return Rounded((Wide(x) * Wide(x) + Wide(y) * Wide(y)) + Wide(z) * Wide(z));
}

float ApproximateLength(float x, float y, float z) {
  return Rounded(1.0 / Wide(FastInvSqrt(SquaredLength(x, y, z))));
}

void ScaleToApproximateUnit(float& x, float& y, float& z) {
  const float f = FastInvSqrt(SquaredLength(x, y, z));
  x = Rounded(Wide(x) * Wide(f));
  y = Rounded(Wide(y) * Wide(f));
  z = Rounded(Wide(z) * Wide(f));
}

}  // namespace

float Vector3::Length() const { return ApproximateLength(x, y, z); }

Vector3& Vector3::Normalize() {
  ScaleToApproximateUnit(x, y, z);
  return *this;
}

float Vector4::Length() const { return ApproximateLength(x, y, z); }

Vector4& Vector4::Normalize() {
  ScaleToApproximateUnit(x, y, z);
  return *this;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {Rounded(Wide(a.y) * Wide(b.z) - Wide(a.z) * Wide(b.y)),
          Rounded(Wide(a.z) * Wide(b.x) - Wide(a.x) * Wide(b.z)),
          Rounded(Wide(a.x) * Wide(b.y) - Wide(a.y) * Wide(b.x))};
}

float FastInvSqrt(float x) {
  const float h = Rounded(Wide(x) * 0.5);
  // The shift must be arithmetic (defined for negative values since C++20):
  // negative inputs copy the sign bit, which fixes their documented results.
  const std::int32_t i = std::bit_cast<std::int32_t>(x) >> 1;
  // Modulo 2^32, in unsigned arithmetic so no input overflows.
  const std::uint32_t bits = 0x5F3759DFu - static_cast<std::uint32_t>(i);
  const float y = std::bit_cast<float>(bits);
  return Rounded(Wide(y) * (1.5 - Unfused((Wide(h) * Wide(y)) * Wide(y))));
}

}  // namespace geometry
