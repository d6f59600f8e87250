// Runs a scan over all 2^32 bit patterns in pieces, one per thread, for the
// exhaustive tools.
#ifndef GEOMETRY_TOOLS_ALL_PATTERNS_H
#define GEOMETRY_TOOLS_ALL_PATTERNS_H

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

// scan(begin, end, stride, tally) for every stride-th pattern of [0, 2^32),
// the range split among the threads; each thread's Tally, in order.
template <typename Tally, typename Scan>
std::vector<Tally> ScanAllPatterns(std::uint64_t stride, Scan scan) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      const std::uint64_t total = 1ull << 32;
      const std::uint64_t begin = total / threads * t;
      const std::uint64_t end =
          t + 1 == threads ? total : total / threads * (t + 1);
      scan(begin - begin % stride, end, stride, tallies[t]);
    });
  }
  for (std::thread& worker : workers) worker.join();
  return tallies;
}

#endif  // GEOMETRY_TOOLS_ALL_PATTERNS_H
