#include "demo/rotate_vector.h"

#include <bit>
#include <cstdint>

#include "tests/bits.h"

namespace {

using geometry::Vector3;

// pi/4 as a float; its sine and cosine both round to 0.707106769.
const float kQuarterPi = 0.7853982f;
const float c = 0.707106769f;

TEST(RotateVector, Values) {
  struct Case {
    const char* name;
    float angle;
    Vector3 axis, v, expected;
  };
  const Case cases[] = {
      {"the demonstration", kQuarterPi, {1, 0, 0}, {0, 0, 1}, {0, c, c}},
      {"turns by minus the angle",
       kQuarterPi,
       {1, 0, 0},
       {0, 1, 0},
       {0, c, -c}},
      {"zero angle is the identity",
       0,
       {0.6f, 0, 0.8f},
       {1, -2, 3},
       {1, -2, 3}},
      {"zero axis scales by the cosine",
       kQuarterPi,
       {0, 0, 0},
       {1, 2, 3},
       {c, 1.41421354f, 2.12132025f}},
      // Axis (2, 0, 0): m[0] = 4t + c, m[5] = -2s, m[7] = 2s.
      {"long axis, x", kQuarterPi, {2, 0, 0}, {1, 0, 0}, {1.87867975f, 0, 0}},
      {"long axis, y", kQuarterPi, {2, 0, 0}, {0, 1, 0}, {0, c, -1.41421354f}},
      {"long axis, z", kQuarterPi, {2, 0, 0}, {0, 0, 1}, {0, 1.41421354f, c}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Vector3 v = k.v;
    RotateVector(k.angle, &v, &k.axis);
    EXPECT_SAME(v, k.expected);
  }
}

// Near-ties worked out with exact rational arithmetic: (t * a.x) * a.x nearly
// cancels c, so rounding the product to double before adding c decides the
// last bit. Fusing the two into a multiply-add gives the second value.
TEST(RotateVector, DoesNotFuseTheDoubleProductIntoTheSum) {
  struct Case {
    std::uint32_t angle, axis_x, unfused, fused;
  };
  const Case cases[] = {
      {0x40120bd9, 0x3f20e18e, 0x3238b5b2, 0x3238b5b3},
      {0x400cae1f, 0x3f1bb13f, 0xb2d5c45c, 0xb2d5c45b},
  };
  for (const auto& c : cases) {
    const Vector3 axis(std::bit_cast<float>(c.axis_x), 0, 0);
    Vector3 v(1, 0, 0);
    RotateVector(std::bit_cast<float>(c.angle), &v, &axis);
    EXPECT_SAME(v.x, std::bit_cast<float>(c.unfused));
    EXPECT_NE(geometry_test::Bits(v.x), c.fused);
  }
}

TEST(RotateVector, MayRotateTheAxisItself) {
  Vector3 v(0, 0, 1);
  RotateVector(kQuarterPi, &v, &v);
  EXPECT_NEAR(v.x, 0.0f, 1e-7f);
  EXPECT_NEAR(v.y, 0.0f, 1e-7f);
  EXPECT_NEAR(v.z, 1.0f, 1e-7f);
}

}  // namespace
