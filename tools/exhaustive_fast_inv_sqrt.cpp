// Runs FastInvSqrt on all 2^32 inputs and checks, for every one:
// - the digest of all outputs in input order (FNV-1a over 32-bit words, every
//   NaN mapped to one pattern) against the golden value given as argument;
// - for every positive normal input, the accuracy the header promises: at most
//   0.1753 % below 1/sqrt(x) and at most 0.00001 % above;
// - for 2^-125 <= x < 2^126, that FastInvSqrt(4x) is exactly half of
//   FastInvSqrt(x).
// With --fusion it also counts the inputs on which fusing the Newton step's
// multiply-add would change the result: the near-ties the determinism corpus
// would need. (There are none: fusion changes no result of FastInvSqrt.)
// Prints the digest and exits non-zero on any failure.
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "geometry/vector.h"

namespace {

using geometry::FastInvSqrt;

struct Result {
  std::uint64_t digest = 0xCBF29CE484222325ull;
  std::uint64_t accuracy_failures = 0;
  std::uint64_t scaling_failures = 0;
  std::uint64_t fusion_sensitive = 0;
  std::uint32_t first_fusion_sensitive = 0;
  double lowest = 1;   // the smallest y^2 x seen
  double highest = 1;  // the largest y^2 x seen
};

// The Newton step with its multiply-add fused; volatile keeps this file's own
// compiler from fusing anything else.
float FusedStep(float x) {
  const float h = static_cast<float>(static_cast<double>(x) * 0.5);
  const std::int32_t i = std::bit_cast<std::int32_t>(x) >> 1;
  const float y =
      std::bit_cast<float>(0x5F3759DFu - static_cast<std::uint32_t>(i));
  volatile double hy = static_cast<double>(h) * static_cast<double>(y);
  const double step = std::fma(-hy, static_cast<double>(y), 1.5);
  volatile double scaled = static_cast<double>(y) * step;
  return static_cast<float>(scaled);
}

void Scan(std::uint64_t begin, std::uint64_t end, bool fusion, Result& out) {
  // Accumulated in a local: out escapes to another thread, so updating it in
  // the loop would go through memory around every call.
  Result r;
  // y is within [-0.1753 %, +0.00001 %] of 1/sqrt(x) exactly when y^2 x is
  // within the squares of those bounds; y^2 x in double is accurate to 1e-16.
  const double low = (1 - 0.001753) * (1 - 0.001753);
  const double high = (1 + 1e-7) * (1 + 1e-7);
  const float lowest_scaled = std::ldexp(1.0f, -125);
  const float highest_scaled = std::ldexp(1.0f, 126);
  for (std::uint64_t n = begin; n < end; ++n) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(n));
    const float y = FastInvSqrt(x);
    const std::uint32_t bits =
        std::isnan(y) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(y);
    r.digest = (r.digest ^ bits) * 0x100000001B3ull;
    if (std::isnormal(x) && x > 0) {
      const double wy = static_cast<double>(y);
      const double square = wy * wy * static_cast<double>(x);
      if (square < r.lowest) r.lowest = square;
      if (square > r.highest) r.highest = square;
      if (square < low || square > high) ++r.accuracy_failures;
      if (x >= lowest_scaled && x < highest_scaled &&
          std::bit_cast<std::uint32_t>(FastInvSqrt(4.0f * x)) !=
              std::bit_cast<std::uint32_t>(y * 0.5f)) {
        ++r.scaling_failures;
      }
    }
    if (!fusion) continue;
    const float fused = FusedStep(x);
    if (std::bit_cast<std::uint32_t>(fused) !=
            std::bit_cast<std::uint32_t>(y) &&
        !(std::isnan(fused) && std::isnan(y))) {
      if (r.fusion_sensitive++ == 0)
        r.first_fusion_sensitive = static_cast<std::uint32_t>(n);
    }
  }
  out = r;
}

}  // namespace

int main(int argc, char** argv) {
  bool fusion = false;
  const char* golden = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fusion") == 0) {
      fusion = true;
    } else {
      golden = argv[i];
    }
  }
  const unsigned threads = 2;
  std::vector<Result> parts(threads);
  std::vector<std::thread> workers;
  const std::uint64_t total = 1ull << 32;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back(Scan, total / threads * t, total / threads * (t + 1),
                         fusion, std::ref(parts[t]));
  }
  for (auto& w : workers) w.join();

  // The digest of the parts' digests, in input order.
  Result all;
  for (const Result& part : parts) {
    std::uint64_t d = part.digest;
    for (int k = 0; k < 8; ++k) {
      all.digest = (all.digest ^ (d & 0xFFu)) * 0x100000001B3ull;
      d >>= 8;
    }
    all.accuracy_failures += part.accuracy_failures;
    all.scaling_failures += part.scaling_failures;
    if (all.fusion_sensitive == 0)
      all.first_fusion_sensitive = part.first_fusion_sensitive;
    all.fusion_sensitive += part.fusion_sensitive;
    if (part.lowest < all.lowest) all.lowest = part.lowest;
    if (part.highest > all.highest) all.highest = part.highest;
  }

  std::printf("digest %016" PRIx64 "\n", all.digest);
  std::printf("relative error of positive normal inputs: %.7f %% to +%.7f %%\n",
              (std::sqrt(all.lowest) - 1) * 100,
              (std::sqrt(all.highest) - 1) * 100);
  std::printf("accuracy failures: %" PRIu64 "\n", all.accuracy_failures);
  std::printf("FastInvSqrt(4x) != FastInvSqrt(x) / 2: %" PRIu64 "\n",
              all.scaling_failures);
  if (fusion) {
    std::printf("inputs a fused Newton step would change: %" PRIu64,
                all.fusion_sensitive);
    if (all.fusion_sensitive != 0) {
      std::printf(" (first 0x%08x)", all.first_fusion_sensitive);
    }
    std::printf("\n");
  }

  bool ok = all.accuracy_failures == 0 && all.scaling_failures == 0;
  if (golden != nullptr) {
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016" PRIx64, all.digest);
    if (std::strcmp(digest, golden) != 0) {
      std::printf("digest differs from the golden %s\n", golden);
      ok = false;
    }
  }
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
