/// @file
/// Vector2, Vector3, Vector4, Cross and FastInvSqrt.
///
/// Every operation evaluates its formula in double precision from its float
/// operands, with the grouping given, and rounds to float once where the
/// result is stored (README, "Numeric model").
#ifndef GEOMETRY_VECTOR_H
#define GEOMETRY_VECTOR_H

#include <cstdint>

#include "geometry/config.h"
#include "geometry/numeric.h"

namespace geometry {

// The constructors of all the value types are always inlined: the library's
// loops, compiled once per instruction set, construct values, and an
// out-of-line copy made there could be the one the linker keeps for every
// caller.

/// Two single-precision components.
struct GEOMETRY_API Vector2 {
  float x = 0.0f;  ///< First component.
  float y = 0.0f;  ///< Second component.

  /// (0, 0).
  GEOMETRY_ALWAYS_INLINE constexpr Vector2() = default;
  /// (x, y).
  GEOMETRY_ALWAYS_INLINE constexpr Vector2(float vx, float vy) : x(vx), y(vy) {}

  /// Component-wise sum.
  GEOMETRY_ALWAYS_INLINE Vector2 operator+(const Vector2& other) const;
  /// Component-wise difference, the object minus other.
  GEOMETRY_ALWAYS_INLINE Vector2 operator-(const Vector2& other) const;
  /// (-x, -y): a change of sign only, so a zero becomes -0.
  GEOMETRY_ALWAYS_INLINE Vector2 operator-() const;
  /// Each component times s.
  GEOMETRY_ALWAYS_INLINE Vector2 operator*(float s) const;
  /// Two divisions by s (not a multiplication by 1/s).
  GEOMETRY_ALWAYS_INLINE Vector2 operator/(float s) const;
  /// Scales x, then y, by s; 0 times an infinity gives NaN.
  GEOMETRY_ALWAYS_INLINE Vector2& operator*=(float s);

  /// Exact comparison of the stored floats, as Vector3's.
  GEOMETRY_ALWAYS_INLINE constexpr bool operator==(const Vector2& other) const {
    return x == other.x && y == other.y;
  }

  /// x * other.x + y * other.y, rounded once.
  GEOMETRY_ALWAYS_INLINE float Dot(const Vector2& other) const;
};

/// Three single-precision components.
struct GEOMETRY_API Vector3 {
  float x = 0.0f;  ///< First component.
  float y = 0.0f;  ///< Second component.
  float z = 0.0f;  ///< Third component.

  /// (0, 0, 0).
  GEOMETRY_ALWAYS_INLINE constexpr Vector3() = default;
  /// (x, y, z).
  GEOMETRY_ALWAYS_INLINE constexpr Vector3(float vx, float vy, float vz)
      : x(vx), y(vy), z(vz) {}
  /// (x, y, z); the fourth value is accepted for four-wide callers and never
  /// read.
  GEOMETRY_ALWAYS_INLINE constexpr Vector3(float vx, float vy, float vz,
                                           std::uint32_t /*unused*/)
      : x(vx), y(vy), z(vz) {}

  /// Component-wise sum.
  GEOMETRY_ALWAYS_INLINE Vector3 operator+(const Vector3& other) const;
  /// Component-wise difference, the object minus other.
  GEOMETRY_ALWAYS_INLINE Vector3 operator-(const Vector3& other) const;
  /// (-x, -y, -z): a change of sign only, so a zero becomes -0.
  GEOMETRY_ALWAYS_INLINE Vector3 operator-() const;
  /// Each component times s.
  GEOMETRY_ALWAYS_INLINE Vector3 operator*(float s) const;
  /// Three divisions by s (not a multiplication by 1/s); s = 0 gives
  /// infinities, and NaN for a zero component.
  GEOMETRY_ALWAYS_INLINE Vector3 operator/(float s) const;

  /// Adds other in place, x then y then z: v += v doubles v.
  GEOMETRY_ALWAYS_INLINE Vector3& operator+=(const Vector3& other);
  /// Subtracts other in place, x then y then z: v -= v gives zero for finite v.
  GEOMETRY_ALWAYS_INLINE Vector3& operator-=(const Vector3& other);
  /// Scales in place by s.
  GEOMETRY_ALWAYS_INLINE Vector3& operator*=(float s);

  /// Exact comparison of the stored floats: a NaN is unequal to everything,
  /// itself included, and +0 equals -0.
  GEOMETRY_ALWAYS_INLINE constexpr bool operator==(const Vector3& other) const {
    return x == other.x && y == other.y && z == other.z;
  }

  /// (x * other.x + y * other.y) + z * other.z, rounded once.
  GEOMETRY_ALWAYS_INLINE float Dot(const Vector3& other) const;
  /// (x / other.x + y / other.y) + z / other.z, rounded once; the object's
  /// components are the dividends. A zero divisor gives infinity or NaN.
  float QuotientSum(const Vector3& other) const;

  /// The exact length: the correctly rounded square root of the float
  /// (x*x + y*y) + z*z, as Quaternion::Magnitude. A squared length beyond
  /// the float range gives inf.
  GEOMETRY_ALWAYS_INLINE float ExactLength() const;
  /// Each component divided by ExactLength() (computed once), as
  /// Quaternion::Normalize: the zero vector gives NaN components.
  GEOMETRY_ALWAYS_INLINE Vector3 ExactUnit() const;

  /// Approximate length, 1 / FastInvSqrt(x*x + y*y + z*z): up to 0.1755 %
  /// too long and never 0 (the zero vector gives 5.04598042e-20). A squared
  /// length beyond the float range gives -0; a NaN component gives NaN.
  GEOMETRY_ALWAYS_INLINE float Length() const;
  /// Scales the vector by FastInvSqrt of its squared length, so the result is
  /// up to 0.1753 % short of unit length and a second call changes it again
  /// ((1, 0, 0) becomes 0.998307168, then 0.998312414). The zero vector stays
  /// zero, signs kept; a squared length beyond the float range gives
  /// (-inf, NaN, NaN) for (x, 0, 0).
  GEOMETRY_ALWAYS_INLINE Vector3& Normalize();
};

/// Four single-precision components. Length and Normalize use x, y and z only
/// and give exactly what Vector3's give on (x, y, z); w is neither read nor
/// changed by them.
struct GEOMETRY_API Vector4 {
  float x = 0.0f;  ///< First component.
  float y = 0.0f;  ///< Second component.
  float z = 0.0f;  ///< Third component.
  float w = 0.0f;  ///< Fourth component.

  /// (0, 0, 0, 0).
  GEOMETRY_ALWAYS_INLINE constexpr Vector4() = default;
  /// (x, y, z, w), in that order.
  GEOMETRY_ALWAYS_INLINE constexpr Vector4(float vx, float vy, float vz,
                                           float vw)
      : x(vx), y(vy), z(vz), w(vw) {}
  /// (v.x, v.y, v.z, w): a point for w = 1, a direction for w = 0.
  GEOMETRY_ALWAYS_INLINE constexpr Vector4(const Vector3& v, float vw)
      : x(v.x), y(v.y), z(v.z), w(vw) {}

  /// Component-wise sum.
  GEOMETRY_ALWAYS_INLINE Vector4 operator+(const Vector4& other) const;
  /// Component-wise difference, the object minus other.
  GEOMETRY_ALWAYS_INLINE Vector4 operator-(const Vector4& other) const;
  /// (-x, -y, -z, -w): a change of sign only.
  GEOMETRY_ALWAYS_INLINE Vector4 operator-() const;
  /// Each component times s.
  GEOMETRY_ALWAYS_INLINE Vector4 operator*(float s) const;
  /// Four divisions by s (not a multiplication by 1/s).
  GEOMETRY_ALWAYS_INLINE Vector4 operator/(float s) const;
  /// Adds other in place, component by component.
  GEOMETRY_ALWAYS_INLINE Vector4& operator+=(const Vector4& other);
  /// Subtracts other in place, component by component.
  GEOMETRY_ALWAYS_INLINE Vector4& operator-=(const Vector4& other);
  /// Scales in place by s.
  GEOMETRY_ALWAYS_INLINE Vector4& operator*=(float s);

  /// Exact comparison of the stored floats, as Vector3's.
  GEOMETRY_ALWAYS_INLINE constexpr bool operator==(const Vector4& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
  }

  /// ((x * other.x + y * other.y) + z * other.z) + w * other.w, rounded once.
  GEOMETRY_ALWAYS_INLINE float Dot(const Vector4& other) const;

  /// Approximate length of (x, y, z), as Vector3::Length.
  GEOMETRY_ALWAYS_INLINE float Length() const;
  /// Scales (x, y, z) as Vector3::Normalize does; w is kept.
  GEOMETRY_ALWAYS_INLINE Vector4& Normalize();
};

/// The exact distance between the points a and b: (a - b).ExactLength().
GEOMETRY_ALWAYS_INLINE float Distance(const Vector3& a, const Vector3& b);

/// The blend a * (1 - t) + b * t, 1 - t rounded to float, then the vector
/// operations: a at t = 0 and b at t = 1 exactly (for finite a and b), and
/// no clamping of t.
GEOMETRY_ALWAYS_INLINE Vector2 Lerp(const Vector2& a, const Vector2& b,
                                    float t);
/// The same for three components.
GEOMETRY_ALWAYS_INLINE Vector3 Lerp(const Vector3& a, const Vector3& b,
                                    float t);
/// The same for four components.
GEOMETRY_ALWAYS_INLINE Vector4 Lerp(const Vector4& a, const Vector4& b,
                                    float t);

/// The right-handed cross product a x b, each component rounded once:
/// Cross((1, 0, 0), (0, 1, 0)) = (0, 0, 1), and Cross(a, a) is zero.
GEOMETRY_ALWAYS_INLINE Vector3 Cross(const Vector3& a, const Vector3& b);

/// Approximate 1/sqrt(x): the bit-pattern estimate 0x5F3759DF - (bits >> 1)
/// refined by one Newton-Raphson step in double.
///
/// For positive normal x the result is at most 0.1753 % below 1/sqrt(x) and
/// at most 0.00001 % above, and FastInvSqrt(4x) is exactly half of
/// FastInvSqrt(x) for 2^-125 <= x < 2^126. FastInvSqrt(0) = 1.98177537e19;
/// subnormal inputs are far off (FastInvSqrt(2^-149) equals FastInvSqrt(0)).
/// Negative inputs give +inf, a NaN or a meaningless negative number;
/// FastInvSqrt(+inf) = -inf.
GEOMETRY_ALWAYS_INLINE float FastInvSqrt(float x);

/// @cond detail
namespace detail {

// The formulas of the small, hot operations, once each, on the policy that
// hands on their roundings (geometry/numeric.h): the inline operations below
// use Kept, the loops over arrays their own.

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float DotOf(const Vector3& a, const Vector3& b) {
  return Store::Rounded(LeftToRight(
      Wide(a.x) * Wide(b.x), Wide(a.y) * Wide(b.y), Wide(a.z) * Wide(b.z)));
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Vector3 CrossOf(const Vector3& a,
                                              const Vector3& b) {
  return {Store::Rounded(Wide(a.y) * Wide(b.z) - Wide(a.z) * Wide(b.y)),
          Store::Rounded(Wide(a.z) * Wide(b.x) - Wide(a.x) * Wide(b.z)),
          Store::Rounded(Wide(a.x) * Wide(b.y) - Wide(a.y) * Wide(b.x))};
}

// FastInvSqrt's first estimate: the float whose bits are 0x5F3759DF minus
// those of x shifted right by one. The shift must be arithmetic (defined for
// negative values since C++20): negative inputs copy the sign bit, which fixes
// their documented results. The subtraction is modulo 2^32, in unsigned
// arithmetic so no input overflows.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float EstimateOf(float x) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    defined(__SSE2_MATH__)
  if constexpr (!Store::kItemsSideBySide) {
    // One item: the same two steps on the lanes of the vector register that
    // holds x (SSE2's psrad and psubd, the estimate in the first lane), where
    // the scalar form's trip through an integer register and back lies on
    // the path of every length and normalisation.
    using Lanes = std::int32_t __attribute__((vector_size(16)));
    using UnsignedLanes = std::uint32_t __attribute__((vector_size(16)));
    const Lanes i = reinterpret_cast<Lanes>(InFirstLane(x)) >> 1;
    const UnsignedLanes bits = 0x5F3759DFu - reinterpret_cast<UnsignedLanes>(i);
    return reinterpret_cast<Floats4>(bits)[0];
  }
#endif
  const std::int32_t i = BitCast<std::int32_t>(x) >> 1;
  const std::uint32_t bits = 0x5F3759DFu - static_cast<std::uint32_t>(i);
  return BitCast<float>(bits);
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float InvSqrtOf(float x) {
  const float h = Store::Rounded(Wide(x) * 0.5);
  const float y = EstimateOf<Store>(x);
  return Store::Rounded(Wide(y) *
                        (1.5 - Store::Unfused((Wide(h) * Wide(y)) * Wide(y))));
}

// Length and normalisation of three components, shared by Vector3 and Vector4.
// The squared length is stored as a float: it is FastInvSqrt's argument.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float SquaredLength(float x, float y, float z) {
  return Store::Rounded(
      LeftToRight(Wide(x) * Wide(x), Wide(y) * Wide(y), Wide(z) * Wide(z)));
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float ApproximateLength(float x, float y,
                                                      float z) {
  return Store::Rounded(1.0 /
                        Wide(InvSqrtOf<Store>(SquaredLength<Store>(x, y, z))));
}

// x, y and z each times f, rounded once: a normalisation's scaling.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void ScaleBy(float f, float& x, float& y,
                                           float& z) {
  x = Store::Rounded(Wide(x) * Wide(f));
  y = Store::Rounded(Wide(y) * Wide(f));
  z = Store::Rounded(Wide(z) * Wide(f));
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void ScaleToApproximateUnit(float& x, float& y,
                                                          float& z) {
  ScaleBy<Store>(InvSqrtOf<Store>(SquaredLength<Store>(x, y, z)), x, y, z);
}

// The blend a * (1 - t) + b * t of two values of one type (the vectors', and
// Nlerp's quaternions), 1 - t rounded to float, then the type's own * and +.
template <typename T>
GEOMETRY_ALWAYS_INLINE inline T Blend(const T& a, const T& b, float t) {
  return a * Rounded(1.0 - Wide(t)) + b * t;
}

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// A Vector4's components in the lanes of a vector register, and a value of
// four floats (a Vector4, a Quaternion) built from them: member by member,
// so that the compiler keeps a value carried from step to step in a
// register (copied whole, it kept one in memory, and each step waited for
// its store).
GEOMETRY_ALWAYS_INLINE inline Floats4 LanesOf(const Vector4& v) {
  return Floats4{v.x, v.y, v.z, v.w};
}
template <typename T>
GEOMETRY_ALWAYS_INLINE inline T FromLanes(Floats4 f) {
  return T{f[0], f[1], f[2], f[3]};
}

// ((a0 b0 + a1 b1) + a2 b2) + a3 b3 of the lanes of a and b, in double: each
// pair of lanes widened in one conversion and multiplied in one, where one
// float at a time takes four conversions, each of which (with AVX) merges
// into what its register held before (GCC has let a loop carry that from
// item to item, through a whole normalisation).
GEOMETRY_ALWAYS_INLINE inline double SumOfLaneProducts(Floats4 a, Floats4 b) {
  const Doubles2 low = WidenedHalf<0>(a) * WidenedHalf<0>(b);
  const Doubles2 high = WidenedHalf<1>(a) * WidenedHalf<1>(b);
  return LeftToRight(low[0], low[1], high[0], high[1]);
}
#endif

}  // namespace detail
/// @endcond

// Inline definitions of the small, hot operations. They compile with the
// caller's flags; Rounded() and Unfused() keep every rounding point whatever
// those flags are (README, "Determinism"). They are always inlined, so that
// no out-of-line copy exists: one compiled in a file built for a wider
// instruction set could be the copy the linker keeps for every caller.

inline Vector2 Vector2::operator+(const Vector2& other) const {
  return {RoundedSum(x, other.x), RoundedSum(y, other.y)};
}

inline Vector2 Vector2::operator-(const Vector2& other) const {
  return {RoundedDifference(x, other.x), RoundedDifference(y, other.y)};
}

inline Vector2 Vector2::operator-() const { return {-x, -y}; }

inline Vector2 Vector2::operator*(float s) const {
  return {Rounded(Wide(x) * Wide(s)), Rounded(Wide(y) * Wide(s))};
}

inline Vector2 Vector2::operator/(float s) const {
  return {Rounded(Wide(x) / Wide(s)), Rounded(Wide(y) / Wide(s))};
}

inline Vector2& Vector2::operator*=(float s) {
  x = Rounded(Wide(x) * Wide(s));
  y = Rounded(Wide(y) * Wide(s));
  return *this;
}

inline float Vector2::Dot(const Vector2& other) const {
  return Rounded(Wide(x) * Wide(other.x) + Wide(y) * Wide(other.y));
}

inline Vector3 Vector3::operator+(const Vector3& other) const {
  return {RoundedSum(x, other.x), RoundedSum(y, other.y),
          RoundedSum(z, other.z)};
}

inline Vector3 Vector3::operator-(const Vector3& other) const {
  return {RoundedDifference(x, other.x), RoundedDifference(y, other.y),
          RoundedDifference(z, other.z)};
}

inline Vector3 Vector3::operator-() const { return {-x, -y, -z}; }

inline Vector3 Vector3::operator*(float s) const {
  return {Rounded(Wide(x) * Wide(s)), Rounded(Wide(y) * Wide(s)),
          Rounded(Wide(z) * Wide(s))};
}

inline Vector3 Vector3::operator/(float s) const {
  return {Rounded(Wide(x) / Wide(s)), Rounded(Wide(y) / Wide(s)),
          Rounded(Wide(z) / Wide(s))};
}

inline Vector3& Vector3::operator+=(const Vector3& other) {
  x = RoundedSum(x, other.x);
  y = RoundedSum(y, other.y);
  z = RoundedSum(z, other.z);
  return *this;
}

inline Vector3& Vector3::operator-=(const Vector3& other) {
  x = RoundedDifference(x, other.x);
  y = RoundedDifference(y, other.y);
  z = RoundedDifference(z, other.z);
  return *this;
}

inline Vector3& Vector3::operator*=(float s) {
  x = Rounded(Wide(x) * Wide(s));
  y = Rounded(Wide(y) * Wide(s));
  z = Rounded(Wide(z) * Wide(s));
  return *this;
}

inline Vector4 Vector4::operator+(const Vector4& other) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Four components at a time in float lanes.
  return detail::FromLanes<Vector4>(
      detail::RoundedSums(detail::LanesOf(*this), detail::LanesOf(other)));
#else
  return {RoundedSum(x, other.x), RoundedSum(y, other.y),
          RoundedSum(z, other.z), RoundedSum(w, other.w)};
#endif
}

inline Vector4 Vector4::operator-(const Vector4& other) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Four components at a time in float lanes.
  return detail::FromLanes<Vector4>(detail::RoundedDifferences(
      detail::LanesOf(*this), detail::LanesOf(other)));
#else
  return {RoundedDifference(x, other.x), RoundedDifference(y, other.y),
          RoundedDifference(z, other.z), RoundedDifference(w, other.w)};
#endif
}

inline Vector4 Vector4::operator-() const { return {-x, -y, -z, -w}; }

inline Vector4 Vector4::operator*(float s) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Four components at a time in float lanes.
  return detail::FromLanes<Vector4>(
      detail::RoundedScaled(detail::LanesOf(*this), s));
#else
  return {Rounded(Wide(x) * Wide(s)), Rounded(Wide(y) * Wide(s)),
          Rounded(Wide(z) * Wide(s)), Rounded(Wide(w) * Wide(s))};
#endif
}

inline Vector4 Vector4::operator/(float s) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // Four components at a time in float lanes.
  return detail::FromLanes<Vector4>(
      detail::RoundedQuotients(detail::LanesOf(*this), s));
#else
  return {Rounded(Wide(x) / Wide(s)), Rounded(Wide(y) / Wide(s)),
          Rounded(Wide(z) / Wide(s)), Rounded(Wide(w) / Wide(s))};
#endif
}

inline Vector4& Vector4::operator+=(const Vector4& other) {
  *this = *this + other;
  return *this;
}

inline Vector4& Vector4::operator-=(const Vector4& other) {
  *this = *this - other;
  return *this;
}

inline Vector4& Vector4::operator*=(float s) {
  *this = *this * s;
  return *this;
}

inline float Vector4::Dot(const Vector4& other) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  return Rounded(detail::SumOfLaneProducts(detail::LanesOf(*this),
                                           detail::LanesOf(other)));
#else
  return Rounded(LeftToRight(Wide(x) * Wide(other.x), Wide(y) * Wide(other.y),
                             Wide(z) * Wide(other.z), Wide(w) * Wide(other.w)));
#endif
}

inline float Vector3::Dot(const Vector3& other) const {
  return detail::DotOf<detail::Kept>(*this, other);
}

inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return detail::CrossOf<detail::Kept>(a, b);
}

inline float Vector3::ExactLength() const {
  return SingleSqrt(detail::SquaredLength<detail::Kept>(x, y, z));
}

inline Vector3 Vector3::ExactUnit() const {
  const float length = ExactLength();
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The three quotients in one division of float lanes (the fourth lane
  // divides z again).
  const detail::Floats4 q =
      detail::RoundedQuotients(detail::Floats4{x, y, z, z}, length);
  return {q[0], q[1], q[2]};
#else
  return {Rounded(Wide(x) / Wide(length)), Rounded(Wide(y) / Wide(length)),
          Rounded(Wide(z) / Wide(length))};
#endif
}

inline float Distance(const Vector3& a, const Vector3& b) {
  return (a - b).ExactLength();
}

inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
  return detail::Blend(a, b, t);
}

inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  return detail::Blend(a, b, t);
}

inline Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
  return detail::Blend(a, b, t);
}

inline float FastInvSqrt(float x) { return detail::InvSqrtOf<detail::Kept>(x); }

inline float Vector3::Length() const {
  return detail::ApproximateLength<detail::Kept>(x, y, z);
}

inline Vector3& Vector3::Normalize() {
  detail::ScaleToApproximateUnit<detail::Kept>(x, y, z);
  return *this;
}

inline float Vector4::Length() const {
  return detail::ApproximateLength<detail::Kept>(x, y, z);
}

inline Vector4& Vector4::Normalize() {
  detail::ScaleToApproximateUnit<detail::Kept>(x, y, z);
  return *this;
}

}  // namespace geometry

#endif  // GEOMETRY_VECTOR_H
