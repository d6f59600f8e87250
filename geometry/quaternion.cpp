#include "geometry/quaternion.h"

#include "geometry/matrix.h"
#include "geometry/numeric.h"

namespace geometry {

using detail::Rounded;
using detail::SingleAcos;
using detail::SingleCos;
using detail::SingleSin;
using detail::SingleSqrt;
using detail::Wide;

Quaternion& Quaternion::Conjugate() {
  x = -x;
  y = -y;
  z = -z;
  return *this;
}

float Quaternion::Magnitude() const {
  const float sum =
      Rounded(((Wide(w) * Wide(w) + Wide(x) * Wide(x)) + Wide(y) * Wide(y)) +
              Wide(z) * Wide(z));
  return SingleSqrt(sum);
}

Quaternion& Quaternion::Normalize() {
  const float n = Magnitude();
  w = Rounded(Wide(w) / Wide(n));
  x = Rounded(Wide(x) / Wide(n));
  y = Rounded(Wide(y) / Wide(n));
  z = Rounded(Wide(z) / Wide(n));
  return *this;
}

Matrix3 Quaternion::ToMatrix() const {
  const double qw = Wide(w), qx = Wide(x), qy = Wide(y), qz = Wide(z);
  // clang-format off
  return Matrix3{{
      Rounded(1.0 - (qy * qy + qz * qz) * 2.0),
      Rounded((qx * qy - qw * qz) * 2.0),
      Rounded((qx * qz + qw * qy) * 2.0),
      Rounded((qx * qy + qw * qz) * 2.0),
      Rounded(1.0 - (qx * qx + qz * qz) * 2.0),
      Rounded((qy * qz - qw * qx) * 2.0),
      Rounded((qx * qz - qw * qy) * 2.0),
      Rounded((qy * qz + qw * qx) * 2.0),
      Rounded(1.0 - (qx * qx + qy * qy) * 2.0)}};
  // clang-format on
}

Vector3 Quaternion::Rotate(float angle, float ax, float ay, float az,
                           Vector3 v) {
  const Quaternion p(0.0f, v);
  const float h = Rounded(Wide(angle) / 2.0);
  const float c = SingleCos(h);
  const float s = SingleSin(h);
  *this = Quaternion(c, Rounded(Wide(s) * Wide(ax)),
                     Rounded(Wide(s) * Wide(ay)), Rounded(Wide(s) * Wide(az)));
  const Quaternion k(w, -x, -y, -z);
  const Quaternion t = (*this * p) * k;
  return {t.x, t.y, t.z};
}

Quaternion Quaternion::operator+(const Quaternion& other) const {
  return {Rounded(Wide(w) + Wide(other.w)), Rounded(Wide(x) + Wide(other.x)),
          Rounded(Wide(y) + Wide(other.y)), Rounded(Wide(z) + Wide(other.z))};
}

Quaternion Quaternion::operator-(const Quaternion& other) const {
  return {Rounded(Wide(w) - Wide(other.w)), Rounded(Wide(x) - Wide(other.x)),
          Rounded(Wide(y) - Wide(other.y)), Rounded(Wide(z) - Wide(other.z))};
}

Quaternion Quaternion::operator*(float s) const {
  return {Rounded(Wide(w) * Wide(s)), Rounded(Wide(x) * Wide(s)),
          Rounded(Wide(y) * Wide(s)), Rounded(Wide(z) * Wide(s))};
}

Quaternion Quaternion::operator/(float s) const {
  return {Rounded(Wide(w) / Wide(s)), Rounded(Wide(x) / Wide(s)),
          Rounded(Wide(y) / Wide(s)), Rounded(Wide(z) / Wide(s))};
}

Quaternion& Quaternion::operator+=(const Quaternion& other) {
  *this = *this + other;
  return *this;
}

Quaternion& Quaternion::operator-=(const Quaternion& other) {
  *this = *this - other;
  return *this;
}

void Slerp(const Quaternion& from, const Quaternion& to, float t,
           Quaternion& result) {
  if (t <= 0.0f) {
    result = from;
    return;
  }
  if (t >= 1.0f) {
    result = to;
    return;
  }
  const float d =
      Rounded(((Wide(from.w) * Wide(to.w) + Wide(from.x) * Wide(to.x)) +
               Wide(from.y) * Wide(to.y)) +
              Wide(from.z) * Wide(to.z));
  if (d >= 1.0f) {
    // acos(d) is 0 or NaN here and sin(theta) would divide by zero: blend.
    result = from * Rounded(1.0 - Wide(t)) + to * t;
    return;
  }
  const float theta = SingleAcos(d);
  const float sigma = SingleSin(theta);
  const Quaternion b = to * SingleSin(Rounded(Wide(theta) * Wide(t)));
  const Quaternion a = from * SingleSin(Rounded((1.0 - Wide(t)) * Wide(theta)));
  result = (a + b) / sigma;
}

}  // namespace geometry
