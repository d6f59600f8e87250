/// @file
/// Quaternion and Slerp.
#ifndef GEOMETRY_QUATERNION_H
#define GEOMETRY_QUATERNION_H

#include "geometry/config.h"
#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "geometry/vector.h"

namespace geometry {

/// A quaternion stored scalar first: w, then the vector part x, y, z.
///
/// The default quaternion is (0, 0, 1, 0), a half turn about y, not the
/// identity. Only Normalize makes a quaternion unit length; the products, the
/// sums and Rotate (with an axis that is not unit length) change it, and the
/// rotation meanings hold for unit quaternions. See the README's
/// "Conventions that surprise".
struct GEOMETRY_API Quaternion {
  float w = 0.0f;  ///< Scalar part.
  float x = 0.0f;  ///< Vector part, x.
  float y = 1.0f;  ///< Vector part, y.
  float z = 0.0f;  ///< Vector part, z.

  /// (0, 0, 1, 0): not the identity rotation.
  GEOMETRY_ALWAYS_INLINE constexpr Quaternion() = default;
  /// (w, v.x, v.y, v.z).
  GEOMETRY_ALWAYS_INLINE constexpr Quaternion(float qw, Vector3 v)
      : w(qw), x(v.x), y(v.y), z(v.z) {}
  /// (w, x, y, z), scalar first: Quaternion(0, 0, 0, 1) is the pure
  /// quaternion of the vector (0, 0, 1).
  GEOMETRY_ALWAYS_INLINE constexpr Quaternion(float qw, float qx, float qy,
                                              float qz)
      : w(qw), x(qx), y(qy), z(qz) {}

  /// (1, 0, 0, 0), the identity rotation.
  static constexpr Quaternion Identity() { return {1.0f, 0.0f, 0.0f, 0.0f}; }
  /// (cos h, sin h * axis.x, sin h * axis.y, sin h * axis.z), h = angle / 2
  /// rounded to float, each product rounded: bit for bit the quaternion that
  /// Rotate(angle, axis.x, axis.y, axis.z, v) stores. The axis is not
  /// normalised; a zero axis gives (cos h, 0, 0, 0).
  static Quaternion FromAxisAngle(float angle, const Vector3& axis);

  /// Negates x, y and z in place (a zero becomes -0) and returns the object.
  /// In q * r.Conjugate(), r itself stays conjugated.
  GEOMETRY_ALWAYS_INLINE Quaternion& Conjugate();
  /// Divides each component by Magnitude(), taken once before any change.
  /// A zero magnitude gives NaN for zero components and infinities for the
  /// others; an infinite magnitude turns finite components into 0.
  GEOMETRY_ALWAYS_INLINE Quaternion& Normalize();
  /// The exact square root of ((w*w + x*x) + y*y) + z*z rounded to float;
  /// infinity when that sum exceeds the float range.
  GEOMETRY_ALWAYS_INLINE float Magnitude() const;

  /// The rotation matrix of a unit quaternion for column vectors, with
  /// m[3r + c] at row r, column c. Matrix3's product with a vector reads the
  /// transposed sense, so q.ToMatrix() * v turns v the other way from Rotate.
  /// Not normalised first: the zero quaternion gives the identity.
  GEOMETRY_ALWAYS_INLINE Matrix3 ToMatrix() const;

  /// Replaces the object with (cos(angle/2), sin(angle/2) * (ax, ay, az)) and
  /// returns v turned by it: counter-clockwise by angle radians about a unit
  /// axis, seen from its tip. The axis is not normalised; a longer axis also
  /// scales v.
  Vector3 Rotate(float angle, float ax, float ay, float az, Vector3 v);

  /// v turned by the object: the vector part of (q * (0, v)) * (w, -x, -y, -z)
  /// with the library's product, bit for bit what Rotate returns once its
  /// quaternion is built. For a unit quaternion, the rotation of v; otherwise
  /// v is also scaled by the squared magnitude.
  GEOMETRY_ALWAYS_INLINE Vector3 Turn(const Vector3& v) const;

  /// ((w*w' + x*x') + y*y') + z*z', rounded once: Slerp's dot product.
  GEOMETRY_ALWAYS_INLINE float Dot(const Quaternion& other) const;
  /// A copy with x, y and z negated (Conjugate changes the object).
  GEOMETRY_ALWAYS_INLINE Quaternion Conjugated() const;
  /// (w, -x, -y, -z), each divided by the float Dot(*this, *this): the
  /// inverse, also for quaternions that are not unit length. The zero
  /// quaternion gives NaNs.
  GEOMETRY_ALWAYS_INLINE Quaternion Inverse() const;
  /// (-w, -x, -y, -z): the same rotation.
  GEOMETRY_ALWAYS_INLINE Quaternion operator-() const;
  /// Exact comparison of the stored floats, as Vector3's.
  GEOMETRY_ALWAYS_INLINE constexpr bool operator==(
      const Quaternion& other) const {
    return w == other.w && x == other.x && y == other.y && z == other.z;
  }

  /// Hamilton product, the object on the left.
  GEOMETRY_ALWAYS_INLINE Quaternion operator*(const Quaternion& other) const;
  /// The object becomes object * other (q *= q squares q).
  GEOMETRY_ALWAYS_INLINE Quaternion& operator*=(const Quaternion& other);
  /// (0, v) * object: the vector is the left factor.
  GEOMETRY_ALWAYS_INLINE Quaternion operator*(const Vector3& v) const;

  /// Component-wise sum.
  GEOMETRY_ALWAYS_INLINE Quaternion operator+(const Quaternion& other) const;
  /// Component-wise difference, the object minus other.
  GEOMETRY_ALWAYS_INLINE Quaternion operator-(const Quaternion& other) const;
  /// Each component times s.
  GEOMETRY_ALWAYS_INLINE Quaternion operator*(float s) const;
  /// Four divisions by s (not a multiplication by 1/s).
  GEOMETRY_ALWAYS_INLINE Quaternion operator/(float s) const;
  /// Adds other component by component.
  GEOMETRY_ALWAYS_INLINE Quaternion& operator+=(const Quaternion& other);
  /// Subtracts other component by component.
  GEOMETRY_ALWAYS_INLINE Quaternion& operator-=(const Quaternion& other);
};

/// Spherical linear interpolation from `from` (t <= 0) to `to` (t >= 1),
/// written to result once at the end, so result may be from or to.
///
/// - No shorter-arc choice: a negative dot product interpolates the long way,
///   and exactly opposite quaternions give the zero quaternion.
/// - Where the dot product rounds to 1 or more (equal or nearly equal
///   quaternions, or long ones), the result is the linear blend
///   from * (1 - t) + to * t instead of a division by a zero sine: Slerp of a
///   quaternion with itself gives it back.
/// - A dot product below -1, or a NaN t, gives NaN in every component.
/// - Neither the inputs nor the result are normalised.
GEOMETRY_API void Slerp(const Quaternion& from, const Quaternion& to, float t,
                        Quaternion& result);
/// The same slerp, returned.
GEOMETRY_API Quaternion Slerp(const Quaternion& from, const Quaternion& to,
                              float t);
/// Slerp along the shorter arc: towards -to where from.Dot(to) < 0, else
/// towards to, with all of Slerp's rules.
GEOMETRY_API Quaternion ShortestSlerp(const Quaternion& from,
                                      const Quaternion& to, float t);
/// from * (1 - t) + to * t (1 - t rounded to float, the library's * and +),
/// then normalised as Quaternion::Normalize does: a zero blend gives NaNs.
GEOMETRY_ALWAYS_INLINE Quaternion Nlerp(const Quaternion& from,
                                        const Quaternion& to, float t);

/// @cond detail
namespace detail {

// The formulas of the quaternion's operations, each once, on the policy that
// hands on their roundings (geometry/numeric.h): the operations use Kept, the
// loops over arrays their own.

// The Hamilton product, once.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Quaternion ProductOf(const Quaternion& a,
                                                   const Quaternion& b) {
  const double aw = Wide(a.w), ax = Wide(a.x), ay = Wide(a.y), az = Wide(a.z);
  const double bw = Wide(b.w), bx = Wide(b.x), by = Wide(b.y), bz = Wide(b.z);
  return {Store::Rounded(aw * bw - LeftToRight(ax * bx, ay * by, az * bz)),
          Store::Rounded(Pairwise(aw * bx, bw * ax, ay * bz, -(az * by))),
          Store::Rounded(Pairwise(aw * by, bw * ay, az * bx, -(ax * bz))),
          Store::Rounded(Pairwise(aw * bz, bw * az, ax * by, -(ay * bx)))};
}

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// A quaternion's components in the lanes of a vector register.
GEOMETRY_ALWAYS_INLINE inline Floats4 LanesOf(const Quaternion& q) {
  return Floats4{q.w, q.x, q.y, q.z};
}
// The conjugate's lanes: x, y and z negated by flipping their signs, which is
// exact (and flips a NaN's sign as negation does).
GEOMETRY_ALWAYS_INLINE inline Floats4 ConjugateLanes(Floats4 q) {
  using Bits = unsigned __attribute__((vector_size(16)));
  constexpr Bits kSigns = {0, 1u << 31, 1u << 31, 1u << 31};
  return reinterpret_cast<Floats4>(reinterpret_cast<Bits>(q) ^ kSigns);
}
#endif

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Quaternion SumOf(const Quaternion& a,
                                               const Quaternion& b) {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  if constexpr (!Store::kItemsSideBySide) {
    // One item: the four sums in one addition of float lanes.
    return FromLanes<Quaternion>(RoundedSums(LanesOf(a), LanesOf(b)));
  }
#endif
  // Each operand held as RoundedSum's are.
  return {Store::Rounded(Wide(Store::Held(a.w)) + Wide(Store::Held(b.w))),
          Store::Rounded(Wide(Store::Held(a.x)) + Wide(Store::Held(b.x))),
          Store::Rounded(Wide(Store::Held(a.y)) + Wide(Store::Held(b.y))),
          Store::Rounded(Wide(Store::Held(a.z)) + Wide(Store::Held(b.z)))};
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Quaternion ScaledOf(const Quaternion& q,
                                                  float s) {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  if constexpr (!Store::kItemsSideBySide) {
    // One item: the four products in one multiplication of float lanes.
    return FromLanes<Quaternion>(RoundedScaled(LanesOf(q), s));
  }
#endif
  return {
      Store::Rounded(Wide(q.w) * Wide(s)), Store::Rounded(Wide(q.x) * Wide(s)),
      Store::Rounded(Wide(q.y) * Wide(s)), Store::Rounded(Wide(q.z) * Wide(s))};
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Quaternion QuotientOf(const Quaternion& q,
                                                    float s) {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  if constexpr (!Store::kItemsSideBySide) {
    // One item: the four quotients in one division of float lanes.
    const Floats4 r = RoundedQuotients(Floats4{q.w, q.x, q.y, q.z}, s);
    return {r[0], r[1], r[2], r[3]};
  }
#endif
  return {
      Store::Rounded(Wide(q.w) / Wide(s)), Store::Rounded(Wide(q.x) / Wide(s)),
      Store::Rounded(Wide(q.y) / Wide(s)), Store::Rounded(Wide(q.z) / Wide(s))};
}

// The half angle of a rotation, and the vector v turned by q = (c, s a) for
// its cosine c and sine s and the axis a: the vector part of
// (q * (0, v)) * conj(q). q is stored too.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float HalfAngle(float angle) {
  return Store::Rounded(Wide(angle) / 2.0);
}

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// q's components widened, in the pairs that the turn's two products, ToMatrix
// and the rotation matrices take them (a pair one of them does not use costs
// nothing: it is a shuffle, which the compiler drops).
struct WidePairs {
  Doubles2 wx, yz;      // (qw, qx) and (qy, qz)
  Doubles2 ww, xy, zx;  // (qw, qw), (qx, qy) and (qz, qx)
};
GEOMETRY_ALWAYS_INLINE inline WidePairs WidenedPairs(const Quaternion& q) {
  // Two floats at a time, not the four at once: a quaternion returned by
  // value arrives in memory as two stores of eight bytes, and one load of
  // sixteen cannot take its data from them. Held as converted: the compiler
  // would otherwise convert each float again for the pairs below.
  const Doubles2 wx = Kept::Held(Lanes(q.w, q.x));
  const Doubles2 yz = Kept::Held(Lanes(q.y, q.z));
  return {wx, yz, __builtin_shufflevector(wx, wx, 0, 0),
          __builtin_shufflevector(wx, yz, 1, 2),
          __builtin_shufflevector(yz, wx, 1, 3)};
}
#endif

// (The build that adds every sum in other orders, a control only, takes the
// form of one float at a time, whose sums all go through the named orders.)
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    defined(__SSE2_MATH__) && !defined(GEOMETRY_REGROUPED_FOR_TESTING)
#define GEOMETRY_TURN_IN_PAIRS 1

// The rounded components of a product two at a time, each pair in the first
// two lanes of a vector: (x, y) and (z, w).
struct RoundedHalves {
  Floats4 xy, zw;
};

// TurnedBy's two products for one item, each product's x and y two at a
// time in the lanes of a vector register and its other components one at a
// time: each lane and each scalar does its component's operations of
// ProductOf in their grouping (a subtraction being the addition of the
// negated term, a negation exact), so the bits are the same. The two terms
// of a sum may stand in either order, as may a product's two factors, and
// a negation may go on either factor: each gives the same double, so the
// lanes take their factors in pairs that the widened components give with
// few shuffles. Every product is of two floats, exact in double. The first,
// q * (0, v):
GEOMETRY_ALWAYS_INLINE inline RoundedHalves FirstTurnProduct(const WidePairs& q,
                                                             const Vector3& v) {
  const double w = q.wx[0], x = q.wx[1], y = q.yz[0], z = q.yz[1];
  // v's x and y widened as a pair and held as widened.
  const Doubles2 ab = Kept::Held(Lanes(v.x, v.y));
  const double a = ab[0], b = ab[1], c = Wide(v.z);
  // x and y: (w a + 0 x) + (y c - z b), (w b + 0 y) + (z a - x c).
  const Doubles2 zero = {0.0, 0.0};  // (0, v)'s w, widened
  const Doubles2 r_xy = Pairwise(q.ww * ab, zero * q.xy, q.yz * Doubles2{c, a},
                                 -(q.zx * Doubles2{b, c}));
  // z and w: (w c + 0 z) + (x b - y a), w 0 - ((x a + y b) + z c).
  const double r_z = Pairwise(w * c, 0.0 * z, x * b, -(y * a));
  const double r_w = w * 0.0 - LeftToRight(x * a, y * b, z * c);
  return {RoundedPair(r_xy), RoundedPair(Doubles2{r_z, r_w})};
}

// The second, r * (qw, -qx, -qy, -qz), its x, y and z: lanes x and y
// (rw -qx + qw rx) + (ry -qz - rz -qy), (rw -qy + qw ry) + (rz -qx - rx -qz),
// and z alone, (rw -qz + qw rz) + (rx -qy - ry -qx).
GEOMETRY_ALWAYS_INLINE inline Vector3 SecondTurnProduct(const RoundedHalves& r,
                                                        const WidePairs& q) {
  const double w = q.wx[0], x = q.wx[1], y = q.yz[0], z = q.yz[1];
  const Doubles2 rxy = WidenedHalf<0>(r.xy);
  const Doubles2 rzw = WidenedHalf<0>(r.zw);
  const double rx = rxy[0], ry = rxy[1], rz = rzw[0], rw = rzw[1];
  const Doubles2 t_xy =
      Pairwise(Doubles2{rw, rw} * -q.xy, q.ww * rxy, Doubles2{ry, rz} * -q.zx,
               -(Doubles2{rz, rx} * -q.yz));
  const double t_z = Pairwise(rw * -z, w * rz, rx * -y, -(ry * -x));
  const Floats4 t = RoundedPair(t_xy);
  return {t[0], t[1], Kept::Rounded(t_z)};
}

GEOMETRY_ALWAYS_INLINE inline Vector3 TurnedByInPairs(const Quaternion& q,
                                                      const Vector3& v) {
  const WidePairs pairs = WidenedPairs(q);
  return SecondTurnProduct(FirstTurnProduct(pairs, v), pairs);
}
#else
#define GEOMETRY_TURN_IN_PAIRS 0
#endif

// v turned by q: the vector part of (q * (0, v)) * (w, -x, -y, -z).
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Vector3 TurnedBy(const Quaternion& q,
                                               const Vector3& v) {
#if GEOMETRY_TURN_IN_PAIRS
  if constexpr (!Store::kItemsSideBySide) return TurnedByInPairs(q, v);
#endif
  const Quaternion p(0.0f, v);
  const Quaternion k(q.w, -q.x, -q.y, -q.z);
  const Quaternion t = ProductOf<Store>(ProductOf<Store>(q, p), k);
  return {t.x, t.y, t.z};
}

// (c, s ax, s ay, s az), c and s the cosine and sine of the half angle.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Quaternion AxisAngleOf(float c, float s, float ax,
                                                     float ay, float az) {
  return {c, Store::Rounded(Wide(s) * Wide(ax)),
          Store::Rounded(Wide(s) * Wide(ay)),
          Store::Rounded(Wide(s) * Wide(az))};
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Vector3 Turned(float c, float s, float ax,
                                             float ay, float az,
                                             const Vector3& v, Quaternion& q) {
  q = AxisAngleOf<Store>(c, s, ax, ay, az);
  return TurnedBy<Store>(q, v);
}

// Slerp's pieces: the dot product, the angles of its two sines, and the
// interpolation from the three sines.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float DotOf(const Quaternion& a,
                                          const Quaternion& b) {
  return Store::Rounded(
      LeftToRight(Wide(a.w) * Wide(b.w), Wide(a.x) * Wide(b.x),
                  Wide(a.y) * Wide(b.y), Wide(a.z) * Wide(b.z)));
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float TimesT(float theta, float t) {
  return Store::Rounded(Wide(theta) * Wide(t));
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float TimesRestOfT(float theta, float t) {
  return Store::Rounded((1.0 - Wide(t)) * Wide(theta));
}

// (from sin((1 - t) theta) + to sin(theta t)) / sin(theta).
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Quaternion Interpolated(const Quaternion& from,
                                                      const Quaternion& to,
                                                      float sigma, float sine_t,
                                                      float sine_rest) {
  const Quaternion b = ScaledOf<Store>(to, sine_t);
  const Quaternion a = ScaledOf<Store>(from, sine_rest);
  return QuotientOf<Store>(SumOf<Store>(a, b), sigma);
}

// A diagonal element of the rotation matrix, 1 - (a a + b b) 2: the terms 1,
// -2 a a and -2 b b, the last two added first. (GEOMETRY_REGROUPED_FOR_TESTING,
// a negative control only, adds 1 and -2 a a first.)
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float DiagonalOf(double a, double b) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return Store::Rounded((1.0 - (a * a) * 2.0) - (b * b) * 2.0);
#else
  return Store::Rounded(1.0 - (a * a + b * b) * 2.0);
#endif
}

template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Matrix3 MatrixOf(const Quaternion& q) {
  const double qw = Wide(q.w), qx = Wide(q.x), qy = Wide(q.y), qz = Wide(q.z);
  // clang-format off
  return Matrix3{{
      DiagonalOf<Store>(qy, qz),
      Store::Rounded((qx * qy - qw * qz) * 2.0),
      Store::Rounded((qx * qz + qw * qy) * 2.0),
      Store::Rounded((qx * qy + qw * qz) * 2.0),
      DiagonalOf<Store>(qx, qz),
      Store::Rounded((qy * qz - qw * qx) * 2.0),
      Store::Rounded((qx * qz - qw * qy) * 2.0),
      Store::Rounded((qy * qz + qw * qx) * 2.0),
      DiagonalOf<Store>(qx, qy)}};
  // clang-format on
}

// Whether ToMatrix and the rotation matrices take their elements two at a
// time in lanes. (The build that adds every sum in other orders, a control
// only, takes the form of one element at a time, whose diagonal sums go
// through DiagonalOf.)
#if defined(__GNUC__) && defined(__SSE2_MATH__) && \
    !defined(GEOMETRY_REGROUPED_FOR_TESTING)
#define GEOMETRY_ROTATION_IN_PAIRS 1
#else
#define GEOMETRY_ROTATION_IN_PAIRS 0
#endif

#if GEOMETRY_ROTATION_IN_PAIRS
// A pair of elements from their sums s[0] and s[1]: the diagonal element
// 1 - 2 s in lane `diagonal` (1 + (-2) s, the same double), and beside it
// 2 s added to -0, which leaves every double as it is. Each product of 2 and
// s is exact, so a multiply-add the caller's flags make of it gives the
// same result.
template <int diagonal>
GEOMETRY_ALWAYS_INLINE inline Doubles2 DiagonalPairOf(Doubles2 s) {
  constexpr Doubles2 kOne =
      diagonal == 0 ? Doubles2{1.0, -0.0} : Doubles2{-0.0, 1.0};
  constexpr Doubles2 kTwice =
      diagonal == 0 ? Doubles2{-2.0, 2.0} : Doubles2{2.0, -2.0};
  return kOne + s * kTwice;
}

// ToMatrix's elements t0 to t8 of q, each rounded to float, in the pairs
// that the transpose's groups take, each pair in lanes 0 and 1 and zeros in
// lanes 2 and 3 (a pair's conversion leaves them): (t0, t3), (t1, t4),
// (t2, t5), (t6, t7), and t8 in lane 0 of its own. Each lane does its
// element's operations as ToMatrix's lanes do, its terms and factors in the
// order (see there) that costs the fewest shuffles here: four, and a flip
// of w's sign. So the bits are those of MatrixOf whatever multiply-adds the
// caller's flags make.
struct RotationPairs {
  Floats4 t03, t14, t25, t67, t88;
};

GEOMETRY_ALWAYS_INLINE inline RotationPairs RotationPairsOf(
    const Quaternion& q) {
  const WidePairs pairs = WidenedPairs(q);
  const Doubles2 wx = pairs.wx, yz = pairs.yz, zx = pairs.zx;
  const Doubles2 xz = __builtin_shufflevector(wx, yz, 1, 3);
  const Doubles2 yw = __builtin_shufflevector(yz, wx, 0, 2);
  const Doubles2 zy = __builtin_shufflevector(yz, yz, 1, 0);
  const Doubles2 nw_x = Negated<0>(wx);
  // t0 and t3: y y + z z, w z + x y.
  const Doubles2 s03 = yw * yz + zx * zy;
  // t1 and t4: x y + -w z, z z + x x.
  const Doubles2 s14 = xz * yz + nw_x * zx;
  // t2 and t5: x z - -w y, z y - x w; t6 and t7: x z + -w y, z y + x w.
  const Doubles2 xz_zy = xz * zy;
  const Doubles2 nwy_xw = nw_x * yw;
  // t8: x x + y y, in lane 0.
  const Doubles2 s88 = xz * xz + yz * yz;
  return {RoundedPair(DiagonalPairOf<0>(s03)),
          RoundedPair(DiagonalPairOf<1>(s14)),
          RoundedPair((xz_zy - nwy_xw) * 2.0),
          RoundedPair((xz_zy + nwy_xw) * 2.0), RoundedPair(1.0 - s88 * 2.0)};
}
#endif

}  // namespace detail
/// @endcond

// Inline definitions of the product and the rotation matrix, compiled with the
// caller's flags; their roundings are opaque to them (README, "Determinism").
// Always inlined, as the vectors' (geometry/vector.h).

inline Quaternion Quaternion::operator*(const Quaternion& other) const {
  return detail::ProductOf<detail::Kept>(*this, other);
}

inline Quaternion& Quaternion::operator*=(const Quaternion& other) {
  *this = *this * other;
  return *this;
}

inline Quaternion Quaternion::operator*(const Vector3& v) const {
  return Quaternion(0.0f, v) * *this;
}

inline Vector3 Quaternion::Turn(const Vector3& v) const {
  return detail::TurnedBy<detail::Kept>(*this, v);
}

inline float Quaternion::Dot(const Quaternion& other) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The four products two at a time. (Slerp keeps the dot product of one
  // component at a time: on its path from step to step the lanes' shuffles
  // took longer.)
  return Rounded(detail::SumOfLaneProducts(detail::LanesOf(*this),
                                           detail::LanesOf(other)));
#else
  return detail::DotOf<detail::Kept>(*this, other);
#endif
}

inline Quaternion Quaternion::Conjugated() const { return {w, -x, -y, -z}; }

inline Quaternion Quaternion::Inverse() const {
  // The conjugate's components, each divided by the float dot product and
  // rounded once (negating first is exact).
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The signs flipped in the lanes of one register, and the four quotients
  // in one division.
  return detail::FromLanes<Quaternion>(detail::RoundedQuotients(
      detail::ConjugateLanes(detail::LanesOf(*this)), Dot(*this)));
#else
  return detail::QuotientOf<detail::Kept>(Conjugated(), Dot(*this));
#endif
}

inline Quaternion Quaternion::operator-() const { return {-w, -x, -y, -z}; }

inline Quaternion& Quaternion::Conjugate() {
  x = -x;
  y = -y;
  z = -z;
  return *this;
}

inline float Quaternion::Magnitude() const {
  // ((w*w + x*x) + y*y) + z*z is the dot product with itself.
  return SingleSqrt(Dot(*this));
}

inline Quaternion& Quaternion::Normalize() {
  *this = detail::QuotientOf<detail::Kept>(*this, Magnitude());
  return *this;
}

inline Quaternion Nlerp(const Quaternion& from, const Quaternion& to, float t) {
  return detail::Blend(from, to, t).Normalize();
}

inline Quaternion Quaternion::operator+(const Quaternion& other) const {
  return detail::SumOf<detail::Kept>(*this, other);
}

inline Quaternion Quaternion::operator-(const Quaternion& other) const {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  // The four differences in one subtraction of float lanes.
  return detail::FromLanes<Quaternion>(detail::RoundedDifferences(
      detail::LanesOf(*this), detail::LanesOf(other)));
#else
  return {RoundedDifference(w, other.w), RoundedDifference(x, other.x),
          RoundedDifference(y, other.y), RoundedDifference(z, other.z)};
#endif
}

inline Quaternion Quaternion::operator*(float s) const {
  return detail::ScaledOf<detail::Kept>(*this, s);
}

inline Quaternion Quaternion::operator/(float s) const {
  return detail::QuotientOf<detail::Kept>(*this, s);
}

inline Quaternion& Quaternion::operator+=(const Quaternion& other) {
  *this = *this + other;
  return *this;
}

inline Quaternion& Quaternion::operator-=(const Quaternion& other) {
  *this = *this - other;
  return *this;
}

inline Matrix3 Quaternion::ToMatrix() const {
#if GEOMETRY_ROTATION_IN_PAIRS
  // Two elements at a time in the lanes of a vector register, paired so that
  // each pair is two consecutive floats of the result (element 8 alone), as
  // in the 3x3 product. Each lane does its element's operations in their
  // order: a sum of two products of two floats, exact in double (a
  // difference being the sum with the negated product, a negation exact),
  // then times 2, which is exact, and on the diagonal taken from 1
  // (DiagonalPairOf). So the bits are those of MatrixOf, whatever multiply-adds
  // the caller's flags make: every product added is exact. The two terms of
  // a sum may stand in either order, as may a product's two factors, and a
  // product's negation may go on either factor: each gives the same double.
  // So each lane takes the order whose pairs of components cost the fewest
  // shuffles: seven, and a negation of w and x.
  using detail::Doubles2;
  using detail::Kept;
  const detail::WidePairs pairs = detail::WidenedPairs(*this);
  const Doubles2 wx = pairs.wx, yz = pairs.yz, ww = pairs.ww, xy = pairs.xy,
                 zx = pairs.zx;
  const Doubles2 nwx = -wx;
  const Doubles2 y_nw = __builtin_shufflevector(yz, nwx, 0, 2);
  const Doubles2 z_nw = __builtin_shufflevector(yz, nwx, 1, 2);
  const Doubles2 zy = __builtin_shufflevector(yz, yz, 1, 0);
  const Doubles2 xz = __builtin_shufflevector(wx, yz, 1, 3);
  // Elements 0 and 1: y y + z z, -w z + x y.
  const Doubles2 s01 = y_nw * yz + zx * zy;
  // 2 and 3: x z + w y, y x + w z.
  const Doubles2 s23 = xy * zx + ww * yz;
  // 4 and 5: x x + z z, y z + -w x.
  const Doubles2 s45 = xy * xz + z_nw * zx;
  // 6 and 7: x z - w y, z y - x -w.
  const Doubles2 s67 = xz * zy - wx * y_nw;
  // 8: x x + y y, in lane 0.
  const Doubles2 s8 = xy * xy + yz * yz;
  const detail::Floats4 low =
      detail::RoundedPairs(detail::DiagonalPairOf<0>(s01), s23 * 2.0);
  const detail::Floats4 high =
      detail::RoundedPairs(detail::DiagonalPairOf<0>(s45), s67 * 2.0);
  Matrix3 r;
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) r.m[k] = low[k], r.m[4 + k] = high[k];
  r.m[8] = Kept::Rounded(1.0 - s8[0] * 2.0);
  return r;
#else
  return detail::MatrixOf<detail::Kept>(*this);
#endif
}

// The rotation matrices' constructors live here, where the quaternion is
// complete, so that they inline as ToMatrix does: a call returns its matrix
// through memory, which the caller then loads again.

inline Matrix3 Matrix3::Rotation(const Quaternion& q) {
#if GEOMETRY_ROTATION_IN_PAIRS
  // ToMatrix transposed, (t0, t3, t6, t1), (t4, t7, t2, t5), t8, put
  // together from the pairs in two shuffles and stored four floats at a time.
  using detail::Floats4;
  const detail::RotationPairs p = detail::RotationPairsOf(q);
  const Floats4 t6_t1_t7_t4 = __builtin_shufflevector(p.t67, p.t14, 0, 4, 1, 5);
  const Floats4 low = __builtin_shufflevector(p.t03, t6_t1_t7_t4, 0, 1, 4, 5);
  const Floats4 high = __builtin_shufflevector(t6_t1_t7_t4, p.t25, 3, 2, 4, 5);
  Matrix3 r;
  __builtin_memcpy(r.m, &low, sizeof low);
  __builtin_memcpy(r.m + 4, &high, sizeof high);
  r.m[8] = p.t88[0];
  return r;
#else
  return q.ToMatrix().Transpose();
#endif
}

inline Matrix4 Matrix4::Rotation(const Quaternion& q) {
#if GEOMETRY_ROTATION_IN_PAIRS
  // The groups (t0, t3, t6, 0), (t1, t4, t7, 0), (t2, t5, t8, 0) of the
  // pairs, one shuffle each, and (0, 0, 0, 1), each stored on its own (as
  // one copy, GCC at AVX-512 stored them on the stack and loaded them again
  // as one register, which waited for the three stores).
  using detail::Floats4;
  const detail::RotationPairs p = detail::RotationPairsOf(q);
  const Floats4 groups[4] = {__builtin_shufflevector(p.t03, p.t67, 0, 1, 4, 6),
                             __builtin_shufflevector(p.t14, p.t67, 0, 1, 5, 6),
                             __builtin_shufflevector(p.t25, p.t88, 0, 1, 4, 6),
                             Floats4{0.0f, 0.0f, 0.0f, 1.0f}};
  Matrix4 r;
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) {
    __builtin_memcpy(r.m + 4 * k, &groups[k], sizeof groups[k]);
  }
  return r;
#else
  return FromMatrix3(Matrix3::Rotation(q));
#endif
}

}  // namespace geometry

#endif  // GEOMETRY_QUATERNION_H
