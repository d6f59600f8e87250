/// @file
/// The library's one way of doing arithmetic (namespace geometry::detail, not
/// part of the API).
//
// Each formula is written with its operands widened by Wide() and its result
// passed through Rounded() exactly where the value is stored, so a reviewer can
// check every rounding point against the formula's grouping by reading it.
#ifndef GEOMETRY_NUMERIC_H
#define GEOMETRY_NUMERIC_H

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

/// @cond detail
namespace geometry::detail {

// Hands value to the optimiser as the result of an opaque operation, so the
// value must exist as computed: a float rounding cannot be dropped (GCC's
// vectoriser has been seen to drop it once the producer and consumer of a
// stored float were inlined together) and no multiply-add can be fused across
// it (as -ffp-contract=fast or link-time inlining into code compiled with it
// otherwise allows).
#if defined(__GNUC__)
#define GEOMETRY_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define GEOMETRY_ALWAYS_INLINE
#endif
template <typename T>
GEOMETRY_ALWAYS_INLINE inline T Opaque(T value) {
#if defined(GEOMETRY_UNPROTECTED_FOR_TESTING)
  // Only for showing that the determinism corpus detects what this prevents.
#elif (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2_MATH__)
  __asm__("" : "+x"(value));
#elif defined(__aarch64__)
  __asm__("" : "+w"(value));
#elif defined(__powerpc__) || defined(__riscv) || defined(__s390x__)
  if constexpr (std::is_floating_point_v<T>) {
    __asm__("" : "+f"(value));
  } else {
    __asm__("" : "+m"(value));  // a vector of several lanes
  }
#elif defined(__GNUC__)
  __asm__("" : "+m"(value));
#else
  volatile T held = value;
  value = held;
#endif
  return value;
}

// std::bit_cast, always inlined (it runs inside the library's multiversioned
// loops, from which some compilers lose ordinary inline functions under
// link-time optimisation).
template <typename To, typename From>
GEOMETRY_ALWAYS_INLINE constexpr To BitCast(const From& from) {
#if defined(__GNUC__)
  return __builtin_bit_cast(To, from);
#else
  return std::bit_cast<To>(from);
#endif
}

// A float operand widened to double. Exact.
GEOMETRY_ALWAYS_INLINE constexpr double Wide(float f) {
  return static_cast<double>(f);
}

// How a formula hands on what it rounds. Kept, the default, passes every
// rounded float and every guarded product through Opaque(): for code that is
// inlined into callers' code and compiled with their flags. Plain is the bare
// conversion, for the library's own loops over arrays, which compile with the
// library's flags (no contraction) and where items must be free to run side
// by side in vector registers; the tests and the corpus compare every such
// loop with the Kept form, bit for bit, under every compiler and flag set.
struct Kept {
  template <typename T>
  GEOMETRY_ALWAYS_INLINE static T Hold(T value) {
    return Opaque(value);
  }
};
struct Plain {
  template <typename T>
  GEOMETRY_ALWAYS_INLINE static T Hold(T value) {
    return value;
  }
};

// A double result rounded to float once, on store.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float Rounded(double d) {
  return Store::Hold(static_cast<float>(d));
}

// A double product that is added to something next, kept from being fused
// with that addition into a multiply-add (which would skip its rounding).
// Only a product with a factor that is itself a double result needs this: a
// product of two floats is exact in double, so fusing it changes nothing.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline double Unfused(double product) {
  return Store::Hold(product);
}

// The library's orders of adding up three or four terms, each written once.
// Another order changes the double result in its last place and, for some
// inputs, the float result: the corpus's grouping witnesses are such inputs
// for every sum. GEOMETRY_REGROUPED_FOR_TESTING (a negative control only)
// adds in other orders, to show that the witnesses see it. T is double or a
// vector of doubles, one sum per lane.
template <typename T>
GEOMETRY_ALWAYS_INLINE constexpr T LeftToRight(T a, T b, T c) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return a + (b + c);
#else
  return (a + b) + c;
#endif
}
template <typename T>
GEOMETRY_ALWAYS_INLINE constexpr T LeftToRight(T a, T b, T c, T d) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return (a + b) + (c + d);
#else
  return ((a + b) + c) + d;
#endif
}
// (a + b) + (c + d): two pairs, then their sum.
template <typename T>
GEOMETRY_ALWAYS_INLINE constexpr T Pairwise(T a, T b, T c, T d) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return ((a + b) + c) + d;
#else
  return (a + b) + (c + d);
#endif
}

// Single-precision functions: widen, apply the double-precision standard
// function, round once.
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float SingleSin(float x) {
  return Rounded<Store>(std::sin(Wide(x)));
}
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float SingleCos(float x) {
  return Rounded<Store>(std::cos(Wide(x)));
}
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float SingleAcos(float x) {
  return Rounded<Store>(std::acos(Wide(x)));
}
template <typename Store = Kept>
GEOMETRY_ALWAYS_INLINE inline float SingleSqrt(float x) {
  return Rounded<Store>(std::sqrt(Wide(x)));
}

}  // namespace geometry::detail
/// @endcond

#endif  // GEOMETRY_NUMERIC_H
