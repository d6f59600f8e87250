// The one pseudo-random generator of the tests and tools: splitmix64, whose
// sequence is fixed by its seed on every platform, so inputs drawn from it are
// the same everywhere.
#ifndef GEOMETRY_TOOLS_SPLITMIX64_H
#define GEOMETRY_TOOLS_SPLITMIX64_H

#include <cstdint>

class SplitMix64 {
 public:
  explicit constexpr SplitMix64(std::uint64_t seed) : state_(seed) {}
  constexpr std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

#endif  // GEOMETRY_TOOLS_SPLITMIX64_H
