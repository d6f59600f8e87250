/*
 * Checks that the report on the floating-point environment is empty by default and names a mode
 * that is on, and that the digest of floats has its fixed value. The modes are state of the
 * running thread, so the test that switches them puts each one back before it states its
 * expectations. The digest tests go from floats to the library's types: a known value, NaNs and
 * zeros, chaining, then values compared with the digest of their components.
 */
#include "geometry/determinism.h"

#include <bit>
#include <cfenv>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "tests/bits.h"

namespace {

using geometry::Digest;
using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector2;
using geometry::Vector3;
using geometry::Vector4;
using geometry_test::kInf;
using geometry_test::kNaN;

TEST(CheckFloatingPointEnvironment, IsSilentInTheDefaultEnvironment) {
  EXPECT_EQ(geometry::CheckFloatingPointEnvironment(), "");
}

// Each mode, switched on just around the check, is reported in its own words
// and with the known results it changes, and no other mode is reported.
TEST(CheckFloatingPointEnvironment, ReportsEveryModeThatChangesResults) {
  struct Case {
    const char* name;
    std::function<void()> on, off;
    const char* words;
  };
  const auto rounding = [](int mode) {
    return [mode] { std::fesetround(mode); };
  };
  const auto restore = [] { std::fesetround(FE_TONEAREST); };
  std::vector<Case> cases = {
      {"upward", rounding(FE_UPWARD), restore, "The rounding mode is upward"},
      {"downward", rounding(FE_DOWNWARD), restore,
       "The rounding mode is downward"},
      {"toward zero", rounding(FE_TOWARDZERO), restore,
       "The rounding mode is toward zero"},
  };
#if defined(__SSE2__)
  // Read before a mode is switched on, so that writing it back clears the added bit and keeps the
  // other control bits as they were.
  const unsigned csr = _mm_getcsr();
  cases.push_back({"flush to zero", [csr] { _mm_setcsr(csr | 0x8000u); },
                   [csr] { _mm_setcsr(csr); }, "Flush-to-zero is on"});
  cases.push_back({"denormals are zero", [csr] { _mm_setcsr(csr | 0x0040u); },
                   [csr] { _mm_setcsr(csr); }, "Denormals-are-zero is on"});
#endif
  const char* const all[] = {"rounding mode", "Flush-to-zero",
                             "Denormals-are-zero"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.on();
    const std::string report = geometry::CheckFloatingPointEnvironment();
    // Switched off before the expectations, so that they, their messages and the next case run in
    // the default environment.
    c.off();
    EXPECT_NE(report.find(c.words), std::string::npos) << report;
    EXPECT_NE(report.find("The library gives"), std::string::npos) << report;
    for (const char* other : all) {
      // Skips the entry that the case's own words contain: for "Flush-to-zero is on", the report
      // must lack "rounding mode" and "Denormals-are-zero".
      if (std::string(c.words).find(other) == std::string::npos) {
        EXPECT_EQ(report.find(other), std::string::npos) << report;
      }
    }
  }
  // Silent again only if the off calls undid what the on calls set.
  EXPECT_EQ(geometry::CheckFloatingPointEnvironment(), "");
}

// The digest's value is part of its contract: machines compare it.
TEST(Digest, IsFnv1aOfTheLittleEndianBitPatterns) {
  const float values[] = {0.0f,  -0.0f,  1.0f, -1.5f,      kInf,
                          -kInf, 1e-45f, kNaN, 3.14159274f};
  EXPECT_EQ(Digest(std::span<const float>(values)), 0x36B562C71A4EB2E2u);
  EXPECT_EQ(Digest(std::span<const float>()), geometry::kEmptyDigest);
}

TEST(Digest, TakesEveryNaNAsOneAndTellsTheZerosApart) {
  // 0x7FA00001 has the quiet bit clear, which makes it a signaling NaN, and 0xFFFFFFFF has the
  // sign and every payload bit set; both must digest like kNaN.
  const float nans[] = {kNaN, -kNaN, std::bit_cast<float>(0x7FA00001u),
                        std::bit_cast<float>(0xFFFFFFFFu)};
  for (const float nan : nans) {
    EXPECT_EQ(Digest(std::span<const float>(&nan, 1)),
              Digest(std::span<const float>(&kNaN, 1)));
  }
  const float zero = 0.0f, minus_zero = -0.0f;
  EXPECT_NE(Digest(std::span<const float>(&zero, 1)),
            Digest(std::span<const float>(&minus_zero, 1)));
}

TEST(Digest, ChainsAndDigestsEveryTypeByItsComponents) {
  const float a[] = {1, 2, 3}, b[] = {4, 5, 6, 7};
  const float both[] = {1, 2, 3, 4, 5, 6, 7};
  // The second argument is the digest to go on from. No length or separator enters it, so 3 floats
  // and then 4 give the digest of all 7.
  EXPECT_EQ(
      Digest(std::span<const float>(b), Digest(std::span<const float>(a))),
      Digest(std::span<const float>(both)));

  const Vector2 v2[] = {{1, 2}};
  const Vector3 v3[] = {{1, 2, 3}};
  const Vector4 v4[] = {{1, 2, 3, 4}};
  const Quaternion q[] = {{1, 2, 3, 4}};  // w first, as stored
  Matrix3 m3[1];
  Matrix4 m4[1];
  float elements[16];
  // The values run from -7.5 to 7.5 with no two equal, so elements taken out of order would change
  // the sequence digested.
  for (int i = 0; i < 16; ++i) elements[i] = static_cast<float>(i) - 7.5f;
  std::copy(elements, elements + 9, m3[0].m);
  std::copy(elements, elements + 16, m4[0].m);
  const auto floats = [](const float* p, std::size_t n) {
    return Digest(std::span<const float>(p, n));
  };
  const float ones_to_four[] = {1, 2, 3, 4};
  EXPECT_EQ(Digest(std::span<const Vector2>(v2)), floats(ones_to_four, 2));
  EXPECT_EQ(Digest(std::span<const Vector3>(v3)), floats(ones_to_four, 3));
  EXPECT_EQ(Digest(std::span<const Vector4>(v4)), floats(ones_to_four, 4));
  EXPECT_EQ(Digest(std::span<const Quaternion>(q)), floats(ones_to_four, 4));
  EXPECT_EQ(Digest(std::span<const Matrix3>(m3)), floats(elements, 9));
  EXPECT_EQ(Digest(std::span<const Matrix4>(m4)), floats(elements, 16));
}

}  // namespace
