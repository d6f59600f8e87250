// The quaternion's operations that are out of line, those that take a sine
// and a cosine or an arc cosine: FromAxisAngle, Rotate, Slerp and
// ShortestSlerp.
#include "geometry/quaternion.h"

#include "geometry/numeric.h"
#include "geometry/trigonometry.h"

namespace geometry {

using detail::Kept;

Quaternion Quaternion::FromAxisAngle(float angle, const Vector3& axis) {
  const float h = detail::HalfAngle<Kept>(angle);
  // Rotate takes these same steps from the rounded half angle; changing one alone would break
  // their bit-for-bit agreement.
  const detail::SingleSineCosine sc = detail::SingleSineAndCosine(h);
  const Quaternion q =
      detail::AxisAngleOf<Kept>(sc.cosine, sc.sine, axis.x, axis.y, axis.z);
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
  // Returned in two vector registers of two floats each, built there: GCC
  // otherwise puts the four floats together in memory and loads the two
  // halves again, a store and a load on the path of every caller that uses
  // the result. (It does so again if this return is in a function of its own.)
  using Pair = float __attribute__((vector_size(8)));
  // Sixteen bytes in Quaternion's member order, which the bit cast below depends on.
  struct Halves {
    Pair low, high;
  };
  const Halves halves = {Pair{q.w, q.x}, Pair{q.y, q.z}};
  return __builtin_bit_cast(Quaternion, halves);
#else
  return q;
#endif
}

Vector3 Quaternion::Rotate(float angle, float ax, float ay, float az,
                           Vector3 v) {
  const float h = detail::HalfAngle<Kept>(angle);
  const detail::SingleSineCosine sc = detail::SingleSineAndCosine(h);
  return detail::Turned<Kept>(sc.cosine, sc.sine, ax, ay, az, v, *this);
}

void Slerp(const Quaternion& from, const Quaternion& to, float t,
           Quaternion& result) {
  // The ends return their input's exact bits. A NaN t fails both comparisons and goes on into the
  // arithmetic.
  if (t <= 0.0f) {
    result = from;
    return;
  }
  if (t >= 1.0f) {
    result = to;
    return;
  }
  const float d = detail::DotOf<Kept>(from, to);
  if (d >= 1.0f) {
    // acos(d) is 0 or NaN here and sin(theta) would divide by zero: blend.
    result = from * Rounded(1.0 - Wide(t)) + to * t;
    return;
  }
  // For (1, 0, 0, 0) and (0, 1, 0, 0) at t = 0.5, d = 0, theta is about 1.5708 and both weights
  // are 0.7071, giving (0.7071, 0.7071, 0, 0).
  const float theta = SingleAcos(d);
  result = detail::Interpolated<Kept>(
      from, to, SingleSin(theta), SingleSin(detail::TimesT<Kept>(theta, t)),
      SingleSin(detail::TimesRestOfT<Kept>(theta, t)));
}

Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
  Quaternion result;
  Slerp(from, to, t, result);
  return result;
}

Quaternion ShortestSlerp(const Quaternion& from, const Quaternion& to,
                         float t) {
  // A dot product of 0 or NaN keeps to. After a flip, t >= 1 returns -to.
  return Slerp(from, from.Dot(to) < 0.0f ? -to : to, t);
}

}  // namespace geometry
