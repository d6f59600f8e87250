/*
 * Checks 3x3 matrix arithmetic against values worked out in advance: products, element-wise
 * operators, transpose, the cross product matrix and orthonormalization. The nine elements are
 * listed as three groups of three, and a vector's components weight the groups, so the left factor
 * of a product acts first. The tests share only constants and do not depend on each other's order.
 */
#include <cmath>

#include "geometry/matrix.h"
#include "tests/bits.h"

namespace {

using geometry::Cross;
using geometry::Matrix3;
using geometry::Vector3;
using geometry_test::kInf;
using geometry_test::kNaN;

// Half the gap between 1 and the next float, so in float arithmetic 1 + e falls back to 1.
const float e = std::ldexp(1.0f, -24);
const float big = std::ldexp(1.0f, 30);
const float small = std::ldexp(1.0f, -30);

const Matrix3 kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
const Matrix3 kA{{1, 2, 3, 4, 5, 6, 7, 8, 10}};
const Matrix3 kB{{2, 0, 1, 1, 3, 0, 0, 1, 1}};

TEST(Matrix3, ProductsActLeftFactorFirst) {
  const Vector3 v(1, -1, 2);
  // kA * v is (11, 13, 17), its first element being 1*1 - 1*4 + 2*7, and kB turns that into (35,
  // 56, 28). The opposite order gives (18, 21, 27), so a swapped product cannot pass.
  EXPECT_SAME((kA * kB) * v, Vector3(35, 56, 28));
  EXPECT_SAME(kB * (kA * v), Vector3(35, 56, 28));
  EXPECT_SAME(kA * (kB * v), Vector3(18, 21, 27));
  EXPECT_SAME(kA * kB, (Matrix3{{4, 9, 4, 13, 21, 10, 22, 34, 17}}));
  EXPECT_SAME(kA * kA, (Matrix3{{30, 36, 45, 66, 81, 102, 109, 134, 169}}));
}

TEST(Matrix3, IdentityLeavesValuesAlone) {
  EXPECT_SAME(kIdentity * Vector3(1.5f, -2, 3e38f), Vector3(1.5f, -2, 3e38f));
  EXPECT_SAME(kA * kIdentity, kA);
  EXPECT_SAME(kIdentity * kA, kA);
}

TEST(Matrix3, ProductsRoundOnceWithFixedGrouping) {
  // Group 0 of the left factor (or the vector) is (1, e, e) or (2^30, -2^30,
  // 2^-30) against ones: float evaluation loses the e terms, summing the last
  // two terms first loses 2^-30.
  struct Case {
    const char* name;
    Vector3 v;
    float expected;
  };
  const Case cases[] = {
      {"one rounding", {1, e, e}, 1 + 2 * e},
      {"first two terms summed first", {big, -big, small}, small},
  };
  const Matrix3 ones{{1, 1, 1, 1, 1, 1, 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 product = ones * c.v;
    EXPECT_SAME(product, Vector3(c.expected, c.expected, c.expected));
    // With only group 0 filled, each element of the product's group 0 is the sum of the components
    // of c.v.
    const Matrix3 left{{c.v.x, c.v.y, c.v.z, 0, 0, 0, 0, 0, 0}};
    const Matrix3 m = left * ones;
    EXPECT_SAME(m.m[0], c.expected);
    EXPECT_SAME(m.m[2], c.expected);
  }
}

TEST(Matrix3, ElementWiseOperations) {
  EXPECT_SAME(kA + kB, (Matrix3{{3, 2, 4, 5, 8, 6, 7, 9, 11}}));
  EXPECT_SAME(kA - kB, (Matrix3{{-1, 2, 2, 3, 2, 6, 7, 7, 9}}));
  EXPECT_SAME(kB - kA, (Matrix3{{1, -2, -2, -3, -2, -6, -7, -7, -9}}));
  EXPECT_SAME(
      kB * -0.5f,
      (Matrix3{{-1, -0.0f, -0.5f, -0.5f, -1.5f, -0.0f, -0.0f, -0.5f, -0.5f}}));
  const Matrix3 inf{{kInf, 0, 0, 0, 0, 0, 0, 0, 0}};
  // Infinity times zero is NaN, so zero elements may not be skipped; below, m[1] is inf * 0 + 0 *
  // 1 + 0 * 0.
  EXPECT_SAME(inf * 0, (Matrix3{{kNaN, 0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_SAME((inf * kIdentity).m[1], kNaN);
}

TEST(Matrix3, Transpose) {
  EXPECT_SAME(kA.Transpose(), (Matrix3{{1, 4, 7, 2, 5, 8, 3, 6, 10}}));
  EXPECT_SAME(kA.Transpose().Transpose(), kA);
}

TEST(Matrix3, SkewSymmetricIsTheCrossProductMatrix) {
  Matrix3 s{};
  s.SkewSymmetric(Vector3(1, 2, 3));
  EXPECT_SAME(s, (Matrix3{{0, -3, 2, 3, 0, -1, -2, 1, 0}}));
  // Element 0 is 5 * 3 - 6 * 2 = 3: the vector given to SkewSymmetric is the right operand of the
  // cross product.
  EXPECT_SAME(s * Vector3(4, 5, 6), Vector3(3, -6, 3));
  EXPECT_SAME(s * Vector3(4, 5, 6), Cross(Vector3(4, 5, 6), Vector3(1, 2, 3)));
  EXPECT_SAME(s * Vector3(1, 2, 3), Vector3(0, 0, 0));
  s.SkewSymmetric(Vector3(0, 0, 0));
  EXPECT_SAME(s, (Matrix3{{0, -0.0f, 0, 0, 0, -0.0f, -0.0f, 0, 0}}));
}

TEST(Matrix3, Orthonormalize) {
  struct Case {
    const char* name;
    Vector3 row0, row1;
    Matrix3 expected;
  };
  const Vector3 n123 = Vector3(1, 2, 3).Normalize();
  // Row 2 takes the direction of normalized row 0 cross row 1, and row 1 that of row 2 cross row
  // 0. For (3, 4, 0) and (1, 0, 0), row 2 points along -z and row 1 becomes about (0.8, -0.6, 0).
  // Lengths come out up to 0.2 % short of 1, and zero vectors stay zero instead of becoming NaN.
  const Case cases[] = {
      {"identity is not kept",
       {1, 0, 0},
       {0, 1, 0},
       {{0.998307168f, 0, 0, 0, 0.998316884f, 0, 0, 0, 0.998312414f}}},
      {"diagonal rows",
       {1, 1, 0},
       {0, 1, 0},
       {{0.706930041f, 0.706930041f, 0, -0.705910921f, 0.705910921f, 0, 0, 0,
         0.999746144f}}},
      {"rows that turn clockwise",
       {3, 4, 0},
       {1, 0, 0},
       {{0.599069297f, 0.798759043f, 0, 0.798653245f, -0.598989964f, 0, 0, 0,
         -0.99825418f}}},
      {"parallel rows, exact zero cross product",
       {1, 1, 0},
       {2, 2, 0},
       {{0.706930041f, 0.706930041f, 0, 0, 0, 0, 0, 0, 0}}},
      // The rounded cross product (-1.19e-7, 5.96e-8, 0) sets the directions.
      {"parallel rows, rounded cross product",
       {1, 2, 3},
       {2, 4, 6},
       {{n123.x, n123.y, n123.z, 0.357961982f, 0.715923965f, -0.596603274f,
         -0.894282043f, 0.447141021f, 0}}},
      {"zero row 0", {0, 0, 0}, {1, 2, 3}, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}},
      {"zero row 1",
       {0, 2, 0},
       {0, 0, 0},
       {{0, 0.998307168f, 0, 0, 0, 0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 2 is never read.
    for (float junk : {0.0f, kNaN}) {
      Matrix3 m{{c.row0.x, c.row0.y, c.row0.z, c.row1.x, c.row1.y, c.row1.z,
                 junk, junk, junk}};
      m.Orthonormalize();
      EXPECT_SAME(m, c.expected);
    }
  }
}

}  // namespace
