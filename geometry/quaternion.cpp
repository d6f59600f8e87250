#include "geometry/quaternion.h"

#include "geometry/kernels.h"
#include "geometry/matrix.h"
#include "geometry/numeric.h"

namespace geometry {

using detail::LeftToRight;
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
  const float sum = Rounded(LeftToRight(Wide(w) * Wide(w), Wide(x) * Wide(x),
                                        Wide(y) * Wide(y), Wide(z) * Wide(z)));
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

using detail::kBlock;
using detail::Kept;

template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Quaternion SumOf(const Quaternion& a,
                                               const Quaternion& b) {
  return {Rounded<Store>(Wide(a.w) + Wide(b.w)),
          Rounded<Store>(Wide(a.x) + Wide(b.x)),
          Rounded<Store>(Wide(a.y) + Wide(b.y)),
          Rounded<Store>(Wide(a.z) + Wide(b.z))};
}

template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Quaternion ScaledOf(const Quaternion& q,
                                                  float s) {
  return {
      Rounded<Store>(Wide(q.w) * Wide(s)), Rounded<Store>(Wide(q.x) * Wide(s)),
      Rounded<Store>(Wide(q.y) * Wide(s)), Rounded<Store>(Wide(q.z) * Wide(s))};
}

template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Quaternion QuotientOf(const Quaternion& q,
                                                    float s) {
  return {
      Rounded<Store>(Wide(q.w) / Wide(s)), Rounded<Store>(Wide(q.x) / Wide(s)),
      Rounded<Store>(Wide(q.y) / Wide(s)), Rounded<Store>(Wide(q.z) / Wide(s))};
}

// The half angle of a rotation, and the vector v turned by q = (c, s a) for
// its cosine c and sine s and the axis a: the vector part of
// (q * (0, v)) * conj(q). q is stored too.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float HalfAngle(float angle) {
  return Rounded<Store>(Wide(angle) / 2.0);
}

template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Vector3 Turned(float c, float s, float ax,
                                             float ay, float az,
                                             const Vector3& v, Quaternion& q) {
  const Quaternion p(0.0f, v);
  q = Quaternion(c, Rounded<Store>(Wide(s) * Wide(ax)),
                 Rounded<Store>(Wide(s) * Wide(ay)),
                 Rounded<Store>(Wide(s) * Wide(az)));
  const Quaternion k(q.w, -q.x, -q.y, -q.z);
  const Quaternion t =
      detail::ProductOf<Store>(detail::ProductOf<Store>(q, p), k);
  return {t.x, t.y, t.z};
}

// Slerp's pieces: the dot product, the angles of its two sines, and the
// interpolation from the three sines.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float DotOf(const Quaternion& a,
                                          const Quaternion& b) {
  return Rounded<Store>(
      LeftToRight(Wide(a.w) * Wide(b.w), Wide(a.x) * Wide(b.x),
                  Wide(a.y) * Wide(b.y), Wide(a.z) * Wide(b.z)));
}

template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float TimesT(float theta, float t) {
  return Rounded<Store>(Wide(theta) * Wide(t));
}

template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float TimesRestOfT(float theta, float t) {
  return Rounded<Store>((1.0 - Wide(t)) * Wide(theta));
}

// (from sin((1 - t) theta) + to sin(theta t)) / sin(theta).
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline Quaternion Interpolated(const Quaternion& from,
                                                      const Quaternion& to,
                                                      float sigma, float sine_t,
                                                      float sine_rest) {
  const Quaternion b = ScaledOf<Store>(to, sine_t);
  const Quaternion a = ScaledOf<Store>(from, sine_rest);
  return QuotientOf<Store>(SumOf<Store>(a, b), sigma);
}

template <typename Store = Kept>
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
  // Whole blocks, each element in its own array, then the rest one by one.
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

GEOMETRY_KERNEL void RotateKernel(const float* angle, const Vector3* axis,
                                  const Vector3* v, Vector3* out,
                                  std::size_t n) {
  for (std::size_t i = 0; i < n; i += kBlock) {
    const std::size_t m = detail::BlockSize(i, n);
    float h[kBlock], c[kBlock], s[kBlock];
    for (std::size_t j = 0; j < m; ++j) h[j] = HalfAngle<Plain>(angle[i + j]);
    detail::SinesOrCosines<true>(h, c, m);
    detail::SinesOrCosines<false>(h, s, m);
    for (std::size_t j = 0; j < m; ++j) {
      const Vector3& a = axis[i + j];
      Quaternion q;
      out[i + j] = Turned<Plain>(c[j], s[j], a.x, a.y, a.z, v[i + j], q);
    }
  }
}

GEOMETRY_KERNEL void SlerpKernel(const Quaternion* from, const Quaternion* to,
                                 const float* t, Quaternion* out,
                                 std::size_t n) {
  for (std::size_t i = 0; i < n; i += kBlock) {
    const std::size_t m = detail::BlockSize(i, n);
    float d[kBlock], theta[kBlock], at_t[kBlock], at_rest[kBlock];
    float sigma[kBlock], sine_t[kBlock], sine_rest[kBlock];
    for (std::size_t j = 0; j < m; ++j)
      d[j] = DotOf<Plain>(from[i + j], to[i + j]);
    for (std::size_t j = 0; j < m; ++j) theta[j] = SingleAcos<Plain>(d[j]);
    for (std::size_t j = 0; j < m; ++j) {
      at_t[j] = TimesT<Plain>(theta[j], t[i + j]);
      at_rest[j] = TimesRestOfT<Plain>(theta[j], t[i + j]);
    }
    detail::SinesOrCosines<false>(theta, sigma, m);
    detail::SinesOrCosines<false>(at_t, sine_t, m);
    detail::SinesOrCosines<false>(at_rest, sine_rest, m);
    Quaternion r[kBlock];
    for (std::size_t j = 0; j < m; ++j) {
      r[j] = Interpolated<Plain>(from[i + j], to[i + j], sigma[j], sine_t[j],
                                 sine_rest[j]);
    }
    // The ends, the blend and a NaN t as one Slerp each; every item is read
    // before its own output is written, so an output may be an input.
    for (std::size_t j = 0; j < m; ++j) {
      const float u = t[i + j];
      if (u > 0.0f && u < 1.0f && !(d[j] >= 1.0f)) {
        out[i + j] = r[j];
      } else {
        Slerp(from[i + j], to[i + j], u, out[i + j]);
      }
    }
  }
}

}  // namespace

Matrix3 Quaternion::ToMatrix() const { return MatrixOf(*this); }

Vector3 Quaternion::Rotate(float angle, float ax, float ay, float az,
                           Vector3 v) {
  const float h = HalfAngle(angle);
  return Turned(SingleCos(h), SingleSin(h), ax, ay, az, v, *this);
}

Quaternion Quaternion::operator+(const Quaternion& other) const {
  return SumOf(*this, other);
}

Quaternion Quaternion::operator-(const Quaternion& other) const {
  return {Rounded(Wide(w) - Wide(other.w)), Rounded(Wide(x) - Wide(other.x)),
          Rounded(Wide(y) - Wide(other.y)), Rounded(Wide(z) - Wide(other.z))};
}

Quaternion Quaternion::operator*(float s) const { return ScaledOf(*this, s); }

Quaternion Quaternion::operator/(float s) const { return QuotientOf(*this, s); }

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
  const float d = DotOf(from, to);
  if (d >= 1.0f) {
    // acos(d) is 0 or NaN here and sin(theta) would divide by zero: blend.
    result = from * Rounded(1.0 - Wide(t)) + to * t;
    return;
  }
  const float theta = SingleAcos(d);
  result = Interpolated(from, to, SingleSin(theta), SingleSin(TimesT(theta, t)),
                        SingleSin(TimesRestOfT(theta, t)));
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

std::size_t Rotate(std::span<const float> angle, std::span<const Vector3> axis,
                   std::span<const Vector3> v, std::span<Vector3> out) {
  const std::size_t n = detail::Shortest(angle, axis, v, out);
  RotateKernel(angle.data(), axis.data(), v.data(), out.data(), n);
  return n;
}

std::size_t Slerp(std::span<const Quaternion> from,
                  std::span<const Quaternion> to, std::span<const float> t,
                  std::span<Quaternion> out) {
  const std::size_t n = detail::Shortest(from, to, t, out);
  SlerpKernel(from.data(), to.data(), t.data(), out.data(), n);
  return n;
}

}  // namespace geometry
