#include "geometry/quaternion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/matrix.h"
#include "tests/bits.h"
#include "tools/grouping_witnesses.h"
#include "tools/splitmix64.h"

namespace {

using geometry::Matrix3;
using geometry::Quaternion;
using geometry::Slerp;
using geometry::Vector3;
using geometry_test::kInf;
using geometry_test::kNaN;

const float e = std::ldexp(1.0f, -24);
// sqrt(1/2) rounded to float.
const float r = 0.707106769f;

TEST(Quaternion, DefaultIsAHalfTurnAboutY) {
  Quaternion q;
  EXPECT_SAME(q, Quaternion(0, 0, 1, 0));
  EXPECT_SAME(q.Magnitude(), 1.0f);
  EXPECT_SAME(q.Normalize(), Quaternion(0, 0, 1, 0));
  EXPECT_SAME(q.ToMatrix(), (Matrix3{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}));
  EXPECT_SAME(Quaternion(2, Vector3(3, 4, 5)), Quaternion(2, 3, 4, 5));
}

TEST(Quaternion, Product) {
  struct Case {
    const char* name;
    Quaternion a, b, expected;
  };
  const float p15 = std::ldexp(1.0f, 15), m15 = std::ldexp(1.0f, -15);
  const Case cases[] = {
      {"integers", {1, 2, 3, 4}, {5, 6, 7, 8}, {-60, 12, 30, 24}},
      {"integers, other order", {5, 6, 7, 8}, {1, 2, 3, 4}, {-60, 20, 14, 32}},
      // Float evaluation would round 1 + e back to 1 twice in x.
      {"one rounding per component",
       {1, e, e, 0},
       {1, 1, 0, 1},
       {1 - e, 1 + 2 * e, 0, 1 - e}},
      // The dot product sums x and y first: 2^30 - 2^30 + 2^-30; summing y and
      // z first would lose the 2^-30 in double.
      {"grouping of the scalar part",
       {0, p15, p15, m15},
       {0, p15, -p15, m15},
       {-std::ldexp(1.0f, -30), 2, 0, -std::ldexp(1.0f, 31)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(c.a * c.b, c.expected);
    Quaternion q = c.a;
    EXPECT_EQ(&(q *= c.b), &q);
    EXPECT_SAME(q, c.expected);
  }
  // Every component is computed from the value before the update.
  Quaternion q(1, 2, 3, 4);
  q *= q;
  EXPECT_SAME(q, Quaternion(-28, 4, 6, 8));
}

TEST(Quaternion, VectorIsTheLeftFactor) {
  EXPECT_SAME(Quaternion(0, 0, 0, 1) * Vector3(1, 0, 0),
              Quaternion(0, 0, -1, 0));
  EXPECT_SAME(Quaternion(0, 1, 0, 0) * Quaternion(0, 0, 0, 1),
              Quaternion(0, 0, -1, 0));
}

TEST(Quaternion, ComponentOperators) {
  const Quaternion a(1, -2, 0, 4);
  const Quaternion b(0.5f, 2, -0.0f, 8);
  EXPECT_SAME(a + b, Quaternion(1.5f, 0, 0, 12));
  EXPECT_SAME(a - b, Quaternion(0.5f, -4, 0, -4));
  EXPECT_SAME(a * -0.5f, Quaternion(-0.5f, 1, -0.0f, -2));
  EXPECT_SAME(a / 0, Quaternion(kInf, -kInf, kNaN, kInf));
  // Four divisions, not a multiplication by 1/3.
  EXPECT_SAME(Quaternion(1, 2, 3, 4) / 3,
              Quaternion(1.0f / 3, 2.0f / 3, 1, 4.0f / 3));
  Quaternion q = a;
  EXPECT_EQ(&(q += q), &q);
  EXPECT_SAME(q, Quaternion(2, -4, 0, 8));
  EXPECT_EQ(&(q -= b), &q);
  EXPECT_SAME(q, Quaternion(1.5f, -6, 0, 0));
}

TEST(Quaternion, ConjugateNegatesTheVectorPartInPlace) {
  Quaternion q(1, 2, 3, 4);
  EXPECT_EQ(&q.Conjugate(), &q);
  EXPECT_SAME(q, Quaternion(1, -2, -3, -4));
  q.Conjugate();
  EXPECT_SAME(q, Quaternion(1, 2, 3, 4));
  Quaternion zero(0, 0, 0, 0);
  EXPECT_SAME(zero.Conjugate(), Quaternion(0, -0.0f, -0.0f, -0.0f));
}

TEST(Quaternion, MagnitudeAndNormalize) {
  struct Case {
    const char* name;
    Quaternion q;
    float magnitude;
    Quaternion normalized;
  };
  const Case cases[] = {
      {"exact root", {1, 2, 2, 4}, 5, {0.2f, 0.4f, 0.4f, 0.8f}},
      // The sum of squares is a float before the root, so it overflows.
      {"sum overflows", {1e20f, 0, 0, 0}, kInf, {0, 0, 0, 0}},
      {"sum underflows to zero",
       {1e-30f, 0, 0, 0},
       0,
       {kInf, kNaN, kNaN, kNaN}},
      {"zero", {0, 0, 0, 0}, 0, {kNaN, kNaN, kNaN, kNaN}},
      {"negative components", {-3, 0, 4, 0}, 5, {-0.6f, 0, 0.8f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(c.q.Magnitude(), c.magnitude);
    Quaternion q = c.q;
    EXPECT_EQ(&q.Normalize(), &q);
    EXPECT_SAME(q, c.normalized);
  }
}

TEST(Quaternion, ToMatrix) {
  struct Case {
    const char* name;
    Quaternion q;
    Matrix3 expected;
  };
  const Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const Case cases[] = {
      {"zero quaternion", {0, 0, 0, 0}, identity},
      {"identity", {1, 0, 0, 0}, identity},
      {"w only enters off the diagonal", {2, 0, 0, 0}, identity},
      {"half turn about z", {0, 0, 0, 1}, {{-1, 0, 0, 0, -1, 0, 0, 0, 1}}},
      {"half turn about x", {0, 1, 0, 0}, {{1, 0, 0, 0, -1, 0, 0, 0, -1}}},
      // x y - w z is -0 - 0 in the first, y z - w x in the second: a zero's
      // sign off the diagonal, in elements 1 and 5, whose neighbours 0 and 4
      // are on it.
      {"-0 in element 1",
       {1, -0.0f, 1, 0},
       {{-1, -0.0f, 2, 0, 1, 0, -2, 0, -1}}},
      {"-0 in element 5",
       {1, 0, -0.0f, 1},
       {{-1, -2, 0, 2, -1, -0.0f, 0, 0, 1}}},
      // 1 - 2r^2 is exact in double; squaring r in float first would give
      // 5.96e-8 on the diagonal.
      {"quarter turn about z",
       {r, 0, 0, r},
       {{3.42285418e-08f, -(1 - e), 0, 1 - e, 3.42285418e-08f, 0, 0, 0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(c.q.ToMatrix(), c.expected);
  }
}

TEST(Quaternion, RotateReplacesTheObjectWithTheRotation) {
  struct Case {
    const char* name;
    Quaternion before;
    float angle, ax, ay, az;
    Vector3 v;
    Quaternion after;
    Vector3 expected;
  };
  const Case cases[] = {
      {"zero angle keeps the axis signs",
       {5, 6, 7, 8},
       0,
       -1,
       0,
       2,
       {1, 2, 3},
       {1, -0.0f, 0, 0},
       {1, 2, 3}},
      {"quarter turn about z",
       {5, 6, 7, 8},
       1.57079637f,
       0,
       0,
       1,
       {1, 0, 0},
       {r, 0, 0, r},
       {0, 1 - e, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quaternion q = c.before;
    EXPECT_SAME(q.Rotate(c.angle, c.ax, c.ay, c.az, c.v), c.expected);
    EXPECT_SAME(q, c.after);
  }
  // A long axis is used as given: the vector is scaled by c^2 + s^2 |a|^2.
  Quaternion q;
  const Vector3 v = q.Rotate(1.57079637f, 0, 0, 2, Vector3(1, 0, 0));
  EXPECT_NEAR(v.x, -1.5f, 1e-6f);
  EXPECT_NEAR(v.y, 2.0f, 1e-6f);
  EXPECT_SAME(v.z, 0.0f);
}

struct SlerpCase {
  const char* name;
  Quaternion from, to;
  float t;
  Quaternion expected;
};

const Quaternion kForward(0, 0, 0, 1);
const Quaternion kUp(0, 0, 1, 0);

// A unit-length float quaternion whose dot product with itself rounds above 1.
const Quaternion kLongUnit(0.5f, 0.5f, 0.5f, 0.50000006f);
// About 1e-4 rad from the identity: the dot product rounds to exactly 1.
const Quaternion kNearIdentity(1, 9.99999975e-05f, 0, 0);

TEST(Slerp, Values) {
  const SlerpCase cases[] = {
      {"t = 0 is from", kForward, kUp, 0, kForward},
      {"negative t is from", kForward, kUp, -0.5f, kForward},
      {"t = 1 is to", kForward, kUp, 1, kUp},
      {"t just above 1 is to", kForward, kUp, 1 + 2 * e, kUp},
      {"t = 2 is to", kForward, kUp, 2, kUp},
      {"NaN t", kForward, kUp, kNaN, {kNaN, kNaN, kNaN, kNaN}},
      {"quarter arc halfway", kForward, kUp, 0.5f, {0, 0, r, r}},
      // sin(pi) in float is -8.74e-8, not 0, and the two terms cancel.
      {"opposite quaternions",
       kForward,
       {0, 0, 0, -1},
       0.5f,
       {-0.0f, -0.0f, -0.0f, -0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quaternion result(7, 7, 7, 7);
    Slerp(c.from, c.to, c.t, result);
    EXPECT_SAME(result, c.expected);
  }
}

// Where the dot product is 1 or more, acos gives 0 or NaN and the sine of the
// angle is 0: the result is the linear blend from * (1 - t) + to * t.
TEST(Slerp, EqualAndNearlyEqualQuaternionsBlendLinearly) {
  const SlerpCase cases[] = {
      {"equal unit quaternions", kForward, kForward, 0.5f, kForward},
      {"equal, t = 0.3", kForward, kForward, 0.3f, {0, 0, 0, 1}},
      {"1e-4 rad apart",
       {1, 0, 0, 0},
       kNearIdentity,
       0.5f,
       {1, 4.99999987e-05f, 0, 0}},
      {"dot product rounds above 1", kLongUnit, kLongUnit, 0.5f, kLongUnit},
      {"long quaternions", {0, 0, 0, 2}, {0, 0, 0, 1}, 0.5f, {0, 0, 0, 1.5f}},
      {"NaN t still gives NaN",
       kForward,
       kForward,
       kNaN,
       {kNaN, kNaN, kNaN, kNaN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quaternion result;
    Slerp(c.from, c.to, c.t, result);
    EXPECT_SAME(result, c.expected);
  }
}

TEST(Slerp, TakesTheLongArcForANegativeDotProduct) {
  // Halfway along the 135-degree arc, not the 45-degree one through (r, -r).
  Quaternion result;
  Slerp(Quaternion(1, 0, 0, 0), Quaternion(-r, r, 0, 0), 0.5f, result);
  EXPECT_NEAR(result.w, 0.3826834f, 1e-6f);
  EXPECT_NEAR(result.x, 0.9238795f, 1e-6f);
}

TEST(Slerp, ResultMayAliasAnInput) {
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    SCOPED_TRACE(t);
    Quaternion separate;
    Slerp(kForward, kUp, t, separate);
    Quaternion from = kForward, to = kUp;
    Slerp(from, to, t, from);
    EXPECT_SAME(from, separate);
    from = kForward;
    Slerp(from, to, t, to);
    EXPECT_SAME(to, separate);
  }
}

}  // namespace

namespace quaternion_tools_test {

using geometry::Nlerp;
using geometry::Quaternion;
using geometry::ShortestSlerp;
using geometry::Slerp;
using geometry::Vector3;
using geometry_test::kNaN;

const float r = 0.707106769f;  // sqrt(1/2), and cos and sin of pi/4 as floats

// Quaternions, vectors and angles of every kind, one per row.
struct Input {
  Quaternion q;
  Vector3 v;
  float angle;
};
std::vector<Input> Inputs() {
  SplitMix64 g(7);
  const auto next = [&g] {
    return static_cast<float>(static_cast<std::int64_t>(g.Next() >> 40) -
                              (1 << 23)) *
           0x1p-21f;
  };
  std::vector<Input> inputs;
  for (int i = 0; i < 500; ++i) {
    Quaternion q(next(), next(), next(), next());
    if (i % 2 == 0) q.Normalize();
    inputs.push_back({q, {next(), next(), next()}, next()});
  }
  return inputs;
}

TEST(QuaternionTools, FromAxisAngleAndTurnAreWhatRotateDoes) {
  for (const Input& in : Inputs()) {
    Quaternion built;
    const Vector3 turned = built.Rotate(in.angle, in.v.x, in.v.y, in.v.z,
                                        {in.q.x, in.q.y, in.q.z});
    const Quaternion q = Quaternion::FromAxisAngle(in.angle, in.v);
    EXPECT_SAME(q, built);
    EXPECT_SAME(q.Turn({in.q.x, in.q.y, in.q.z}), turned);
  }
  EXPECT_SAME(Quaternion::FromAxisAngle(1.57079637f, {0, 0, 1}),
              Quaternion(r, 0, 0, r));
  EXPECT_SAME(Quaternion::FromAxisAngle(2, {}),
              Quaternion(0.540302277f, 0, 0, 0));
  EXPECT_SAME(Quaternion::Identity(), Quaternion(1, 0, 0, 0));
  EXPECT_SAME(Quaternion::Identity().Turn({1, -2, 3}), Vector3(1, -2, 3));
}

TEST(QuaternionTools, TurnByAQuarterTurn) {
  const Quaternion quarter(r, 0, 0, r);  // about z
  const Vector3 x = quarter.Turn({1, 0, 0});
  EXPECT_NEAR(x.x, 0, 1e-7);
  EXPECT_NEAR(x.y, 1, 1e-6);
  EXPECT_SAME(x.z, 0.0f);
}

#if GEOMETRY_TURN_IN_PAIRS
// Turn's products taken two components at a time must be the Hamilton
// product's components, bit for bit. On the product's grouping witnesses
// (inputs where any other order of its sums gives another float) the second
// product shows its sums' order; the first's is shown by Rotate's witnesses
// in the corpus. The grids of signed zeros, ones and infinities show that no
// zero's sign or infinity is lost where a lane is negated or two are blended.
using geometry::detail::FirstTurnProduct;
using geometry::detail::RoundedHalves;
using geometry::detail::SecondTurnProduct;
using geometry::detail::WidenedPairs;

Quaternion FromHalves(const RoundedHalves& r) {
  return {r.zw[1], r.xy[0], r.xy[1], r.zw[0]};
}
RoundedHalves HalvesOf(const Quaternion& r) {
  using geometry::detail::Floats4;
  return {Floats4{r.x, r.y, 0.0f, 0.0f}, Floats4{r.z, r.w, 0.0f, 0.0f}};
}
std::string Described(const Quaternion& q) {
  return "(" + geometry_test::Describe(q.w) + ", " +
         geometry_test::Describe(q.x) + ", " + geometry_test::Describe(q.y) +
         ", " + geometry_test::Describe(q.z) + ")";
}
Vector3 TurnedPart(const Quaternion& r, const Quaternion& q) {
  const Quaternion t = r * q.Conjugated();
  return {t.x, t.y, t.z};
}

TEST(QuaternionTools, TurnsPairedProductsOnTheProductsWitnesses) {
  namespace w = grouping_witnesses;
  for (const auto& row : w::kQuaternionProduct) {
    float f[8];
    for (int i = 0; i < 8; ++i) f[i] = std::bit_cast<float>(row[i]);
    const Quaternion a(f[0], f[1], f[2], f[3]);
    const Quaternion q = Quaternion(f[4], f[5], f[6], f[7]).Conjugated();
    EXPECT_SAME(SecondTurnProduct(HalvesOf(a), WidenedPairs(q)),
                TurnedPart(a, q));
  }
}

TEST(QuaternionTools, TurnsPairedProductsKeepSignedZerosAndInfinities) {
  using geometry_test::kInf;
  using geometry_test::Of;
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -3.0f, kInf, -kInf};
  int differ = 0;
  const auto compare = [&differ](const auto& got, const auto& expected,
                                 const char* product, const Quaternion& q,
                                 const Quaternion& other) {
    const testing::AssertionResult same = geometry_test::SameComponents(
        "paired", "product", Of(got), Of(expected));
    if (!same && differ++ == 0) {
      ADD_FAILURE() << product << " of " << Described(q) << " and "
                    << Described(other) << ": " << same.message();
    }
  };
  for (float qw : values)
    for (float qx : values)
      for (float qy : values)
        for (float qz : values) {
          const Quaternion q(qw, qx, qy, qz);
          for (float x : values)
            for (float y : values)
              for (float z : values) {
                const Vector3 v(x, y, z);
                compare(FromHalves(FirstTurnProduct(WidenedPairs(q), v)),
                        q * Quaternion(0.0f, v), "first", q,
                        Quaternion(0.0f, v));
                const Quaternion r(x, y, z, qw);  // any r, as a float result
                compare(SecondTurnProduct(HalvesOf(r), WidenedPairs(q)),
                        TurnedPart(r, q), "second", q, r);
              }
        }
  EXPECT_EQ(differ, 0);
}
#endif

TEST(QuaternionTools, DotConjugateNegationInverse) {
  // Left to right, 2^60 absorbs the first 1 and cancels: 1.
  const float big = std::ldexp(1.0f, 60);
  EXPECT_SAME(Quaternion(1, 1, 1, 1).Dot({big, 1, -big, 1}), 1.0f);
  EXPECT_SAME(Quaternion(1, 2, 0, -3).Conjugated(),
              Quaternion(1, -2, -0.0f, 3));
  EXPECT_SAME(-Quaternion(1, 2, 0, -3), Quaternion(-1, -2, -0.0f, 3));
  EXPECT_SAME(Quaternion(2, 0, 0, 0).Inverse(),
              Quaternion(0.5f, -0.0f, -0.0f, -0.0f));
  EXPECT_SAME(Quaternion(1, 1, 1, 1).Inverse(),
              Quaternion(0.25f, -0.25f, -0.25f, -0.25f));
  EXPECT_SAME(Quaternion(0, 0, 0, 0).Inverse(),
              Quaternion(kNaN, kNaN, kNaN, kNaN));
  for (const Input& in : Inputs()) {
    // The conjugate over the float dot product, each quotient rounded once.
    const double d = in.q.Dot(in.q);
    const auto over = [d](float c) { return static_cast<float>(c / d); };
    EXPECT_SAME(in.q.Inverse(), Quaternion(over(in.q.w), over(-in.q.x),
                                           over(-in.q.y), over(-in.q.z)));
    if (!(in.q.Magnitude() > 0.01f)) continue;
    const Quaternion one = in.q * in.q.Inverse();
    EXPECT_NEAR(one.w, 1, 1e-5);
    EXPECT_NEAR(one.x, 0, 1e-5);
    EXPECT_NEAR(one.y, 0, 1e-5);
    EXPECT_NEAR(one.z, 0, 1e-5);
  }
  EXPECT_TRUE(Quaternion(0, 1, 2, 3) == Quaternion(-0.0f, 1, 2, 3));
  EXPECT_TRUE(Quaternion(kNaN, 1, 2, 3) != Quaternion(kNaN, 1, 2, 3));
}

TEST(QuaternionTools, SlerpForms) {
  const Quaternion from = Quaternion::Identity();
  const Quaternion to(0, 0, 0, 1);  // a half turn about z
  for (const Input& in : Inputs()) {
    Quaternion four;
    Slerp(from, in.q, in.angle, four);
    EXPECT_SAME(Slerp(from, in.q, in.angle), four);
  }
  // Opposite quaternions: the plain slerp gives the zero quaternion, the
  // shortest arc stays at the same rotation.
  EXPECT_EQ(Slerp(from, -from, 0.5f), Quaternion(0, 0, 0, 0));
  EXPECT_SAME(ShortestSlerp(from, -from, 0.5f), from);
  // Towards -to where the dot product is negative, to elsewhere.
  const Quaternion back(-r, 0, 0, -r);
  EXPECT_SAME(ShortestSlerp(from, back, 0.25f), Slerp(from, -back, 0.25f));
  EXPECT_SAME(ShortestSlerp(from, to, 0.25f), Slerp(from, to, 0.25f));
  // Nlerp: the normalised blend.
  EXPECT_SAME(Nlerp(from, to, 0.5f), Quaternion(r, 0, 0, r));
  EXPECT_SAME(Nlerp(from, to, 0), from);
  EXPECT_SAME(Nlerp(from, -from, 0.5f), Quaternion(kNaN, kNaN, kNaN, kNaN));
}

}  // namespace quaternion_tools_test
