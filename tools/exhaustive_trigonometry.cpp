// Compares the library's sine, cosine, arc cosine and square root with this
// machine's C library on every float: SingleSin(x), SingleCos(x),
// SingleAcos(x) and SingleSqrt(x) against (float)std::sin((double)x) and so
// on, for all 2^32 bit patterns, and the loops' sines and cosines of whole
// blocks (geometry/loops.h), in every set of loops this CPU runs, on every
// argument their fast evaluation covers. Prints what it compared and how many
// differed (with the first few), and exits non-zero if any did.
//
// Usage: geometry-exhaustive-trigonometry [stride]
// With a stride, only every stride-th bit pattern (a quick check).
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "geometry/loops.h"
#include "geometry/numeric.h"
#include "geometry/trigonometry.h"
#include "tools/all_patterns.h"

namespace {

using geometry::detail::kBlock;
using geometry::detail::LoopSets;

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

bool Same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b);
}

// Counts of one comparison, and its first differences.
struct Tally {
  std::uint64_t compared = 0, differed = 0;
  std::vector<std::string> first;
  void Add(bool same, const char* what, std::uint32_t x, float got,
           float expected) {
    ++compared;
    if (same) return;
    if (differed++ < 8) {
      char line[128];
      std::snprintf(line, sizeof line,
                    "%s(0x%08" PRIx32 "): 0x%08" PRIx32 ", not 0x%08" PRIx32,
                    what, x, Bits(got), Bits(expected));
      first.push_back(line);
    }
  }
  void Merge(const Tally& other) {
    compared += other.compared;
    differed += other.differed;
    for (const auto& line : other.first)
      if (first.size() < 8) first.push_back(line);
  }
};

// Runs scan(begin, end, stride, tally) over [0, 2^32) on every thread.
template <typename Scan>
Tally OverAllPatterns(std::uint64_t stride, Scan scan) {
  Tally all;
  for (const Tally& part : ScanAllPatterns<Tally>(stride, scan))
    all.Merge(part);
  return all;
}

void Print(const char* what, const Tally& t) {
  std::printf("%s: %" PRIu64 " arguments compared, %" PRIu64 " differ\n", what,
              t.compared, t.differed);
  for (const auto& line : t.first) std::printf("  %s\n", line.c_str());
}

void ScanSingle(std::uint64_t begin, std::uint64_t end, std::uint64_t stride,
                Tally& tally) {
  for (std::uint64_t b = begin; b < end; b += stride) {
    const auto bits = static_cast<std::uint32_t>(b);
    const float x = std::bit_cast<float>(bits);
    const double w = static_cast<double>(x);
    const float s = geometry::SingleSin(x), c = geometry::SingleCos(x);
    const float a = geometry::SingleAcos(x);
    tally.Add(Same(s, static_cast<float>(std::sin(w))), "sin", bits, s,
              static_cast<float>(std::sin(w)));
    tally.Add(Same(c, static_cast<float>(std::cos(w))), "cos", bits, c,
              static_cast<float>(std::cos(w)));
    tally.Add(Same(a, static_cast<float>(std::acos(w))), "acos", bits, a,
              static_cast<float>(std::acos(w)));
    // The square root bit for bit, NaNs too: its sign and payload are the
    // CPU's, not a C library's.
    const float r = geometry::SingleSqrt(x);
    const float root = static_cast<float>(std::sqrt(w));
    tally.Add(Bits(r) == Bits(root), "sqrt", bits, r, root);
    const auto both = geometry::detail::SingleSineAndCosine(x);
    tally.Add(Same(both.sine, s), "sin of sin and cos", bits, both.sine, s);
    tally.Add(Same(both.cosine, c), "cos of sin and cos", bits, both.cosine, c);
  }
}

// The blocks of the sets of loops, on both signs of every magnitude the fast
// evaluation covers, against the single functions (which ScanSingle compares
// with the C library).

void ScanBlocks(const LoopSets& sets, std::uint64_t begin, std::uint64_t end,
                std::uint64_t stride, std::vector<Tally>& tallies) {
  const auto lowest =
      Bits(static_cast<float>(geometry::detail::kSmallestFastAngle));
  const auto highest =
      Bits(static_cast<float>(geometry::detail::kLargestFastAngle));
  float x[kBlock] = {}, sines[kBlock], cosines[kBlock];
  std::size_t n = 0;
  const auto flush = [&] {
    float s[kBlock], c[kBlock];
    for (std::size_t i = 0; i < n; ++i) {
      s[i] = geometry::SingleSin(x[i]);
      c[i] = geometry::SingleCos(x[i]);
    }
    for (std::size_t k = 0; k < sets.count; ++k) {
      sets.set[k].loops->sines(x, sines, n);
      sets.set[k].loops->cosines(x, cosines, n);
      for (std::size_t i = 0; i < n; ++i) {
        tallies[k].Add(Same(sines[i], s[i]), "sin", Bits(x[i]), sines[i], s[i]);
        tallies[k].Add(Same(cosines[i], c[i]), "cos", Bits(x[i]), cosines[i],
                       c[i]);
      }
    }
    n = 0;
  };
  for (std::uint64_t b = begin; b < end; b += stride) {
    const auto bits = static_cast<std::uint32_t>(b);
    if ((bits & 0x7FFFFFFFu) < lowest || (bits & 0x7FFFFFFFu) > highest)
      continue;
    x[n++] = std::bit_cast<float>(bits);
    if (n == kBlock) flush();
  }
  flush();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t stride =
      argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  if (stride != 1) {
    std::printf("one bit pattern in %" PRIu64 "\n", stride);
  }
  const Tally single = OverAllPatterns(stride, ScanSingle);
  Print("SingleSin, SingleCos, SingleAcos, SingleSqrt against the C library",
        single);
  std::uint64_t differed = single.differed;
  using namespace geometry::detail;
  const LoopSets sets = LoopSetsThisCpuRuns();
  const std::vector<std::vector<Tally>> tallies =
      ScanAllPatterns<std::vector<Tally>>(
          stride, [&sets](std::uint64_t begin, std::uint64_t end,
                          std::uint64_t step, std::vector<Tally>& tally) {
            tally.resize(sets.count);
            ScanBlocks(sets, begin, end, step, tally);
          });
  for (std::size_t k = 0; k < sets.count; ++k) {
    Tally all;
    for (const auto& part : tallies) all.Merge(part[k]);
    const std::string what = std::string("sines and cosines of blocks, ") +
                             sets.set[k].name + " loops";
    Print(what.c_str(), all);
    differed += all.differed;
  }
  return differed == 0 ? 0 : 1;
}
