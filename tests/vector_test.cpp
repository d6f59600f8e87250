/*
 * Pins the arithmetic of the two-, three- and four-component vectors to literal float results, so
 * that a change of rounding, grouping or zero sign shows up even where the value stays close. The
 * table-driven tests put the case name in SCOPED_TRACE, which tells the failing row. EXPECT_SAME
 * carries the checks in which a NaN or the sign of a zero matters, while the == operators are
 * tested through EXPECT_TRUE and EXPECT_FALSE, because IEEE comparison treats both differently.
 * The approximate Length and Normalize come first; the exact versions, Lerp and equality in
 * constant expressions follow in the second namespace.
 */
#include "geometry/vector.h"

#include <cmath>

#include "tests/bits.h"

namespace {

using geometry::Cross;
using geometry::FastInvSqrt;
using geometry::Vector2;
using geometry::Vector3;
using geometry::Vector4;
using geometry_test::kInf;
using geometry_test::kNaN;

// Powers of two that make double evaluation visible: 1 + e rounds back to 1
// in float, while 1 + e + e = 1 + 2^-23 is a float.
const float e = std::ldexp(1.0f, -24);
// The smallest positive float. Its half lies midway between it and zero, and the tie rounds to
// even, that is to zero.
const float tiny = std::ldexp(1.0f, -149);

struct UnaryCase {
  const char* name;
  float x;
  float expected;
};

// The expected values are those of the approximation and not of 1 / sqrt(x): one gives
// 0.998307168, about 0.17 % low. A more accurate replacement would therefore fail here as well.
TEST(FastInvSqrt, KnownValues) {
  const UnaryCase cases[] = {
      {"zero is the magic pattern times 1.5", 0.0f, 1.98177537e19f},
      // Half of 2^-149 rounds to zero, so the step sees h = 0 as for x = 0.
      {"smallest subnormal rounds its half to zero", tiny, 1.98177537e19f},
      {"one", 1.0f, 0.998307168f},
      {"four is half of one", 4.0f, 0.499153584f},
      {"a quarter is twice one", 0.25f, 1.99661434f},
      {"two", 2.0f, 0.706930041f},
      // The arithmetic shift keeps the sign bit: a logical shift gives -inf
      // and +5.82391438e-20 for these two.
      {"minus one", -1.0f, kInf},
      {"minus zero", -0.0f, -5.82391438e-20f},
      {"minus a half", -0.5f, kNaN},
      {"infinity", kInf, -kInf},
      {"NaN", kNaN, kNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(FastInvSqrt(c.x), c.expected);
  }
}

// Four times x has the same significand and an exponent higher by two, which the halved bit
// pattern turns into one exponent step. The first guess and its refinement then scale by exactly
// one half, so the test needs no tolerance.
TEST(FastInvSqrt, ScalesByHalfPerFactorFour) {
  for (float x : {1.0f, 1.5f, 3.7297f, 1e-30f, 7e20f}) {
    SCOPED_TRACE(x);
    EXPECT_SAME(FastInvSqrt(4.0f * x), FastInvSqrt(x) * 0.5f);
  }
}

struct VectorCase {
  const char* name;
  Vector3 v;
  float length;
  Vector3 normalized;
};

// The lengths are reciprocals of FastInvSqrt of the squared length: the zero vector gives 1 /
// 1.98177537e19 = 5.04598042e-20 and not 0. When the squares overflow, FastInvSqrt(inf) = -inf
// makes the length -0.0, and Normalize multiplies by it: 2e19 becomes -inf and the zeros become
// NaN.
TEST(Vector3, LengthAndNormalize) {
  const VectorCase cases[] = {
      {"zero vector keeps its signed zeros",
       {-0.0f, 0.0f, -0.0f},
       5.04598042e-20f,
       {-0.0f, 0.0f, -0.0f}},
      {"unit x is approximate", {1, 0, 0}, 1.00169575f, {0.998307168f, 0, 0}},
      {"3-4-5", {3, 4, 0}, 5.00776815f, {0.599069297f, 0.798759043f, 0}},
      {"squares overflow", {2e19f, 0, 0}, -0.0f, {-kInf, kNaN, kNaN}},
      {"squares subnormal",
       {1e-20f, 0, 0},
       5.09045172e-20f,
       {0.196446225f, 0, 0}},
      {"NaN component", {1, kNaN, 0}, kNaN, {kNaN, kNaN, kNaN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(c.v.Length(), c.length);
    Vector3 v = c.v;
    // Normalize works in place and returns the object itself, so the address is compared, and the
    // case table is protected by the copy.
    EXPECT_EQ(&v.Normalize(), &v);
    EXPECT_SAME(v, c.normalized);
  }
}

// One call does not reach the fixed point. The factor for length 1 is 0.998307168; the slightly
// shorter vector then gets a factor just above 1 and moves to 0.998312414, where the third call
// leaves it. There the approximate length is exactly 1.
TEST(Vector3, NormalizeConvergesAfterTwoCalls) {
  Vector3 v(1, 0, 0);
  v.Normalize();
  EXPECT_SAME(v, Vector3(0.998307168f, 0, 0));
  v.Normalize();
  EXPECT_SAME(v, Vector3(0.998312414f, 0, 0));
  v.Normalize();
  EXPECT_SAME(v, Vector3(0.998312414f, 0, 0));
  EXPECT_SAME(v.Length(), 1.0f);
}

struct PairCase {
  const char* name;
  Vector3 a, b;
  float expected;
};

const float big = std::ldexp(1.0f, 30);
const float small = std::ldexp(1.0f, -30);

TEST(Vector3, DotEvaluatesInDoubleWithFixedGrouping) {
  const PairCase cases[] = {
      // Float evaluation would round 1 + e back to 1 at each step.
      {"one rounding at the end", {1, e, e}, {1, 1, 1}, 1 + 2 * e},
      // x + (y + z) would lose 2^-30 against 2^30 in double.
      {"x and y are summed first", {big, -big, small}, {1, 1, 1}, small},
      {"integers", {1, 2, 3}, {4, 5, 6}, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(c.a.Dot(c.b), c.expected);
  }
}

TEST(Vector3, QuotientSumEvaluatesInDoubleWithFixedGrouping) {
  // 1 / e is exactly 2^24, so the quotients of the first case are 1, e and e without any rounding,
  // and only the final conversion to float rounds.
  const PairCase cases[] = {
      {"one rounding at the end", {1, 1, 1}, {1, 1 / e, 1 / e}, 1 + 2 * e},
      {"x and y are summed first", {big, -big, small}, {1, 1, 1}, small},
      // 0.25 + 0.4 + 0.5 in double, rounded once.
      {"object divided by other", {1, 2, 3}, {4, 5, 6}, 1.15f},
      {"zero divisor, finite sum", {1, 1, 1}, {1, 1, 0}, kInf},
      {"zero over zero", {1, 1, 0}, {1, 1, 0}, kNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(c.a.QuotientSum(c.b), c.expected);
  }
}

TEST(Cross, RightHandedWithExactProducts) {
  struct Case {
    const char* name;
    Vector3 a, b, expected;
  };
  // p and q are the first and the second float above 1, which gives their exact product bits that
  // a float cannot hold.
  const float p = 1 + 2 * e;  // 1 + 2^-23
  const float q = 1 + 4 * e;  // 1 + 2^-22
  const Case cases[] = {
      {"x cross y", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"y cross x", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {"a cross a", {1.5f, -2, 3}, {1.5f, -2, 3}, {0, 0, 0}},
      // p * q - 1 = 3 * 2^-23 + 2^-45 is a float; a float product would drop
      // the 2^-45.
      {"products are not rounded",
       {0, p, 1},
       {0, 1, q},
       {3 * std::ldexp(1.0f, -23) + std::ldexp(1.0f, -45), 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(Cross(c.a, c.b), c.expected);
    // Exchanging the operands negates every component (a zero stays +0).
    EXPECT_TRUE(Cross(c.b, c.a) == -c.expected);
  }
}

TEST(Vector3, ComponentOperators) {
  const Vector3 a(1, -1, 0);
  const Vector3 b(0.5f, 2, -0.0f);
  EXPECT_SAME(a + b, Vector3(1.5f, 1, 0));
  EXPECT_SAME(a - b, Vector3(0.5f, -3, 0));
  // -0.0 - 0.0 stays -0.0, whereas the opposite difference 0.0 - -0.0 above is +0.0.
  EXPECT_SAME(b - a, Vector3(-0.5f, 3, -0.0f));
  EXPECT_SAME(a * 3, Vector3(3, -3, 0));
  EXPECT_SAME(a * -0.0f, Vector3(-0.0f, 0, -0.0f));
  EXPECT_SAME(a / 0, Vector3(kInf, -kInf, kNaN));
  // Three divisions, not a multiplication by 1/3 (which gives 0.333333343).
  EXPECT_SAME(Vector3(1, 2, 3) / 3, Vector3(1.0f / 3, 2.0f / 3, 1));
  // Negation has to flip the sign bit: computing 0 - v would give +0 for these components.
  EXPECT_SAME(-Vector3(0, 0, 0), Vector3(-0.0f, -0.0f, -0.0f));
  EXPECT_SAME(Vector3(1, 2, 3, 0xFFFFFFFFu), Vector3(1, 2, 3));
  EXPECT_SAME(Vector3(), Vector3(0, 0, 0));
}

// The right operand may be the object itself, as in v += v and v -= v. Scaling by zero is a real
// multiplication and no shortcut: -1 * 0 is -0.0 and inf * 0 is NaN.
TEST(Vector3, CompoundAssignmentReadsEachComponentBeforeWritingIt) {
  Vector3 v(1, -2, 3);
  EXPECT_EQ(&(v += v), &v);
  EXPECT_SAME(v, Vector3(2, -4, 6));
  EXPECT_EQ(&(v -= v), &v);
  EXPECT_SAME(v, Vector3(0, 0, 0));
  Vector3 w(1, -2, kInf);
  EXPECT_EQ(&(w *= 0.5f), &w);
  EXPECT_SAME(w, Vector3(0.5f, -1, kInf));
  w *= 0;
  EXPECT_SAME(w, Vector3(0, -0.0f, kNaN));
}

TEST(Vector3, EqualityComparesStoredFloats) {
  const Vector3 with_nan(1, kNaN, 0);
  // An object with a NaN is unequal even to itself, so comparison must not take a shortcut on
  // identical addresses or identical bits.
  EXPECT_FALSE(with_nan == with_nan);
  EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(-0.0f, -0.0f, -0.0f));
  EXPECT_TRUE(-Vector3(0, 0, 0) == Vector3(0, 0, 0));
  // Floats near 3 are 2^-22 apart, about 2.4e-7, so 3 + 1e-6f is another float: equality has no
  // tolerance.
  EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3 + 1e-6f));
}

TEST(Vector4, LengthAndNormalizeUseXyzOnly) {
  struct Case {
    const char* name;
    Vector4 v;
    float length;
    Vector4 normalized;
  };
  const Case cases[] = {
      {"ones: the length of (1, 1, 1)",
       {1, 1, 1, 1},
       1.73356247f,
       {FastInvSqrt(3), FastInvSqrt(3), FastInvSqrt(3), 1}},
      {"w alone is the zero vector",
       {0, 0, 0, 5},
       5.04598042e-20f,
       {0, 0, 0, 5}},
      {"3-4-5 with a large w",
       {3, 4, 0, 100},
       5.00776815f,
       {0.599069297f, 0.798759043f, 0, 100}},
      {"NaN w is not read",
       {3, 4, 0, kNaN},
       5.00776815f,
       {0.599069297f, 0.798759043f, 0, kNaN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(c.v.Length(), c.length);
    Vector4 v = c.v;
    EXPECT_EQ(&v.Normalize(), &v);
    EXPECT_SAME(v, c.normalized);
  }
}

// Compares the two types on 11 * 11 * 4 = 484 vectors, so a change to the length or normalisation
// of one type has to be made to the other. w is -2 before and after.
TEST(Vector4, AgreesWithVector3OnXyz) {
  // A spread of magnitudes, including subnormal and overflowing squares.
  const float values[] = {0.0f, -0.0f,    1e-40f, 1e-20f, 0.3f, -1.0f,
                          7.5f, -1234.5f, 2e19f,  kInf,   kNaN};
  for (float x : values) {
    for (float y : values) {
      for (float z : {0.0f, 0.3f, -7.5f, 1e-20f}) {
        Vector3 v3(x, y, z);
        Vector4 v4(x, y, z, -2);
        EXPECT_SAME(v4.Length(), v3.Length());
        v3.Normalize();
        v4.Normalize();
        EXPECT_SAME(v4, Vector4(v3.x, v3.y, v3.z, -2));
      }
    }
  }
}

TEST(Vector4, Construction) {
  EXPECT_SAME(Vector4(), Vector4(0, 0, 0, 0));
  const Vector4 v(1, 2, 3, 4);
  EXPECT_SAME(v.w, 4.0f);
  EXPECT_SAME(v.x, 1.0f);
}

TEST(Vector2, Operators) {
  const Vector2 a(1, 2), b(3, 5);
  EXPECT_SAME(a - b, Vector2(-2, -3));
  EXPECT_SAME(a + b, Vector2(4, 7));
  Vector2 v(1, -1);
  EXPECT_EQ(&(v *= 0), &v);
  EXPECT_SAME(v, Vector2(0, -0.0f));
  Vector2 w(kInf, 3);
  w *= 0;
  EXPECT_SAME(w, Vector2(kNaN, 0));
  EXPECT_SAME(Vector2(), Vector2(0, 0));
  Vector2 copy;
  copy = a;
  EXPECT_SAME(copy, a);
}

}  // namespace

namespace vector_tools_test {

using geometry::Distance;
using geometry::Lerp;
using geometry::Vector2;
using geometry::Vector3;
using geometry::Vector4;
using geometry_test::kNaN;

// Its square is 2^-24, half the distance from 1 to the next float, so it vanishes when a product
// near 1 is rounded to float.
const float e12 = std::ldexp(1.0f, -12);

TEST(Vector2And4, Operators) {
  // 5 / 3 is not 5 * (1 / 3): 1.66666663 against 1.66666672.
  EXPECT_SAME(Vector2(5, -1) / 3, Vector2(1.66666663f, -0.333333343f));
  EXPECT_SAME(Vector4(5, 1, -2, 0) / 3,
              Vector4(1.66666663f, 0.333333343f, -0.666666687f, 0));
  EXPECT_SAME(-Vector2(0, 1), Vector2(-0.0f, -1));
  EXPECT_SAME(-Vector4(0, 1, -0.0f, 2), Vector4(-0.0f, -1, 0, -2));
  EXPECT_SAME(Vector2(1, 2) * 0.5f, Vector2(0.5f, 1));
  EXPECT_SAME(Vector4(1, 2, 3, 4) + Vector4(0.5f, -2, 1, -4),
              Vector4(1.5f, 0, 4, 0));
  EXPECT_SAME(Vector4(1, 2, 3, 4) - Vector4(1, 2, 3, 4), Vector4(0, 0, 0, 0));
  Vector4 v(1, 2, 3, 4);
  // Step by step: (2, 3, 4, 5), then (2, 3, 4, 1), then (4, 6, 8, 2).
  v += Vector4(1, 1, 1, 1);
  v -= Vector4(0, 0, 0, 4);
  v *= 2;
  EXPECT_SAME(v, Vector4(4, 6, 8, 2));
  EXPECT_SAME(Vector4(Vector3(1, 2, 3), 1), Vector4(1, 2, 3, 1));
}

TEST(Vector2And4, DotIsEvaluatedInDoubleInItsOrder) {
  // (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24: a float, but the product alone rounds
  // to 1 + 2^-11 in float.
  EXPECT_SAME(Vector2(1 + e12, 1).Dot(Vector2(1 + e12, -1)),
              std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
  // Left to right, 2^60 absorbs the first 1 and cancels: 1. In pairs, or in
  // another order, the sum is 0 or 2.
  const float big = std::ldexp(1.0f, 60);
  EXPECT_SAME(Vector4(1, 1, 1, 1).Dot(Vector4(big, 1, -big, 1)), 1.0f);
}

TEST(Vector3, ExactLengthUnitAndDistance) {
  EXPECT_SAME(Vector3(3, 4, 0).ExactLength(), 5.0f);
  EXPECT_SAME(Vector3(1, 1, 1).ExactLength(), 1.73205078f);
  EXPECT_SAME(Vector3(3, 4, 0).ExactUnit(), Vector3(0.6f, 0.8f, 0));
  EXPECT_SAME(Vector3(0, -2, 0).ExactUnit(), Vector3(0, -1, 0));
  // The zero vector has no direction: each component is 0 / 0, which is NaN, and no fallback value
  // takes its place.
  EXPECT_SAME(Vector3().ExactUnit(), Vector3(kNaN, kNaN, kNaN));
  // The approximate Normalize is off by up to 0.18 %; ExactUnit is not.
  EXPECT_SAME(Vector3(1, 0, 0).ExactUnit(), Vector3(1, 0, 0));
  EXPECT_SAME(Distance(Vector3(1, 2, 3), Vector3(4, 6, 3)), 5.0f);
  // The squared length is a float: beyond its range the length is inf.
  const float big = std::ldexp(1.0f, 60);
  // The squared length is 25 * 2^120, still below the float limit near 2^128, so the root is
  // exact. With 3e30 and 4e30 it is 2.5e61 and overflows.
  EXPECT_SAME(Vector3(3 * big, 4 * big, 0).ExactLength(), 5 * big);
  EXPECT_SAME(Vector3(3e30f, 4e30f, 0).ExactLength(), geometry_test::kInf);
}

TEST(Lerp, EndsAndMiddle) {
  const Vector3 a(1, -2, 4), b(3, 2, -4);
  // The ends are compared with EXPECT_EQ.
  EXPECT_EQ(Lerp(a, b, 0), a);
  EXPECT_EQ(Lerp(a, b, 1), b);
  EXPECT_SAME(Lerp(a, b, 0.5f), Vector3(2, 0, 0));
  EXPECT_SAME(Lerp(Vector2(0, 4), Vector2(4, 0), 0.25f), Vector2(1, 3));
  // t is not clamped to [0, 1]: t = 2 goes as far again beyond the second end, so 4 becomes 8.
  EXPECT_SAME(Lerp(Vector4(0, 0, 0, 0), Vector4(4, 8, -4, 2), 2),
              Vector4(8, 16, -8, 4));
}

// The != results are the exact opposite of ==, so a vector with a NaN component is both not equal
// and unequal to its own copy.
TEST(Equality, IsIeeeComparisonOfEveryComponent) {
  EXPECT_TRUE(Vector2(0, 1) == Vector2(-0.0f, 1));
  EXPECT_TRUE(Vector2(0, 1) != Vector2(0, 2));
  EXPECT_FALSE(Vector2(kNaN, 1) == Vector2(kNaN, 1));
  EXPECT_TRUE(Vector4(1, 2, 3, -0.0f) == Vector4(1, 2, 3, 0));
  EXPECT_TRUE(Vector4(1, 2, 3, 4) != Vector4(1, 2, 3, 5));
  EXPECT_TRUE(Vector4(kNaN, 0, 0, 0) != Vector4(kNaN, 0, 0, 0));
  EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(-0.0f, -0.0f, -0.0f));
  EXPECT_TRUE(Vector3(0, 0, 1) != Vector3(0, 0, 2));
}

// The comparisons are constant expressions too, with the same IEEE meaning,
// so tables of constants can be checked where they are built.
TEST(Equality, HoldsInConstantExpressions) {
  // These are checked while compiling, so a failure stops the build instead of failing a test at
  // run time.
  static_assert(Vector3(0, 0, 0) == Vector3(-0.0f, -0.0f, -0.0f));
  static_assert(Vector2(kNaN, 1) != Vector2(kNaN, 1));
  static_assert(Vector4(1, 2, 3, kNaN) != Vector4(1, 2, 3, kNaN));
  static_assert(Vector4(1, 2, 3, -0.0f) == Vector4(1, 2, 3, 0));
}

}  // namespace vector_tools_test
