#include "demo/rotate_vector.h"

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

TEST(RotateVector, MayRotateTheAxisItself) {
  Vector3 v(0, 0, 1);
  RotateVector(kQuarterPi, &v, &v);
  EXPECT_NEAR(v.x, 0.0f, 1e-7f);
  EXPECT_NEAR(v.y, 0.0f, 1e-7f);
  EXPECT_NEAR(v.z, 1.0f, 1e-7f);
}

}  // namespace
