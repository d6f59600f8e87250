// The tests' drawn inputs for the operations over arrays: floats of every
// kind, or zeros of either sign, and arrays of the library's values made of
// them.
#ifndef GEOMETRY_TESTS_DRAWN_H
#define GEOMETRY_TESTS_DRAWN_H

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/quaternion.h"
#include "tests/bits.h"
#include "tools/splitmix64.h"

namespace geometry_test {

// Floats of every kind: small integers, values near 1, any exponent, any bit
// pattern, and the special values; or only zeros of either sign, whose sums'
// signs show where a sum starts and in which order it adds.
class Floats {
 public:
  explicit Floats(bool zeros = false) : zeros_(zeros) {}

  float Next() {
    const std::uint64_t r = Step();
    const auto bits = static_cast<std::uint32_t>(r >> 32);
    if (zeros_) return (bits & 1) != 0 ? -0.0f : 0.0f;
    switch (r % 8) {
      case 0: {
        constexpr float kSpecial[] = {0.0f,  -0.0f, 1.0f,   -1.0f,   kInf,
                                      -kInf, kNaN,  1e-45f, -1e-40f, 3e38f};
        return kSpecial[bits % 10];
      }
      case 1:
        return static_cast<float>(static_cast<int>(bits % 17) - 8);
      case 2:
      case 3:
        // Magnitudes within 2^-40 .. 2^40.
        return std::bit_cast<float>((bits & 0x807FFFFFu) |
                                    ((87u + (bits >> 8) % 80u) << 23));
      case 4:
        return std::bit_cast<float>(bits);
      default:
        // Within [-2, 2): products and sums round in the last bits.
        return std::bit_cast<float>((bits & 0x807FFFFFu) |
                                    ((126u + (bits >> 12) % 2u) << 23));
    }
  }

 private:
  std::uint64_t Step() { return generator_.Next(); }
  bool zeros_;
  SplitMix64 generator_{2026};
};

// n values of T, every component drawn from f.
template <typename T>
std::vector<T> Draw(Floats& f, std::size_t n) {
  std::vector<T> v;
  for (std::size_t i = 0; i < n; ++i) {
    std::array<float, sizeof(T) / sizeof(float)> c;
    for (float& x : c) x = f.Next();
    v.push_back(std::bit_cast<T>(c));
  }
  return v;
}

// Slerp's drawn parameters and ends reshaped: the parameters inside (0, 1)
// most often, and some ends equal to their partners (the blend), for the
// items of t.
inline void ShapeForSlerp(std::vector<float>& t,
                          const std::vector<geometry::Quaternion>& from,
                          std::vector<geometry::Quaternion>& to) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i % 3 != 0) t[i] = std::ldexp(static_cast<float>(i % 17), -4) / 1.1f;
    if (i % 5 == 1) to[i] = from[i];
  }
}

}  // namespace geometry_test

#endif  // GEOMETRY_TESTS_DRAWN_H
