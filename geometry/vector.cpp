#include "geometry/vector.h"

#include "geometry/kernels.h"
#include "geometry/numeric.h"

namespace geometry {

using detail::LeftToRight;
using detail::Plain;
using detail::Rounded;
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

float Vector3::QuotientSum(const Vector3& other) const {
  return Rounded(LeftToRight(Wide(x) / Wide(other.x), Wide(y) / Wide(other.y),
                             Wide(z) / Wide(other.z)));
}

namespace {

GEOMETRY_KERNEL void DotKernel(const Vector3* a, const Vector3* b, float* out,
                               std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = detail::DotOf<Plain>(a[i], b[i]);
}

GEOMETRY_KERNEL void CrossKernel(const Vector3* a, const Vector3* b,
                                 Vector3* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = detail::CrossOf<Plain>(a[i], b[i]);
}

GEOMETRY_KERNEL void LengthKernel(const Vector3* v, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = detail::ApproximateLength<Plain>(v[i].x, v[i].y, v[i].z);
}

GEOMETRY_KERNEL void NormalizeKernel(Vector3* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    detail::ScaleToApproximateUnit<Plain>(v[i].x, v[i].y, v[i].z);
}

}  // namespace

std::size_t Dot(std::span<const Vector3> a, std::span<const Vector3> b,
                std::span<float> out) {
  const std::size_t n = detail::Shortest(a, b, out);
  DotKernel(a.data(), b.data(), out.data(), n);
  return n;
}

std::size_t Cross(std::span<const Vector3> a, std::span<const Vector3> b,
                  std::span<Vector3> out) {
  const std::size_t n = detail::Shortest(a, b, out);
  CrossKernel(a.data(), b.data(), out.data(), n);
  return n;
}

std::size_t Length(std::span<const Vector3> v, std::span<float> out) {
  const std::size_t n = detail::Shortest(v, out);
  LengthKernel(v.data(), out.data(), n);
  return n;
}

std::size_t Normalize(std::span<Vector3> v) {
  NormalizeKernel(v.data(), v.size());
  return v.size();
}

}  // namespace geometry
