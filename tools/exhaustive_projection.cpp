// Compares Matrix4::Perspective, which takes the correctly rounded sine and
// cosine of its half angle from the library, with the projection built on
// this machine's C library (std::cos and std::sin of the same half angle):
// m[5], the float of the cotangent, for every one of the 2^32 fovy bit
// patterns, and m[0], the cotangent over the aspect, on a large random sample
// of (fovy, aspect). Prints how many differ (and the fovy where m[5] does),
// and how often the C library's own doubles are not correctly rounded.
//
// Usage: geometry-exhaustive-projection [stride [samples]]
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "geometry/trigonometry.h"
#include "tools/all_patterns.h"
#include "tools/splitmix64.h"

namespace {

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

bool Same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b);
}

double HalfAngle(float fovy) {
  return ((static_cast<double>(fovy) / 2.0) * 3.141592653589793) / 180.0;
}

// The cotangent as the projection formed it from the C library.
double PlatformCotangent(float fovy) {
  const double half = HalfAngle(fovy);
  return std::cos(half) / std::sin(half);
}

struct Counts {
  std::uint64_t compared = 0, differ = 0, platform_sine_cosine_off = 0,
                sampled = 0;
  std::vector<std::uint32_t> fovy;  // where m[5] differs, the first ones
};

void ScanFovy(std::uint64_t begin, std::uint64_t end, std::uint64_t stride,
              Counts& counts) {
  geometry::Matrix4 m;
  for (std::uint64_t b = begin; b < end; b += stride) {
    const float fovy = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    m.Perspective(fovy, 1.0f, 1.0f, 2.0f, false);
    const float expected = static_cast<float>(PlatformCotangent(fovy));
    ++counts.compared;
    if (!Same(m.m[5], expected)) {
      if (counts.differ++ < 64)
        counts.fovy.push_back(static_cast<std::uint32_t>(b));
    }
    // How often the C library's doubles are off, on every 16th fovy.
    if (b % 16 != 0) continue;
    ++counts.sampled;
    double sine, cosine;
    const double half = HalfAngle(fovy);
    geometry::detail::SineAndCosine(half, sine, cosine);
    if (std::isfinite(half) &&
        (std::bit_cast<std::uint64_t>(sine) !=
             std::bit_cast<std::uint64_t>(std::sin(half)) ||
         std::bit_cast<std::uint64_t>(cosine) !=
             std::bit_cast<std::uint64_t>(std::cos(half))))
      ++counts.platform_sine_cosine_off;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t stride =
      argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  const std::uint64_t samples =
      argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000000;
  const std::vector<Counts> counts = ScanAllPatterns<Counts>(stride, ScanFovy);
  Counts all;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    all.compared += counts[t].compared;
    all.differ += counts[t].differ;
    all.platform_sine_cosine_off += counts[t].platform_sine_cosine_off;
    all.sampled += counts[t].sampled;
    all.fovy.insert(all.fovy.end(), counts[t].fovy.begin(),
                    counts[t].fovy.end());
  }
  std::printf("m[5] for %" PRIu64 " fovy: %" PRIu64
              " differ from the C library's projection\n",
              all.compared, all.differ);
  for (std::size_t i = 0; i < all.fovy.size() && i < 64; ++i) {
    const float fovy = std::bit_cast<float>(all.fovy[i]);
    geometry::Matrix4 m;
    m.Perspective(fovy, 1, 1, 2, false);
    std::printf("  fovy 0x%08" PRIx32 " (%.9g): m[5] 0x%08" PRIx32
                ", the C library's 0x%08" PRIx32 "\n",
                all.fovy[i], static_cast<double>(fovy), Bits(m.m[5]),
                Bits(static_cast<float>(PlatformCotangent(fovy))));
  }
  std::printf(
      "  (the C library's sine or cosine of the half angle is not the "
      "correctly rounded double for %" PRIu64 " of %" PRIu64
      " fovy, one in 16 of those compared)\n",
      all.platform_sine_cosine_off, all.sampled);

  // m[0] = cot / aspect on random (fovy, aspect): fovy mostly in (0, 180),
  // aspect of any size and either sign.
  SplitMix64 random(0x9E7A5EC7);
  std::uint64_t differ = 0;
  for (std::uint64_t i = 0; i < samples; ++i) {
    const std::uint64_t r = random.Next();
    const float fovy =
        (r & 7) == 0 ? std::bit_cast<float>(static_cast<std::uint32_t>(r >> 32))
                     : static_cast<float>(static_cast<double>(r >> 40) *
                                          0x1p-24 * 180.0);
    const std::uint64_t q = random.Next();
    const float aspect = std::bit_cast<float>(static_cast<std::uint32_t>(
        (q & 0x807FFFFFu) | ((112u + (q >> 40) % 32u) << 23)));
    geometry::Matrix4 m;
    m.Perspective(fovy, aspect, 1, 2, false);
    const float expected = static_cast<float>(PlatformCotangent(fovy) /
                                              static_cast<double>(aspect));
    if (!Same(m.m[0], expected)) ++differ;
  }
  std::printf("m[0] for %" PRIu64 " random (fovy, aspect): %" PRIu64
              " differ from the C library's projection\n",
              samples, differ);
  return 0;
}
