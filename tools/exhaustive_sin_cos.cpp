// Checks the sines and cosines that the library's loops over arrays compute,
// in blocks, against the standard double-precision functions rounded to
// float, for every float argument their polynomials cover (2^-20 <= |x| <=
// 2^14; every other argument goes to the standard function itself). It runs
// every set of loops this CPU can run (geometry/loops.h): the baseline's and,
// on x86-64, those built for AVX2 and AVX-512. Prints how many arguments each
// set was checked on and exits non-zero if any float differs.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "geometry/loops.h"

namespace {

using geometry::detail::kBlock;
using geometry::detail::Loops;

struct Result {
  std::uint64_t checked = 0;
  std::uint64_t wrong = 0;
  std::uint32_t first_wrong = 0;  // the argument's bits
  bool first_wrong_cosine = false;
};

// The bit patterns of 2^-20 and of the float after 2^14.
constexpr std::uint32_t kLowest = 0x35800000u;
constexpr std::uint32_t kEnd = 0x46800001u;

// Both signs of the magnitudes [begin, end), in blocks.
void Scan(const Loops& loops, std::uint32_t begin, std::uint32_t end,
          Result& out) {
  Result r;
  for (std::uint32_t n = begin; n < end; n += kBlock / 2) {
    const std::uint32_t count =
        end - n < kBlock / 2 ? end - n : static_cast<std::uint32_t>(kBlock / 2);
    float x[kBlock], sines[kBlock], cosines[kBlock];
    for (std::uint32_t i = 0; i < count; ++i) {
      x[2 * i] = std::bit_cast<float>(n + i);
      x[2 * i + 1] = std::bit_cast<float>((n + i) | 0x80000000u);
    }
    loops.sines(x, sines, 2 * count);
    loops.cosines(x, cosines, 2 * count);
    for (std::uint32_t i = 0; i < 2 * count; ++i) {
      const double w = static_cast<double>(x[i]);
      for (const bool cosine : {false, true}) {
        const auto expected =
            static_cast<float>(cosine ? std::cos(w) : std::sin(w));
        const float got = cosine ? cosines[i] : sines[i];
        ++r.checked;
        if (std::bit_cast<std::uint32_t>(got) !=
                std::bit_cast<std::uint32_t>(expected) &&
            r.wrong++ == 0) {
          r.first_wrong = std::bit_cast<std::uint32_t>(x[i]);
          r.first_wrong_cosine = cosine;
        }
      }
    }
  }
  out = r;
}

// Checks one set of loops on all threads; returns whether every float was
// right.
bool Check(const char* name, const Loops& loops) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Result> results(threads);
  std::vector<std::thread> workers;
  const std::uint32_t span = kEnd - kLowest;
  for (unsigned t = 0; t < threads; ++t) {
    const std::uint32_t begin = kLowest + span / threads * t;
    const std::uint32_t end =
        t + 1 == threads ? kEnd : kLowest + span / threads * (t + 1);
    workers.emplace_back(Scan, std::cref(loops), begin, end,
                         std::ref(results[t]));
  }
  Result all;
  for (unsigned t = 0; t < threads; ++t) {
    workers[t].join();
    if (results[t].wrong != 0 && all.wrong == 0) {
      all.first_wrong = results[t].first_wrong;
      all.first_wrong_cosine = results[t].first_wrong_cosine;
    }
    all.checked += results[t].checked;
    all.wrong += results[t].wrong;
  }
  std::printf("sin and cos, %s loops: %" PRIu64 " arguments checked, %" PRIu64
              " wrong floats",
              name, all.checked, all.wrong);
  if (all.wrong != 0) {
    std::printf(", the first %s(0x%08" PRIx32 ")",
                all.first_wrong_cosine ? "cos" : "sin", all.first_wrong);
  }
  std::printf("\n");
  return all.wrong == 0;
}

}  // namespace

int main() {
  using namespace geometry::detail;
  bool right = Check("baseline", kBaselineLoops);
#if defined(GEOMETRY_CPU_DISPATCH)
  const Loops& chosen = ChosenLoops();
  if (&chosen == &kAvx2Loops || &chosen == &kAvx512Loops)
    right = Check("AVX2", kAvx2Loops) && right;
  if (&chosen == &kAvx512Loops) right = Check("AVX-512", kAvx512Loops) && right;
#endif
  return right ? 0 : 1;
}
