// Bit-pattern comparisons for the tests. Results are meant to be exact, so a
// signed zero is part of the answer; an expected NaN accepts any NaN, since
// which NaN a CPU produces is not part of the contract.
#ifndef GEOMETRY_TESTS_BITS_H
#define GEOMETRY_TESTS_BITS_H

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

namespace geometry_test {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

inline bool SameBits(float actual, float expected) {
  if (std::isnan(expected)) return std::isnan(actual);
  return Bits(actual) == Bits(expected);
}

// The components of any of the library's values, in storage order.
struct Components {
  float c[16];
  int n;
};

inline Components Of(float f) { return {{f}, 1}; }
inline Components Of(const geometry::Vector2& v) { return {{v.x, v.y}, 2}; }
inline Components Of(const geometry::Vector4& v) {
  return {{v.x, v.y, v.z, v.w}, 4};
}
inline Components Of(const geometry::Vector3& v) {
  return {{v.x, v.y, v.z}, 3};
}
inline Components Of(const geometry::Quaternion& q) {
  return {{q.w, q.x, q.y, q.z}, 4};
}
inline Components Of(const geometry::Matrix3& a) {
  Components r{{}, 9};
  for (int i = 0; i < 9; ++i) r.c[i] = a.m[i];
  return r;
}

inline Components Of(const geometry::Matrix4& a) {
  Components r{{}, 16};
  for (int i = 0; i < 16; ++i) r.c[i] = a.m[i];
  return r;
}

inline std::string Describe(float f) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (0x%08x)", static_cast<double>(f),
                static_cast<unsigned>(Bits(f)));
  return text;
}

inline testing::AssertionResult SameComponents(const char* actual_text,
                                               const char* expected_text,
                                               const Components& actual,
                                               const Components& expected) {
  if (actual.n != expected.n) {
    return testing::AssertionFailure()
           << actual_text << " and " << expected_text << " differ in size";
  }
  std::string diff;
  for (int i = 0; i < actual.n; ++i) {
    if (!SameBits(actual.c[i], expected.c[i])) {
      diff += "\n  [" + std::to_string(i) + "] is " + Describe(actual.c[i]) +
              ", expected " + Describe(expected.c[i]);
    }
  }
  if (diff.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << actual_text << " differs from " << expected_text << ":" << diff;
}

}  // namespace geometry_test

// EXPECT_SAME(actual, expected): the same type of value, every component with
// the same bits.
#define EXPECT_SAME(actual, expected)                  \
  EXPECT_PRED_FORMAT2(::geometry_test::SameComponents, \
                      ::geometry_test::Of(actual),     \
                      ::geometry_test::Of(expected))

#endif  // GEOMETRY_TESTS_BITS_H
