// The library's one way of doing arithmetic, used by every source file.
//
// Each formula is written with its operands widened by Wide() and its result
// passed through Rounded() exactly where the value is stored, so a reviewer can
// check every rounding point against the formula's grouping by reading it.
// Private to the library's sources; not installed.
#ifndef GEOMETRY_NUMERIC_H
#define GEOMETRY_NUMERIC_H

#include <cmath>

namespace geometry::detail {

// A float operand widened to double. Exact.
constexpr double Wide(float f) { return static_cast<double>(f); }

// A double result rounded to float once, on store.
constexpr float Rounded(double d) { return static_cast<float>(d); }

// Single-precision functions: widen, apply the double-precision standard
// function, round once.
inline float SingleSin(float x) { return Rounded(std::sin(Wide(x))); }
inline float SingleCos(float x) { return Rounded(std::cos(Wide(x))); }
inline float SingleAcos(float x) { return Rounded(std::acos(Wide(x))); }
inline float SingleSqrt(float x) { return Rounded(std::sqrt(Wide(x))); }

}  // namespace geometry::detail

#endif  // GEOMETRY_NUMERIC_H
