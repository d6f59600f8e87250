// Vector2, Vector3, Vector4, Cross and FastInvSqrt.
//
// Numeric model (README, "Numeric model"): every operation evaluates its
// formula in double precision from float operands and rounds to float once,
// where the result is stored. The grouping of each formula is fixed, so the
// result is the same bit pattern on every compiler, flag set and CPU.
#ifndef GEOMETRY_VECTOR_H
#define GEOMETRY_VECTOR_H

#include <cfloat>
#include <cstdint>

// The rounding model needs IEEE arithmetic evaluated as written. These modes
// change results silently, so they are refused unless the user opts out.
#if defined(__FAST_MATH__) && !defined(GEOMETRY_ALLOW_INEXACT_MATH)
#error \
    "geometry: -ffast-math breaks the bit-exact rounding model; build without it (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && \
    !defined(GEOMETRY_ALLOW_INEXACT_MATH)
#error \
    "geometry: floating-point expressions are evaluated in extended precision (x87); build 32-bit x86 with -msse2 -mfpmath=sse (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#endif

namespace geometry {

// Two single-precision components. Default-constructed to (0, 0).
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x, float y) : x(x), y(y) {}

  Vector2 operator+(const Vector2& other) const;
  // The object minus other.
  Vector2 operator-(const Vector2& other) const;
  Vector2& operator*=(float s);
};

// Three single-precision components. Default-constructed to (0, 0, 0).
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
  // The fourth value is accepted for compatibility with four-wide callers and
  // never read.
  constexpr Vector3(float x, float y, float z, std::uint32_t /*unused*/)
      : x(x), y(y), z(z) {}

  Vector3 operator+(const Vector3& other) const;
  // The object minus other.
  Vector3 operator-(const Vector3& other) const;
  // Change of sign only: a zero becomes -0.
  Vector3 operator-() const;
  Vector3 operator*(float s) const;
  // Three divisions by s (not a multiplication by 1/s); s = 0 gives IEEE
  // infinities and NaN.
  Vector3 operator/(float s) const;

  // In place, component by component in the order x, y, z: v += v doubles v.
  Vector3& operator+=(const Vector3& other);
  Vector3& operator-=(const Vector3& other);
  Vector3& operator*=(float s);

  // Exact comparison of the stored floats: NaN is unequal to itself, +0 == -0.
  bool operator==(const Vector3& other) const;

  // (x*o.x + y*o.y) + z*o.z, rounded once.
  float Dot(const Vector3& other) const;
  // (x/o.x + y/o.y) + z/o.z, rounded once; a zero divisor gives IEEE results.
  float QuotientSum(const Vector3& other) const;

  // Approximate length 1 / FastInvSqrt(x*x + y*y + z*z): up to 0.1755 % too
  // long, never 0 (the zero vector has length 5.04598042e-20). Overflowing
  // squares give -0, NaN components give NaN.
  float Length() const;
  // Scales by FastInvSqrt of the squared length, so the result is up to
  // 0.1753 % short of unit length, and a second call changes it again. The zero
  // vector stays zero (signs kept); overflowing squares give (-inf, NaN, NaN).
  Vector3& Normalize();
};

// Four single-precision components. Default-constructed to (0, 0, 0, 0).
// Length and Normalize work on x, y, z only and give exactly what Vector3's
// give on (x, y, z); w is neither read nor changed.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x, float y, float z, float w)
      : x(x), y(y), z(z), w(w) {}

  // Approximate length of (x, y, z), as Vector3::Length.
  float Length() const;
  // Scales (x, y, z) as Vector3::Normalize does; w is kept.
  Vector4& Normalize();
};

// Right-handed a x b; each component rounded once. Cross(a, a) is zero.
Vector3 Cross(const Vector3& a, const Vector3& b);

// Approximate 1/sqrt(x): the 0x5F3759DF bit estimate and one Newton-Raphson
// step. For positive normal x the result is at most 0.1753 % low and at most
// 0.00001 % high, and FastInvSqrt(4x) is exactly half FastInvSqrt(x) for
// 2^-125 <= x < 2^126. FastInvSqrt(0) = 1.98177537e19; subnormal inputs are
// far off. Negative inputs give +inf, NaN or a meaningless negative number;
// FastInvSqrt(+inf) = -inf.
float FastInvSqrt(float x);

}  // namespace geometry

#endif  // GEOMETRY_VECTOR_H
