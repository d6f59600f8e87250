/*
 * Streams vectors, quaternions and matrices into text and compares it exactly, then parses printed
 * floats back to show that they keep their value.
 */
#include "geometry/print.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <sstream>
#include <string>

namespace {

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector2;
using geometry::Vector3;
using geometry::Vector4;

template <typename T>
std::string Printed(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(Print, ShortestRoundTripFormInStorageOrder) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Printed(Vector2(1, 0.5f)), "(1, 0.5)");
  EXPECT_EQ(Printed(Vector3(1, 0.5f, -0.0f)), "(1, 0.5, -0)");
  // 0.1f is 0.100000001490116...: the shortest form that reads back is 0.1.
  EXPECT_EQ(Printed(Vector4(0.1f, 1e-45f, 3.40282347e38f, -inf)),
            "(0.1, 1e-45, 3.4028235e+38, -inf)");
  // The sign of a NaN is dropped, so -nan prints as nan, while the -0 and -inf above keep theirs.
  EXPECT_EQ(Printed(Quaternion(1, 2, nan, -nan)), "(1, 2, nan, nan)");
  EXPECT_EQ(Printed(Matrix3::Identity()), "((1, 0, 0), (0, 1, 0), (0, 0, 1))");
  EXPECT_EQ(Printed(Matrix4::Translation({1, 2, 3})),
            "((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (1, 2, 3, 1))");
  // The printed float reads back as the same float.
  for (const float f : {0.1f, 1.0f / 3.0f, 16777216.0f, 1e-40f}) {
    // For 0.1f the text is "(0.1, 0)": parsing starts after the parenthesis and from_chars stops
    // at the comma. If it failed, back would stay 0, which equals none of the inputs.
    const std::string text = Printed(Vector2(f, 0));
    float back = 0;
    std::from_chars(text.data() + 1, text.data() + text.size(), back);
    EXPECT_EQ(back, f) << text;
  }
}

}  // namespace
