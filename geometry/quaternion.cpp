#include "geometry/quaternion.h"

#include "geometry/kernels.h"
#include "geometry/matrix.h"
#include "geometry/numeric.h"

namespace geometry {

using detail::Plain;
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

namespace {

template <typename Store = detail::Kept>
GEOMETRY_ALWAYS_INLINE inline Matrix3 MatrixOf(const Quaternion& q) {
  const double qw = Wide(q.w), qx = Wide(q.x), qy = Wide(q.y), qz = Wide(q.z);
  // clang-format off
  return Matrix3{{
      Rounded<Store>(1.0 - (qy * qy + qz * qz) * 2.0),
      Rounded<Store>((qx * qy - qw * qz) * 2.0),
      Rounded<Store>((qx * qz + qw * qy) * 2.0),
      Rounded<Store>((qx * qy + qw * qz) * 2.0),
      Rounded<Store>(1.0 - (qx * qx + qz * qz) * 2.0),
      Rounded<Store>((qy * qz - qw * qx) * 2.0),
      Rounded<Store>((qx * qz - qw * qy) * 2.0),
      Rounded<Store>((qy * qz + qw * qx) * 2.0),
      Rounded<Store>(1.0 - (qx * qx + qy * qy) * 2.0)}};
  // clang-format on
}

GEOMETRY_KERNEL void ProductKernel(const Quaternion* a, const Quaternion* b,
                                   Quaternion* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = detail::ProductOf<Plain>(a[i], b[i]);
}

GEOMETRY_KERNEL void MatrixKernel(const Quaternion* q, Matrix3* out,
                                  std::size_t n) {
  // Blocks of items, each element in its own array, so that the items of a
  // block run side by side in vector registers.
  constexpr std::size_t kBlock = 16;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    float e[9][kBlock];
    for (std::size_t j = 0; j < kBlock; ++j) {
      const Matrix3 r = MatrixOf<Plain>(q[i + j]);
      for (int k = 0; k < 9; ++k) e[k][j] = r.m[k];
    }
    for (std::size_t j = 0; j < kBlock; ++j) {
      for (int k = 0; k < 9; ++k) out[i + j].m[k] = e[k][j];
    }
  }
  for (; i < n; ++i) out[i] = MatrixOf<Plain>(q[i]);
}

}  // namespace

Matrix3 Quaternion::ToMatrix() const { return MatrixOf(*this); }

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

std::size_t Multiply(std::span<const Quaternion> a,
                     std::span<const Quaternion> b, std::span<Quaternion> out) {
  const std::size_t n = detail::Shortest(a, b, out);
  ProductKernel(a.data(), b.data(), out.data(), n);
  return n;
}

std::size_t ToMatrix(std::span<const Quaternion> q, std::span<Matrix3> out) {
  const std::size_t n = detail::Shortest(q, out);
  MatrixKernel(q.data(), out.data(), n);
  return n;
}

}  // namespace geometry
