// Prints the relative error of FastInvSqrt against 1/sqrt(x) for evenly spaced
// floats x in [1, 4), two octaves that show the whole pattern (it repeats for
// every factor of 4). Columns: x, relative error in percent. Input of
// docs/fast_inv_sqrt_error.gp.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "geometry/vector.h"

int main() {
  const std::uint32_t first = std::bit_cast<std::uint32_t>(1.0f);
  const std::uint32_t last = std::bit_cast<std::uint32_t>(4.0f);
  for (std::uint32_t bits = first; bits < last; bits += 8192) {
    const float x = std::bit_cast<float>(bits);
    const double exact = 1.0 / std::sqrt(static_cast<double>(x));
    const double y = static_cast<double>(geometry::FastInvSqrt(x));
    std::printf("%.7f %.7f\n", static_cast<double>(x),
                (y - exact) / exact * 100.0);
  }
  return 0;
}
