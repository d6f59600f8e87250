// The library's sine and cosine of floats (not installed): the fast
// evaluation that SingleSin, SingleCos (trigonometry.cpp) and the loops over
// arrays share, and the loops' sines and cosines of whole blocks.
//
// The fast evaluation gives a value within a small relative error, rounded
// to float, and whether no value within that error could round to another
// float (CertainRounding): where it could (about one argument in 65,000,
// near a tie) and outside the arguments it covers, the single function's
// accurate evaluation in double-double arithmetic decides.
// tools/exhaustive_trigonometry.cpp checks every float argument.
#ifndef GEOMETRY_TRIGONOMETRY_H
#define GEOMETRY_TRIGONOMETRY_H

#include <cstddef>
#include <cstdint>

#include "geometry/numeric.h"

namespace geometry::detail {

// Arguments the fast evaluation covers: 2^-12 <= |x| <= 2^20. Below, the sine
// of a float rounds to the float itself and the cosine to 1; above, the
// reduction needs more bits of pi than three doubles hold.
constexpr double kSmallestFastAngle = 0x1p-12;
constexpr double kLargestFastAngle = 0x1p20;

// r = w less the nearest multiple k of pi/2, |r| <= pi/4 (a little more),
// and k + quarter_turns in the low bits of quadrant, for |w| <= 2^20. pi/2 is
// taken in three parts, the first two of 24 bits, so that k times them is
// exact and r has a relative error below 2^-50.
struct Reduction {
  double r;
  std::uint64_t quadrant;
};
template <unsigned quarter_turns>
GEOMETRY_ALWAYS_INLINE inline Reduction ReduceByHalfPi(double w) {
  // Adding 1.5 * 2^52 rounds to an integer, whose low bits are k's.
  const double shifted = w * 0x1.45f306dc9c883p-1 + 0x1.8p52;
  const double k = shifted - 0x1.8p52;
  return {((w - k * 0x1.921fb6p+0) - k * -0x1.777a5cp-25) -
              k * -0x1.ee59d9cceba40p-50,
          BitCast<std::uint64_t>(shifted) + quarter_turns};
}

// ReduceByHalfPi, with no work within pi/4: a jump that costs less than the
// reduction's chain of dependent operations even where it is mispredicted.
template <unsigned quarter_turns>
GEOMETRY_ALWAYS_INLINE inline Reduction Reduce(double w, double a) {
  if (a <= 0x1.921fb54442d18p-1) return {w, quarter_turns};
  return ReduceByHalfPi<quarter_turns>(w);
}

// sin r = r (1 + u S(u)) and cos r = 1 + u C(u), u = r^2: the coefficients
// of S and C to u^6 (the Taylor polynomials to r^13 and r^14; relative error
// below 2^-45 for |r| <= pi/4), and their value in Estrin's scheme, for a
// short chain of dependent operations.
inline constexpr double kSineCosinePolynomials[2][7] = {
    {-0x1.5555555555555p-3, 0x1.1111111111111p-7, -0x1.a01a01a01a01ap-13,
     0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
     -0x1.ae7f3e733b81fp-41},
    {-0.5, 0x1.5555555555555p-5, -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
     -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37}};
GEOMETRY_ALWAYS_INLINE inline double SineCosinePolynomial(
    double u, const double (&p)[7]) {
  const double u2 = u * u, u4 = u2 * u2;
  return ((p[0] + u * p[1]) + u2 * (p[2] + u * p[3])) +
         u4 * ((p[4] + u * p[5]) + u2 * p[6]);
}

// The float that y rounds to, and whether every double within a relative
// 2^-41 of y rounds to it too, which is far beyond the error of the fast
// evaluations (below 2^-43): y is in the range of normal floats, and its
// bits below a float's precision are at least 2^12 of y's units away from
// the pattern of a tie (half a unit in the last place of a float is 2^28 of
// them).
struct Rounding {
  float value;
  bool certain;
};
GEOMETRY_ALWAYS_INLINE inline bool IsCertain(double y) {
  const std::uint64_t bits = BitCast<std::uint64_t>(y);
  const std::uint64_t exponent = (bits >> 52) & 0x7FFu;
  const bool far_from_tie = ((bits - 0x0FFFF000u) & 0x1FFFFFFFu) >= 0x2000u;
  const bool normal = exponent - 897u <= 253u;  // 2^-126 <= |y| < 2^128
  return far_from_tie & normal;
}
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Rounding CertainRounding(double y) {
  return {Store::Rounded(y), IsCertain(y)};
}

// The rounding of y = sin(r + quadrant * pi / 2) = scale (1 + u P(u)),
// |r| <= pi/4, evaluated to within a relative 2^-44: scale is r, 1, -r, -1 in
// quadrants 0 to 3 and P the polynomial of the quadrant's parity, both looked
// up off the chain of operations that waits for r.
inline constexpr double kScaleTimesR[4] = {1.0, 0.0, -1.0, 0.0};
inline constexpr double kScalePlus[4] = {0.0, 1.0, 0.0, -1.0};
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline Rounding SineRounding(double r,
                                                    std::uint64_t quadrant) {
  const double u = r * r;
  const double scale =
      r * kScaleTimesR[quadrant & 3u] + kScalePlus[quadrant & 3u];
  const double p =
      SineCosinePolynomial(u, kSineCosinePolynomials[quadrant & 1u]);
  return CertainRounding<Store>(scale * (u * p + 1.0));
}

// The roundings of sin(r + quadrant * pi / 2) and cos(r + quadrant * pi / 2)
// together: sin r and cos r, each placed by the scales of its quadrant (the
// products with 0 and 1 and their sums are exact).
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline void SineCosineRoundings(double r,
                                                       std::uint64_t quadrant,
                                                       Rounding& sine,
                                                       Rounding& cosine) {
  const double u = r * r;
  const double s =
      r * (u * SineCosinePolynomial(u, kSineCosinePolynomials[0]) + 1.0);
  const double c = u * SineCosinePolynomial(u, kSineCosinePolynomials[1]) + 1.0;
  const std::uint64_t q = quadrant & 3u, next = (quadrant + 1u) & 3u;
  sine = CertainRounding<Store>(s * kScaleTimesR[q] + c * kScalePlus[q]);
  cosine =
      CertainRounding<Store>(s * kScaleTimesR[next] + c * kScalePlus[next]);
}

// The same for arguments side by side in vector lanes: both polynomials and
// each lane's choices made by masks, so that a loop of it vectorises; the
// value y, whose rounding IsCertain tells.
GEOMETRY_ALWAYS_INLINE inline double LaneSine(double r,
                                              std::uint64_t quadrant) {
  const double u = r * r;
  const std::uint64_t s = BitCast<std::uint64_t>(
      SineCosinePolynomial(u, kSineCosinePolynomials[0]));
  const std::uint64_t c = BitCast<std::uint64_t>(
      SineCosinePolynomial(u, kSineCosinePolynomials[1]));
  const std::uint64_t odd = 0u - (quadrant & 1u);
  const double scale = BitCast<double>(((BitCast<std::uint64_t>(r) & ~odd) |
                                        (BitCast<std::uint64_t>(1.0) & odd)) ^
                                       ((quadrant & 2u) << 62));
  const double p = BitCast<double>((c & odd) | (s & ~odd));
  return scale * (u * p + 1.0);
}

// out[i] = the float of sin(x[i] + quarter_turns * pi / 2), for the first n
// items of a block: SingleSin(x[i]) for no quarter turn, SingleCos(x[i]) for
// one. The fast evaluation runs on every item side by side; the single
// function takes the items it leaves open.
template <unsigned quarter_turns, typename Store, std::size_t block>
GEOMETRY_ALWAYS_INLINE inline void ShiftedSines(const float (&x)[block],
                                                float (&out)[block],
                                                std::size_t n) {
  float value[block];
  std::uint32_t open[block];
  for (std::size_t i = 0; i < n; ++i) {
    // Lanes chosen by masks: an argument out of the range becomes 0 and its
    // item stays open.
    const std::uint64_t bits = BitCast<std::uint64_t>(Wide(x[i]));
    const double a = BitCast<double>(bits & 0x7FFFFFFFFFFFFFFFu);
    const bool covered = (a >= kSmallestFastAngle) & (a <= kLargestFastAngle);
    const std::uint64_t lane = 0u - static_cast<std::uint64_t>(covered);
    const Reduction reduced =
        ReduceByHalfPi<quarter_turns>(BitCast<double>(bits & lane));
    const double y = LaneSine(reduced.r, reduced.quadrant);
    value[i] = Store::Rounded(y);
    open[i] = static_cast<std::uint32_t>(!(IsCertain(y) & covered));
  }
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = open[i] == 0u
                 ? value[i]
                 : (quarter_turns == 0 ? SingleSin(x[i]) : SingleCos(x[i]));
  }
}

// out[i] = SingleSin(x[i]) for the first n items of a block.
template <typename Store, std::size_t block>
GEOMETRY_ALWAYS_INLINE inline void Sines(const float (&x)[block],
                                         float (&out)[block], std::size_t n) {
  ShiftedSines<0, Store>(x, out, n);
}

// out[i] = SingleCos(x[i]) for the first n items of a block.
template <typename Store, std::size_t block>
GEOMETRY_ALWAYS_INLINE inline void Cosines(const float (&x)[block],
                                           float (&out)[block], std::size_t n) {
  ShiftedSines<1, Store>(x, out, n);
}

// sin x and cos x of a double, each correctly rounded to double (for
// Matrix4::Perspective's half angle).
void SineAndCosine(double x, double& sine, double& cosine);

// Estimates of cot h and cot h / aspect, for the half angle h of a field of
// view of fovy degrees that Matrix4::Perspective computes, each within a
// relative 2^-43; false where that is not known: |h| above 2 (a field of
// view of 229 degrees), within 2^-5 of pi/2 (3.6 degrees of 180), or NaN.
// h is estimated as fovy * pi/360, without the projection's division, within
// a relative 2^-50 of its half angle; cot's condition number
// h / |sin h cos h| is below pi/2 for |h| <= pi/4 and below 2^6 elsewhere in
// the range, so that moves cot h by less than 2^-44. Beyond pi/4,
// r = |h| - pi/2 from two parts of pi/2 (within 2^-51); sin r and cos r are
// each within 2^-45.
GEOMETRY_ALWAYS_INLINE inline bool EstimatedCotangents(float fovy, float aspect,
                                                       double& cot,
                                                       double& quotient) {
  const double h = static_cast<double>(fovy) * 0x1.1df46a2529d39p-7;
  const double a = h < 0.0 ? -h : h;
  // Beyond pi/4 (a field of view of 90 degrees), r = a - pi/2; chosen
  // without a jump, by products with 0 and 1, which are exact.
  const bool reduced = a > 0x1.921fb54442d18p-1;
  const double k = reduced ? 1.0 : 0.0;
  const double r = (a - k * 0x1.921fb54442d18p+0) - k * 0x1.1a62633145c07p-54;
  const bool within = (a <= 2.0) & ((r > 0x1p-5) | (r < -0x1p-5) | !reduced);
  const double u = r * r;
  const double s =
      r * (u * SineCosinePolynomial(u, kSineCosinePolynomials[0]) + 1.0);
  const double c = u * SineCosinePolynomial(u, kSineCosinePolynomials[1]) + 1.0;
  // cot(r + pi/2) is -tan r; cot is odd.
  const double numerator = (reduced ? -s : c) * (h < 0.0 ? -1.0 : 1.0);
  const double denominator = reduced ? c : s;
  cot = numerator / denominator;
  quotient = numerator / (denominator * static_cast<double>(aspect));
  return within;
}

struct SingleSineCosine {
  float sine, cosine;
};

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// SineCosineRoundings' values for one argument with the sine in the first
// lane and the cosine in the second of one vector register: each lane does
// its function's operations in their order (the cosine's lane multiplied by
// 1 where the sine's takes r, exactly), in half the arithmetic instructions.
// SineCosineRoundings' scales of the quadrant (the sine's, and the cosine's
// of the next quadrant) as the lanes take them: (s, c) times the first table,
// plus (c, s) times the second, so that one swap of the lanes feeds both
// (the cosine's lane adds its two products the other way round, which
// changes nothing). Lane 0 takes quadrant q of `first`, lane 1 quadrant
// q + 1 of `second`.
constexpr Doubles2 LaneScales(const double (&first)[4],
                              const double (&second)[4], unsigned q) {
  return Doubles2{first[q], second[(q + 1) & 3u]};
}
inline constexpr Doubles2 kScalesOfSineFirst[4] = {
    LaneScales(kScaleTimesR, kScalePlus, 0),
    LaneScales(kScaleTimesR, kScalePlus, 1),
    LaneScales(kScaleTimesR, kScalePlus, 2),
    LaneScales(kScaleTimesR, kScalePlus, 3)};
inline constexpr Doubles2 kScalesOfCosineFirst[4] = {
    LaneScales(kScalePlus, kScaleTimesR, 0),
    LaneScales(kScalePlus, kScaleTimesR, 1),
    LaneScales(kScalePlus, kScaleTimesR, 2),
    LaneScales(kScalePlus, kScaleTimesR, 3)};
GEOMETRY_ALWAYS_INLINE inline Doubles2 SineCosineInLanes(
    double r, std::uint64_t quadrant) {
  const auto& p = kSineCosinePolynomials;
  // r in both lanes, held there: the compiler would square r once and
  // spread each power over the lanes, a shuffle on the path each.
  const Doubles2 rr = Kept::Held(Doubles2{r, r});
  const Doubles2 u = rr * rr, u2 = u * u, u4 = u2 * u2;
  const auto c = [&](int k) { return Doubles2{p[0][k], p[1][k]}; };
  const Doubles2 polynomial = ((c(0) + u * c(1)) + u2 * (c(2) + u * c(3))) +
                              u4 * ((c(4) + u * c(5)) + u2 * c(6));
  const Doubles2 r1 = __builtin_shufflevector(rr, Doubles2{1.0, 1.0}, 0, 2);
  const Doubles2 sc = r1 * (u * polynomial + 1.0);
  const Doubles2 cs = __builtin_shufflevector(sc, sc, 1, 0);
  const std::uint64_t q = quadrant & 3u;
  return sc * kScalesOfSineFirst[q] + cs * kScalesOfCosineFirst[q];
}

// SingleSin(x) and SingleCos(x) of x = r + quadrant pi/2 as the fast
// evaluation rounds them, and whether both roundings are certain.
GEOMETRY_ALWAYS_INLINE inline bool FastRoundings(double r,
                                                 std::uint64_t quadrant,
                                                 SingleSineCosine& both) {
  const Doubles2 y = SineCosineInLanes(r, quadrant);
  const Floats4 f = RoundedPair(y);
  both = {f[0], f[1]};
  const bool sine = IsCertain(y[0]), cosine = IsCertain(y[1]);
  return sine & cosine;
}
#else
GEOMETRY_ALWAYS_INLINE inline bool FastRoundings(double r,
                                                 std::uint64_t quadrant,
                                                 SingleSineCosine& both) {
  Rounding s, c;
  SineCosineRoundings<Kept>(r, quadrant, s, c);
  both = {s.value, c.value};
  return s.certain & c.certain;
}
#endif

// SingleSin(x) and SingleCos(x) from the fast evaluation alone: false where
// it leaves either open or does not cover x.
GEOMETRY_ALWAYS_INLINE inline bool FastSineAndCosine(float x,
                                                     SingleSineCosine& both) {
#if defined(GEOMETRY_PLATFORM_TRIGONOMETRY_FOR_TESTING)
  // The C library's variant decides every argument.
  static_cast<void>(x);
  static_cast<void>(both);
  return false;
#else
  const double w = Wide(x);
  const double a = w < 0.0 ? -w : w;
  if (!(a >= kSmallestFastAngle && a <= kLargestFastAngle)) return false;
  const Reduction reduced = Reduce<0>(w, a);
  return FastRoundings(reduced.r, reduced.quadrant, both);
#endif
}

// SingleSin(x) and SingleCos(x), out of line: for the arguments that the
// fast evaluation leaves open.
SingleSineCosine SeparateSineAndCosine(float x);

// SingleSin(x) and SingleCos(x) from one reduction (for Quaternion's Rotate
// and FromAxisAngle): the fast evaluation inline, so that its callers'
// operands stay in their registers (across a call they would go to memory
// and back: no vector register outlives a call on x86-64 outside Windows),
// and a call only for the arguments it leaves open.
GEOMETRY_ALWAYS_INLINE inline SingleSineCosine SingleSineAndCosine(float x) {
  SingleSineCosine both;
  if (FastSineAndCosine(x, both)) return both;
  return SeparateSineAndCosine(x);
}

}  // namespace geometry::detail

#endif  // GEOMETRY_TRIGONOMETRY_H
