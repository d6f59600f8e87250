/*
 * Checks the 4x4 and 3x3 matrix operations against fixed expected values, closed formulas and
 * pseudo-random inputs. Two conventions run through the expectations: a matrix is stored as
 * consecutive groups of elements with the translation in m[12] to m[14], and in a product the left
 * factor acts first. Small helpers turn the in-place projection setters into values, and a
 * fixed-seed generator supplies repeatable matrices and scalars. EXPECT_SAME serves where the sign
 * of a zero or a NaN is part of the result, EXPECT_EQ where numeric equality is enough, and
 * EXPECT_NEAR where two routes round differently.
 */
#include <cmath>
#include <cstdint>

#include "geometry/matrix.h"
#include "tests/bits.h"
#include "tools/splitmix64.h"

namespace {

using geometry::Matrix4;
using geometry::Vector4;
using geometry_test::kInf;
using geometry_test::kNaN;

const Matrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

Matrix4 Perspective(float fovy, float aspect, float near_plane, float far_plane,
                    bool fixed) {
  Matrix4 m;
  m.Perspective(fovy, aspect, near_plane, far_plane, fixed);
  return m;
}

Matrix4 Orthographic(float l, float r, float b, float t, float n, float f) {
  Matrix4 m;
  m.Orthographic(l, r, b, t, n, f);
  return m;
}

// Deterministic values of varied sign and magnitude (splitmix64).
class Values {
 public:
  // The top 53 bits become a fraction in [0, 1), shifted to [-0.5, 0.5) and scaled by a power of
  // two from 2^-8 to 2^8. Results therefore stay within [-128, 128], a bound the exact integer
  // products below rely on.
  float Next() {
    const std::uint64_t z = generator_.Next();
    const double unit = static_cast<double>(z >> 11) * 0x1p-53;
    return static_cast<float>((unit - 0.5) *
                              std::ldexp(1.0, static_cast<int>(z % 17) - 8));
  }
  Matrix4 NextMatrix() {
    Matrix4 m;
    for (float& x : m.m) x = Next();
    return m;
  }

 private:
  // The seed is constant, so each Values object replays the same sequence and no test depends on
  // what another has drawn.
  SplitMix64 generator_{42};
};

TEST(Matrix4, Perspective) {
  struct Case {
    const char* name;
    float fovy, aspect, near_plane, far_plane;
    bool fixed;
    float m0, m5, m10, m14;
  };
  // First row traced: half of 90 degrees has cotangent 1, so m[5] = 1 and m[0] = 1 / 2. With near
  // 2 and far 6, m[10] = -(6 + 2) / (6 - 2) = -2 and m[14] = -2 * 6 * 2 / 4 = -6. Equal planes
  // divide by zero, giving -infinity for positive planes and NaN for 0 / 0, while the fixed rows
  // expect -1 and -2 whether far is 6 or 2.
  const Case cases[] = {
      {"90 degrees, aspect 2", 90, 2, 2, 6, false, 0.5f, 1, -2, -6},
      {"fixed depth terms", 90, 2, 2, 6, true, 0.5f, 1, -1, -2},
      {"far plane at 100", 90, 1, 1, 100, false, 1, 1, -1.02020204f,
       -2.02020192f},
      {"60 degrees", 60, 1, 1, 3, false, 1.73205078f, 1.73205078f, -2, -3},
      // far - near = 2^25 - 1 rounds to 2^25 before dividing; unrounded, m[10]
      // would be -1.00000012.
      {"depth range is a float", 90, 1, 1, 0x1p25f, false, 1, 1, -1, -2},
      {"fovy 0", 0, -2, 1, 3, false, -kInf, kInf, -2, -3},
      {"aspect 0", 90, 0, 1, 3, false, kInf, 1, -2, -3},
      {"near == far > 0", 90, 1, 2, 2, false, 1, 1, -kInf, -kInf},
      {"near == far == 0", 90, 1, 0, 0, false, 1, 1, kNaN, kNaN},
      {"near == far, fixed", 90, 1, 2, 2, true, 1, 1, -1, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix4 m =
        Perspective(c.fovy, c.aspect, c.near_plane, c.far_plane, c.fixed);
    // The parentheses around the matrix are needed: the preprocessor does not treat braces as
    // grouping, so the commas would otherwise split it into many macro arguments.
    EXPECT_SAME(m, (Matrix4{{c.m0, 0, 0, 0, 0, c.m5, 0, 0, 0, 0, c.m10, -1, 0,
                             0, c.m14, 0}}));
  }
}

// m[0] and m[5] are the floats of cot / aspect and cot, cot = cos h / sin h
// from the correctly rounded sine and cosine of the double half angle h;
// expected values from exact arithmetic. The fields of view take both of the
// projection's ways to them: its estimate of the cotangent, and where that
// leaves the float in doubt or does not apply (the first, whose cotangent
// 0x1.ba9690ffffdc9p+0 lies just below a tie; near and beyond 180 degrees,
// beyond 229 degrees, and tiny) the correctly rounded sine and cosine.
TEST(Matrix4, PerspectiveScalesAreTheRoundedCotangent) {
  struct Case {
    float fovy, m0, m5;
  };
  const Case cases[] = {
      {0x1.e0bb78p+5f, 0x1.270f0cp+0f, 0x1.ba9690p+0f},
      {60, 0x1.279a74p+0f, 0x1.bb67aep+0f},
      {-60, -0x1.279a74p+0f, -0x1.bb67aep+0f},
      {100, 0x1.1e69a6p-1f, 0x1.ad9e78p-1f},
      {178.5f, 0x1.1df898p-7f, 0x1.acf4e4p-7f},
      {179.9f, 0x1.31097ep-11f, 0x1.c98e3ep-11f},
      {181, -0x1.7d485ep-8f, -0x1.1df646p-7f},
      {200, -0x1.e17d7ep-4f, -0x1.691e1ep-3f},
      {230, -0x1.3e552cp-2f, -0x1.dd7fc2p-2f},
      {360, -0x1.3570f0p+52f, -0x1.d02968p+52f},
      {1e-30f, 0x1.e21dc4p+105f, 0x1.699652p+106f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fovy);
    // Dividing by 1.5 is not a mere change of exponent, so m[0] has a rounding of its own and is
    // compared separately from m[5].
    const Matrix4 m = Perspective(c.fovy, 1.5f, 1, 3, false);
    EXPECT_SAME(m.m[0], c.m0);
    EXPECT_SAME(m.m[5], c.m5);
  }
}

TEST(Matrix4, PerspectiveMapsTheDepthRangeAndSetsWToMinusZ) {
  const Matrix4 m = Perspective(90, 2, 2, 6, false);
  // The near plane gives z = -2 * -2 - 6 = -2 with w = 2, a ratio of -1. The far plane gives -2 *
  // -6 - 6 = 6 with w = 6, a ratio of +1.
  EXPECT_SAME(m * Vector4(0, 0, -2, 1), Vector4(0, 0, -2, 2));
  EXPECT_SAME(m * Vector4(0, 0, -6, 1), Vector4(0, 0, 6, 6));
  Values values;
  for (int i = 0; i < 200; ++i) {
    // The language leaves the order in which these arguments draw their values open. The check
    // holds for any order, because w depends only on m[3], m[7], m[11] and m[15], which no
    // argument changes.
    const Matrix4 p = Perspective(values.Next() * 300, values.Next(),
                                  values.Next(), values.Next(), i % 2 == 0);
    const float z = values.Next();
    EXPECT_SAME((p * Vector4(values.Next(), values.Next(), z, 1)).w, -z);
  }
}

TEST(Matrix4, Orthographic) {
  // Here m[0] = 2 / (4 - 0), m[12] = -(4 + 0) / (4 - 0) = -1 and m[14] = -(3 + 1) / (3 - 1) = -2.
  // The two points checked next are opposite corners of the box and must land on -1 and +1 in each
  // coordinate.
  const Matrix4 box = Orthographic(0, 4, 0, 2, 1, 3);
  EXPECT_SAME(
      box, (Matrix4{{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, -2, 1}}));
  EXPECT_SAME(box * Vector4(0, 0, -1, 1), Vector4(-1, -1, -1, 1));
  EXPECT_SAME(box * Vector4(4, 2, -3, 1), Vector4(1, 1, 1, 1));
  // A symmetric box negates zero sums: -0 offsets.
  EXPECT_SAME(
      Orthographic(-1, 1, -1, 1, -1, 1),
      (Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -0.0f, -0.0f, -0.0f, 1}}));
  // Empty extents: the sign of the offset follows the sign of the sum.
  EXPECT_SAME(Orthographic(1, 1, -1, -1, 0, 0),
              (Matrix4{{kInf, 0, 0, 0, 0, kInf, 0, 0, 0, 0, -kInf, 0, -kInf,
                        kInf, kNaN, 1}}));
  // Sums and differences stay in double: right - left = 2^25 + 2, which a
  // float would round to 2^25, giving -2^-24 instead.
  const float big = std::ldexp(1.0f, 24);
  EXPECT_SAME(Orthographic(-big, big + 2, 0, 1, 0, 1).m[12],
              static_cast<float>(-2.0 / (0x1p25 + 2)));
  // The literal pins the same element without repeating the division; it is the float next to
  // -2^-24 on the side of zero.
  EXPECT_SAME(Orthographic(-big, big + 2, 0, 1, 0, 1).m[12], -5.96046412e-08f);
}

TEST(Matrix4, ProductsActLeftFactorFirst) {
  Values values;
  for (int i = 0; i < 50; ++i) {
    const Matrix4 a = values.NextMatrix(), b = values.NextMatrix();
    const Matrix4 ab = a * b;
    // Both named forms must equal a * b: Multiply takes the right factor as its argument,
    // PreMultiply the left one.
    EXPECT_SAME(a.Multiply(b), ab);
    EXPECT_SAME(b.PreMultiply(a), ab);
    // Exact for small integers, so the order of the factors shows.
    Matrix4 ia, ib;
    // Entries become integers of at most 512 in size. With v, a result is at most 4 * 512 * 512 *
    // 6.5 = 6,815,744 in steps of 0.5, or 13,631,488 steps, which is below 2^24. Floats hold such
    // values exactly, so both sides must agree without a tolerance.
    for (int k = 0; k < 16; ++k) {
      ia.m[k] = std::round(a.m[k] * 4);
      ib.m[k] = std::round(b.m[k] * 4);
    }
    const Vector4 v(1, -2, 3, 0.5f);
    EXPECT_SAME((ia * ib) * v, ib * (ia * v));
  }
}

TEST(Matrix4, ProductsRoundOnceSummingInIndexOrder) {
  const float e = std::ldexp(1.0f, -24);
  const float big = std::ldexp(1.0f, 30), small = std::ldexp(1.0f, -30);
  struct Case {
    const char* name;
    Vector4 v;
    float expected;
  };
  // In the first row a float sum would round 1 + 2^-24 back to 1 twice, while a double keeps both
  // terms and rounds once to 1 + 2^-23. In the second, 2^30 + 2^-30 needs more than 53 bits, so
  // the first small term is lost, the big ones cancel and the last small term remains.
  const Case cases[] = {
      {"one rounding", {1, e, e, 0}, 1 + 2 * e},
      // Summed pairwise or from the end, this gives 0.
      {"left to right", {big, small, -big, small}, small},
  };
  Matrix4 ones;
  for (float& x : ones.m) x = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(ones * c.v,
                Vector4(c.expected, c.expected, c.expected, c.expected));
    // Only the second group of left is filled. Element 4 * r + c of a product sums left.m[4 * r +
    // k] * right.m[4 * k + c], so with ones on the right, m[4] to m[7] each add up the components
    // of v in order.
    Matrix4 left{};
    left.m[4] = c.v.x, left.m[5] = c.v.y, left.m[6] = c.v.z, left.m[7] = c.v.w;
    EXPECT_SAME((left * ones).m[7], c.expected);
    EXPECT_SAME(ones.PreMultiply(left).m[4], c.expected);
  }
}

TEST(Matrix4, IdentityElementWiseAndTranspose) {
  Values values;
  const Matrix4 a = values.NextMatrix(), b = values.NextMatrix();
  EXPECT_SAME(kIdentity * Vector4(1.5f, -2, 3e38f, -0.25f),
              Vector4(1.5f, -2, 3e38f, -0.25f));
  EXPECT_SAME(a * kIdentity, a);
  EXPECT_SAME(kIdentity * a, a);
  EXPECT_SAME(a.Transpose().Transpose(), a);
  const Matrix4 t = a.Transpose();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_SAME(t.m[4 * i + j], a.m[4 * j + i]);
  }
  const Matrix4 sum = a + b, difference = a - b, scaled = a * -0.5f;
  for (int k = 0; k < 16; ++k) {
    EXPECT_SAME(sum.m[k], a.m[k] + b.m[k]);
    EXPECT_SAME(difference.m[k], a.m[k] - b.m[k]);
    EXPECT_SAME(scaled.m[k], a.m[k] * -0.5f);
  }
}

TEST(Matrix4, OrthonormalizeTouchesOnlyTheUpperLeftPart) {
  Matrix4 m = kIdentity;
  m.m[12] = 5, m.m[13] = 6, m.m[14] = 7;
  // The unit axes come out near 0.9983 rather than 1, so the expected values pin what the method
  // computes, not ideal unit lengths.
  m.Orthonormalize();
  EXPECT_SAME(m, (Matrix4{{0.998307168f, 0, 0, 0, 0, 0.998316884f, 0, 0, 0, 0,
                           0.998312414f, 0, 5, 6, 7, 1}}));

  // The third axis starts as NaN and still comes out finite, which shows that it is rebuilt from
  // the first two and its old value ignored. The second loses its part along the first: (0, 1, 0)
  // - (0.5, 0.5, 0) = (-0.5, 0.5, 0), then scaled. NaN, infinity and -0 in m[3], m[7] and m[11]
  // must survive.
  Matrix4 d{
      {1, 1, 0, kNaN, 0, 1, 0, kInf, kNaN, kNaN, kNaN, -0.0f, 1, 2, 3, 4}};
  d.Orthonormalize();
  EXPECT_SAME(d, (Matrix4{{0.706930041f, 0.706930041f, 0, kNaN, -0.705910921f,
                           0.705910921f, 0, kInf, 0, 0, 0.999746144f, -0.0f, 1,
                           2, 3, 4}}));
}

}  // namespace

namespace matrix_tools_test {

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector3;
using geometry::Vector4;
using geometry_test::kInf;
using geometry_test::kNaN;

TEST(MatrixBuilders, LayoutAndAction) {
  EXPECT_SAME(Matrix4::Identity(),
              (Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}));
  EXPECT_SAME(Matrix3::Identity(), (Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}));
  const Matrix4 t = Matrix4::Translation({1, -2, 3});
  EXPECT_SAME(t, (Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -2, 3, 1}}));
  EXPECT_SAME(t * Vector4(Vector3(4, 5, 6), 1), Vector4(5, 3, 9, 1));
  // A point is moved by the translation as if w were 1; a direction ignores it as if w were 0.
  EXPECT_SAME(t.TransformPoint({4, 5, 6}), Vector3(5, 3, 9));
  EXPECT_SAME(t.TransformDirection({4, 5, 6}), Vector3(4, 5, 6));
  EXPECT_SAME(Matrix4::Scaling({2, 3, 4}),
              (Matrix4{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}}));
  EXPECT_SAME(Matrix3::Scaling({2, 3, 4}),
              (Matrix3{{2, 0, 0, 0, 3, 0, 0, 0, 4}}));
  const Matrix3 a{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  const Matrix4 b = Matrix4::FromMatrix3(a);
  EXPECT_SAME(b, (Matrix4{{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1}}));
  EXPECT_SAME(b.UpperLeft(), a);
  // The model matrix of "scale, then translate": the left factor acts first.
  const Matrix4 model = Matrix4::Scaling({2, 2, 2}) * t;
  // Scaling gives (2, 2, 2) and the translation then (3, 0, 5). The opposite order would give (4,
  // -2, 8).
  EXPECT_SAME(model.TransformPoint({1, 1, 1}), Vector3(3, 0, 5));
}

TEST(MatrixBuilders, RotationTurnsAsTheQuaternionDoes) {
  const float r = 0.707106769f;
  const Quaternion quarter(r, 0, 0, r);  // a quarter turn about z
  const Matrix3 rotation = Matrix3::Rotation(quarter);
  // Rotation is the transpose of ToMatrix, so code that swaps one for the other turns vectors the
  // opposite way.
  EXPECT_SAME(rotation, quarter.ToMatrix().Transpose());
  const Vector3 y = rotation * Vector3(1, 0, 0);
  EXPECT_NEAR(y.x, 0, 1e-7);
  EXPECT_NEAR(y.y, 1, 1e-6);
  const Matrix4 four = Matrix4::Rotation(quarter);
  EXPECT_SAME(four, Matrix4::FromMatrix3(rotation));
  SplitMix64 g(5);
  for (int i = 0; i < 200; ++i) {
    // Yields values in [-1, 1): 53 random bits times 2^-52 lie in [0, 2) before 1 is subtracted.
    const auto next = [&g] {
      return static_cast<float>(static_cast<double>(g.Next() >> 11) * 0x1p-52 -
                                1.0);
    };
    Quaternion q(next(), next(), next(), next());
    q.Normalize();
    const Vector3 v(next(), next(), next());
    const Vector3 a = Matrix3::Rotation(q) * v, b = q.Turn(v);
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
  }
}

// ToMatrix and the rotations each take the elements in lanes of their own;
// on every quaternion of special values they must give the formula's
// elements one at a time (MatrixOf) and its transpose, bit for bit, signed
// zeros included.
TEST(MatrixBuilders, RotationsMatchTheFormulaOnSpecialValues) {
  // 1e-40 is subnormal as a float, and the square of -2e19 exceeds the float range but fits a
  // double. All 9^4 = 6561 combinations are tried.
  const float values[] = {0.0f,   -0.0f,  1.0f, -0.5f, 3.0f,
                          1e-40f, -2e19f, kInf, kNaN};
  for (float w : values) {
    for (float x : values) {
      for (float y : values) {
        for (float z : values) {
          const Quaternion q(w, x, y, z);
          const Matrix3 formula =
              geometry::detail::MatrixOf<geometry::detail::Kept>(q);
          EXPECT_SAME(q.ToMatrix(), formula);
          EXPECT_SAME(Matrix3::Rotation(q), formula.Transpose());
          EXPECT_SAME(Matrix4::Rotation(q),
                      Matrix4::FromMatrix3(formula.Transpose()));
        }
      }
    }
  }
}

TEST(MatrixInverse, ExactValuesOfIntegerMatrices) {
  // Every cofactor and minor of these is an exact integer, so each element
  // is the exact rational inverse rounded once (from exact arithmetic).
  const Matrix3 a{{1, 2, 3, 4, 5, 6, 7, 8, 10}};
  // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3. The first element of the
  // inverse is then 2 / -3.
  EXPECT_SAME(a.Determinant(), -3.0f);
  EXPECT_SAME(a.Inverse(),
              (Matrix3{{-0x1.555556p-1f, -0x1.555556p+0f, 1, -0x1.555556p-1f,
                        0x1.d55556p+1f, -2, 1, -2, 1}}));
  const Matrix4 b{{2, 1, 0, 3, 0, 3, 1, 0, 1, 0, 4, 2, 5, 0, 1, 7}};
  EXPECT_SAME(b.Determinant(), -18.0f);
  EXPECT_SAME(b.Inverse(),
              (Matrix4{{-0x1.155556p+2f, 0x1.71c71cp+0f, -0x1.c71c72p-1f,
                        0x1.0e38e4p+1f, 0x1.555556p-3f, 0x1.1c71c8p-2f,
                        -0x1.c71c72p-5f, -0x1.c71c72p-5f, -0.5f, 0x1.555556p-3f,
                        0x1.555556p-3f, 0x1.555556p-3f, 0x1.955556p+1f,
                        -0x1.0e38e4p+0f, 0x1.38e38ep-1f, -0x1.638e38p+0f}}));
  EXPECT_SAME(Matrix4::Translation({1, 2, 3}).Inverse(),
              (Matrix4{{1, -0.0f, 0, -0.0f, -0.0f, 1, -0.0f, 0, 0, -0.0f, 1,
                        -0.0f, -1, -2, -3, 1}}));
}

TEST(MatrixInverse, RoundTripsAndSingularMatrices) {
  Values values;
  for (int i = 0; i < 200; ++i) {
    // Diagonally dominant: well conditioned.
    Matrix4 m = values.NextMatrix();
    // Indices 0, 5, 10 and 15 are the diagonal, shifted by 64 with alternating sign. UpperLeft is
    // taken afterwards, so the 3x3 matrix has the shift too.
    for (int k = 0; k < 4; ++k) m.m[5 * k] += 64.0f * (k % 2 == 0 ? 1 : -1);
    const Matrix4 one = m * m.Inverse();
    Matrix3 n = m.UpperLeft();
    const Matrix3 three = n * n.Inverse();
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(one.m[4 * r + c], r == c ? 1 : 0, 1e-5);
        if (r < 3 && c < 3) {
          EXPECT_NEAR(three.m[3 * r + c], r == c ? 1 : 0, 1e-5);
        }
      }
    }
  }
  // A zero group: the determinant is 0 and every quotient infinite or NaN.
  const Matrix4 singular{{1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 0, 1, 0}};
  EXPECT_SAME(singular.Determinant(), 0.0f);
  // Inverse signals a singular matrix only through non-finite elements, so callers have to test
  // the determinant or the result.
  for (float x : singular.Inverse().m) EXPECT_FALSE(std::isfinite(x));
  // The second group is twice the first. Its integer terms -2 - 4 + 6 cancel exactly, so the
  // determinant is 0 and not merely small.
  const Matrix3 flat{{1, 2, 3, 2, 4, 6, 0, 1, 1}};
  EXPECT_SAME(flat.Determinant(), 0.0f);
  for (float x : flat.Inverse().m) EXPECT_FALSE(std::isfinite(x));
}

TEST(LookAt, KnownCameraAndDegenerateInputs) {
  const Vector3 eye(0, 0, 5), target(0, 0, 0), up(0, 1, 0);
  const Matrix4 view = Matrix4::LookAt(eye, target, up);
  // The camera looks along -z in view space, so the target 5 units ahead lands at z = -5.
  // EXPECT_EQ accepts zeros of either sign here.
  EXPECT_EQ(view, Matrix4::Translation({0, 0, -5}));
  EXPECT_EQ(view.TransformPoint(eye), Vector3(0, 0, 0));
  EXPECT_EQ(view.TransformPoint(target), Vector3(0, 0, -5));
  // Looking along +x from (1, 2, 3): the view axes are z, y and -x.
  const Matrix4 side = Matrix4::LookAt({1, 2, 3}, {4, 2, 3}, {0, 1, 0});
  // The target (4, 2, 3) maps to x = 3 - 3 = 0, y = 2 - 2 = 0 and z = -4 + 1 = -3, straight ahead
  // at its distance of 3.
  EXPECT_EQ(side,
            (Matrix4{{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, -3, -2, 1, 1}}));
  // With eye equal to target there is no viewing direction to normalise, so anything but the
  // constants 0 and 1 must be NaN.
  for (float x : Matrix4::LookAt(eye, eye, up).m) {
    if (x != 0 && x != 1) {
      EXPECT_TRUE(std::isnan(x));
    }
  }
  // An up vector parallel to the line of sight leaves the sideways axis undefined, which shows as
  // NaN in m[0].
  EXPECT_TRUE(std::isnan(Matrix4::LookAt(eye, target, {0, 0, 1}).m[0]));
}

TEST(Projections, ValueFormsGiveTheSameBits) {
  Matrix4 p;
  p.Perspective(70, 1.5f, 0.1f, 100, false);
  // Leaving out the last argument must mean the same as passing false for fixed.
  EXPECT_SAME(Matrix4::PerspectiveProjection(70, 1.5f, 0.1f, 100), p);
  p.Perspective(70, 1.5f, 0.1f, 100, true);
  EXPECT_SAME(Matrix4::PerspectiveProjection(70, 1.5f, 0.1f, 100, true), p);
  Matrix4 o;
  o.Orthographic(-1, 3, -2, 2, 0.5f, 10);
  EXPECT_SAME(Matrix4::OrthographicProjection(-1, 3, -2, 2, 0.5f, 10), o);
}

TEST(Equality, MatricesCompareEveryElement) {
  Matrix4 a = Matrix4::Identity(), b = Matrix4::Identity();
  // Equality is numeric, not bitwise: -0 equals 0, and a NaN makes a matrix unequal even to
  // itself. The later changes hit the last elements, m[15] and m[8], so a comparison that stopped
  // early would fail.
  b.m[1] = -0.0f;
  EXPECT_TRUE(a == b);
  b.m[15] = kNaN;
  EXPECT_TRUE(a != b);
  Matrix3 c = Matrix3::Identity();
  EXPECT_TRUE(c == Matrix3::Identity());
  c.m[8] = kInf;
  EXPECT_TRUE(c != Matrix3::Identity());
  // As static assertions these also require the builders and comparisons to work in constant
  // expressions.
  static_assert(Matrix4::Translation(Vector3(-0.0f, 0, 0)) ==
                Matrix4::Identity());
  static_assert(Matrix3::Scaling(Vector3(1, 1, kNaN)) !=
                Matrix3::Scaling(Vector3(1, 1, kNaN)));
}

}  // namespace matrix_tools_test
