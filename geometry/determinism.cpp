#include "geometry/determinism.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "geometry/numeric.h"

namespace geometry {

namespace {

// A value the optimiser cannot know, so that the arithmetic on it runs on
// this thread's floating-point unit, in its modes, and is not folded away.
template <typename T>
T Unknown(T value) {
  volatile T held = value;
  return held;
}

void Add(std::string& report, const std::string& sentence) {
  if (!report.empty()) report += ' ';
  report += sentence;
}

const char* RoundingMode() {
  const float one = Unknown(1.0f), quarter = Unknown(0x1p-25f);
  // To nearest, 1 + 2^-25 and -1 - 2^-25 round back to 1 and -1; so does
  // 1 - 2^-25, a tie that goes to the even 1.
  if (one + quarter > one) return "upward";
  if (-one - quarter < -one) return "downward";
  if (one - quarter < one) return "toward zero";
  return nullptr;
}

// A result the library gives on every platform it is tested on.
struct Known {
  const char* what;
  float value;
  std::uint32_t bits;
};

void CheckKnownResults(std::string& report) {
  Quaternion slerped;
  Slerp(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), Unknown(0.3f), slerped);
  Matrix4 projection;
  projection.Perspective(Unknown(90.0f), 1, 1, 100, false);
  const Quaternion product =
      Quaternion(Unknown(1.0f), 2, 3, 4) * Quaternion(5, 6, 7, 8);
  const Known known[] = {
      {"FastInvSqrt(1)", FastInvSqrt(Unknown(1.0f)), 0x3F7F910Fu},
      // Its squared length, 1e-40, is subnormal.
      {"Vector3(1e-20, 0, 0).Length()", Vector3(Unknown(1e-20f), 0, 0).Length(),
       0x1F7063C9u},
      {"the w of Quaternion(1, 2, 3, 4) * Quaternion(5, 6, 7, 8)", product.w,
       0xC2700000u},
      // Through the sine and arc cosine.
      {"the y of Slerp((0, 0, 0, 1), (0, 0, 1, 0), 0.3)", slerped.y,
       0x3EE87173u},
      {"m[10] of Perspective(90, 1, 1, 100)", projection.m[10], 0xBF8295FBu},
  };
  for (const Known& k : known) {
    const std::uint32_t bits = detail::BitCast<std::uint32_t>(k.value);
    if (bits == k.bits) continue;
    char sentence[256];
    std::snprintf(sentence, sizeof sentence,
                  "The library gives %s = %.9g (0x%08" PRIX32
                  ") where it gives %.9g (0x%08" PRIX32 ") elsewhere.",
                  k.what, static_cast<double>(k.value), bits,
                  static_cast<double>(detail::BitCast<float>(k.bits)), k.bits);
    Add(report, sentence);
  }
}

// FNV-1a over the little-endian bytes of each float's canonical bits.
std::uint64_t DigestOf(const float* values, std::size_t n,
                       std::uint64_t digest) {
  for (std::size_t i = 0; i < n; ++i) {
    const float f = values[i];
    std::uint32_t bits =
        f != f ? 0x7FC00000u : detail::BitCast<std::uint32_t>(f);
    for (int byte = 0; byte < 4; ++byte) {
      digest = (digest ^ (bits & 0xFFu)) * 0x100000001B3u;
      bits >>= 8;
    }
  }
  return digest;
}

// The same over the components of each value, in storage order.
template <typename T>
std::uint64_t DigestOf(std::span<const T> values, std::uint64_t digest) {
  constexpr std::size_t n = sizeof(T) / sizeof(float);
  static_assert(n * sizeof(float) == sizeof(T), "a value is floats only");
  for (const T& value : values) {
    float components[n];
    std::memcpy(components, &value, sizeof value);
    digest = DigestOf(components, n, digest);
  }
  return digest;
}

}  // namespace

std::string CheckFloatingPointEnvironment() {
  std::string report;
  // The results' bits, not comparisons, which denormals-are-zero would
  // answer as if the subnormal result were zero.
  if (detail::BitCast<std::uint32_t>(Unknown(0x1p-126f) * Unknown(0.5f)) == 0 ||
      detail::BitCast<std::uint64_t>(Unknown(0x1p-1022) * Unknown(0.5)) == 0) {
    Add(report,
        "Flush-to-zero is on: results below the normal range become zero "
        "(x86: the FTZ bit of MXCSR; aarch64: FPCR.FZ).");
  }
  if (detail::BitCast<std::uint32_t>(Unknown(0x1p-140f) * Unknown(0x1p20f)) ==
          0 ||
      detail::BitCast<std::uint64_t>(Unknown(0x1p-1050) * Unknown(0x1p60)) ==
          0) {
    Add(report,
        "Denormals-are-zero is on: subnormal operands are read as zero (x86: "
        "the DAZ bit of MXCSR; aarch64: FPCR.FZ).");
  }
  if (const char* mode = RoundingMode()) {
    Add(report, std::string("The rounding mode is ") + mode +
                    ", not to nearest (fesetround(FE_TONEAREST) restores "
                    "it).");
  }
  CheckKnownResults(report);
  return report;
}

std::uint64_t Digest(std::span<const float> values, std::uint64_t digest) {
  return DigestOf(values.data(), values.size(), digest);
}
std::uint64_t Digest(std::span<const Vector2> values, std::uint64_t digest) {
  return DigestOf(values, digest);
}
std::uint64_t Digest(std::span<const Vector3> values, std::uint64_t digest) {
  return DigestOf(values, digest);
}
std::uint64_t Digest(std::span<const Vector4> values, std::uint64_t digest) {
  return DigestOf(values, digest);
}
std::uint64_t Digest(std::span<const Quaternion> values, std::uint64_t digest) {
  return DigestOf(values, digest);
}
std::uint64_t Digest(std::span<const Matrix3> values, std::uint64_t digest) {
  return DigestOf(values, digest);
}
std::uint64_t Digest(std::span<const Matrix4> values, std::uint64_t digest) {
  return DigestOf(values, digest);
}

}  // namespace geometry
