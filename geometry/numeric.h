/// @file
/// The library's one way of doing arithmetic, for its own formulas and for
/// yours: operands widened to double, each expression evaluated in double in
/// the order written, and the result rounded to float once, where it is
/// stored. A formula written with Wide(), Rounded() and the named orders
/// below keeps its bits under any compiler, flags and CPU, as the library's
/// own operations do (README, "Writing your own formulas").
#ifndef GEOMETRY_NUMERIC_H
#define GEOMETRY_NUMERIC_H

#include "geometry/config.h"

// GCC and clang have every function this header needs built in; other
// compilers take them from the standard headers.
#if !defined(__GNUC__)
#include <bit>
#include <cmath>
#endif

#if defined(__GNUC__)
#define GEOMETRY_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define GEOMETRY_ALWAYS_INLINE
#endif

// Before a loop of a few fixed steps: asks for it to be unrolled completely,
// so that the arrays of vectors it indexes live in registers. GCC does that by
// itself at -O3 but not at -O2, where such arrays go through the stack (a
// caller's -O2 build of the 4x4 product took 73 instructions, 17 of them
// stack accesses, against 150 and none at -O3); -O3 unrolls them anyway.
#if defined(__GNUC__)
#define GEOMETRY_UNROLLED _Pragma("GCC unroll 16")
#else
#define GEOMETRY_UNROLLED
#endif

/// @cond detail
namespace geometry::detail {

// Hands value to the optimiser as the result of an opaque operation, so the
// value must exist as computed: a float rounding cannot be dropped (GCC's
// vectoriser has been seen to drop it once the producer and consumer of a
// stored float were inlined together) and no multiply-add can be fused across
// it (as -ffp-contract=fast or link-time inlining into code compiled with it
// otherwise allows).
template <typename T>
GEOMETRY_ALWAYS_INLINE inline T Opaque(T value) {
#if defined(GEOMETRY_UNPROTECTED_FOR_TESTING)
  // Only for showing that the determinism corpus detects what this prevents.
#elif (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2_MATH__)
  __asm__("" : "+x"(value));
#elif defined(__aarch64__)
  __asm__("" : "+w"(value));
#elif defined(__powerpc__) || defined(__riscv) || defined(__s390x__)
  if constexpr (sizeof(T) <= sizeof(double)) {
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

// std::bit_cast, always inlined.
template <typename To, typename From>
GEOMETRY_ALWAYS_INLINE constexpr To BitCast(const From& from) {
#if defined(__GNUC__)
  return __builtin_bit_cast(To, from);
#else
  return std::bit_cast<To>(from);
#endif
}

#if defined(__GNUC__)
// Vectors of two and four lanes: one sum per lane, or the floats it starts
// from and ends in.
typedef double Doubles2 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
#endif

// How a formula hands on what it rounds. The formulas are templates on it:
// the operations in the headers and the library's single operations use
// Kept, which passes every rounded float and every guarded product through
// Opaque(), because they are compiled with whatever flags their callers use.
// The library's loops over arrays use a policy of their own without the
// barrier, so that items can run side by side in vector registers; they are
// compiled only with the library's flags (no contraction), and the tests and
// the corpus compare every loop with the single operation, bit for bit.
struct Kept {
  // One item a call: no items run side by side in its vector registers.
  static constexpr bool kItemsSideBySide = false;
  GEOMETRY_ALWAYS_INLINE static float Rounded(double d) {
    return Opaque(static_cast<float>(d));
  }
  GEOMETRY_ALWAYS_INLINE static double Unfused(double product) {
    return Opaque(product);
  }
  template <typename T>
  GEOMETRY_ALWAYS_INLINE static T Held(T lanes) {
    return Opaque(lanes);
  }
};

#if defined(__GNUC__) && defined(__SSE2_MATH__)
// The two lanes of d rounded to float, in the first two lanes, and kept:
// one conversion for a pair of one item's results.
GEOMETRY_ALWAYS_INLINE inline Floats4 RoundedPair(Doubles2 d) {
  return Kept::Held(__builtin_ia32_cvtpd2ps(d));
}

// The second lane of f. Where a value built from a pair of rounded lanes is
// also kept in memory, clang takes the pair's second lane out through an
// integer register: a move out, a shift and a move back, on the path of
// every chain of steps through that value. A shuffle kept as it is stays in
// the vector registers (a few instructions more where the value only goes
// to memory). GCC shuffles by itself.
GEOMETRY_ALWAYS_INLINE inline float SecondLaneOf(Floats4 f) {
#if defined(__clang__)
  return Kept::Held(__builtin_shufflevector(f, f, 1, 1, 1, 1))[0];
#else
  return f[1];
#endif
}

// Floats 2h and 2h + 1 of f widened, in one conversion whatever the flags.
// (GCC widens a vector of two floats one float at a time without AVX, and
// with AVX sends the halves of a conversion of four through the stack.)
template <int h>
GEOMETRY_ALWAYS_INLINE inline Doubles2 WidenedHalf(Floats4 f) {
  const Floats4 pair = __builtin_shufflevector(f, f, 2 * h, 2 * h + 1, 2, 3);
#if defined(__clang__)
  return __builtin_convertvector(__builtin_shufflevector(pair, pair, 0, 1),
                                 Doubles2);
#else
  return __builtin_ia32_cvtps2pd(pair);
#endif
}

// The lanes of a, then of b, each rounded once, and kept: each pair
// converted and kept on its own, then the two put side by side, so that a
// pair's conversion starts as soon as its sums are done. (As one conversion
// of the four lanes, a caller built with AVX joined the pairs and converted
// 256 bits, whose result comes later: chains of products with a vector or a
// matrix took up to a third longer.)
GEOMETRY_ALWAYS_INLINE inline Floats4 RoundedPairs(Doubles2 a, Doubles2 b) {
  return __builtin_shufflevector(RoundedPair(a), RoundedPair(b), 0, 1, 4, 5);
}

// d with the sign of lane `lane` flipped: that lane negated, exactly.
template <int lane>
GEOMETRY_ALWAYS_INLINE inline Doubles2 Negated(Doubles2 d) {
  using Bits = unsigned long long __attribute__((vector_size(16)));
  constexpr Bits kSign = {lane == 0 ? 1ull << 63 : 0,
                          lane == 1 ? 1ull << 63 : 0};
  return reinterpret_cast<Doubles2>(reinterpret_cast<Bits>(d) ^ kSign);
}

// The four quotients n[k] / d of floats, each the double quotient rounded to
// float once, in one division of four float lanes, and kept. A double has
// more than twice a float's digits, so the exact quotient rounded to double
// and then to float is the exact quotient rounded to float: the float
// division's result (GCC compiles each such quotient alone to that division
// too). One instruction for four: a divider takes as long for four float
// lanes as for one.
GEOMETRY_ALWAYS_INLINE inline Floats4 RoundedQuotients(Floats4 n, float d) {
  return Kept::Held(n / Floats4{d, d, d, d});
}

// The sums a[k] + b[k], differences a[k] - b[k] and products a[k] s of
// floats, each the double result rounded to float once, in one operation of
// four float lanes, and kept. A double holds the exact product of two floats,
// and more than twice a float's digits, so each double result rounded to
// float is the float operation's result. The operands of a sum or difference
// are held as RoundedSum's are.
GEOMETRY_ALWAYS_INLINE inline Floats4 RoundedSums(Floats4 a, Floats4 b) {
  return Kept::Held(Kept::Held(a) + Kept::Held(b));
}
GEOMETRY_ALWAYS_INLINE inline Floats4 RoundedDifferences(Floats4 a, Floats4 b) {
  return Kept::Held(Kept::Held(a) - Kept::Held(b));
}
GEOMETRY_ALWAYS_INLINE inline Floats4 RoundedScaled(Floats4 a, float s) {
  return Kept::Held(a * Floats4{s, s, s, s});
}
#endif

// The exact (correctly rounded) square root of a double.
#if defined(__GNUC__)
GEOMETRY_ALWAYS_INLINE inline double StandardSqrt(double x) {
  return __builtin_sqrt(x);
}
#else
inline double StandardSqrt(double x) { return std::sqrt(x); }
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    defined(__SSE2_MATH__)
// The register that holds x, seen as four float lanes with x in the first
// (the others unspecified): for an operation on the first lane alone,
// without the shuffle that building a vector of four from x would take.
GEOMETRY_ALWAYS_INLINE inline Floats4 InFirstLane(float x) {
#if defined(__clang__)
  return Floats4{x, x, x, x};  // clang keeps the first lane alone
#else
  Floats4 lanes;
  __asm__("" : "=x"(lanes) : "0"(x));
  return lanes;
#endif
}
#endif

// The square root of x widened, rounded to float once. A double has more
// than twice a float's digits, so the double square root rounded to float is
// the float square root, NaNs included (compared on every float): where the
// CPU has one, that one instruction, without the widening, the longer double
// square root and the narrowing on the path, and without the C library call
// that sets errno for a negative x.
template <typename Store>
GEOMETRY_ALWAYS_INLINE inline float SquareRoot(float x) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    defined(__SSE2_MATH__)
  return Store::Held(__builtin_ia32_sqrtss(InFirstLane(x))[0]);
#else
  return Store::Rounded(StandardSqrt(static_cast<double>(x)));
#endif
}

}  // namespace geometry::detail
/// @endcond

namespace geometry {

/// The float operand widened to double, exactly: every operand of a formula
/// goes through it.
GEOMETRY_ALWAYS_INLINE constexpr double Wide(float f) {
  return static_cast<double>(f);
}

/// d rounded to float once: the store of a formula's result. The rounded
/// value is opaque to the optimiser, so the rounding can be neither dropped
/// nor fused into a multiply-add, whatever flags the code is compiled with.
GEOMETRY_ALWAYS_INLINE inline float Rounded(double d) {
  return detail::Kept::Rounded(d);
}

/// a + b of two floats, rounded once: Rounded(Wide(a) + Wide(b)) with each
/// operand first held as the float it is. Compilers compute such a sum as the
/// float sum, the same number (a double has more than twice a float's
/// digits), and so could fuse into it a product that made an operand (GCC
/// does under -ffp-contract=fast), which would skip that product's rounding.
GEOMETRY_ALWAYS_INLINE inline float RoundedSum(float a, float b) {
  return Rounded(Wide(detail::Kept::Held(a)) + Wide(detail::Kept::Held(b)));
}

/// a - b of two floats, rounded once, its operands held as RoundedSum's are.
GEOMETRY_ALWAYS_INLINE inline float RoundedDifference(float a, float b) {
  return Rounded(Wide(detail::Kept::Held(a)) - Wide(detail::Kept::Held(b)));
}

/// A double product that is added to something next, kept from being fused
/// with that addition into a multiply-add (which would skip its rounding to
/// double). Only a product with a factor that is itself a double result, such
/// as (t * a) * b, needs it: a product of two floats is exact in double, so
/// fusing it changes nothing.
GEOMETRY_ALWAYS_INLINE inline double Unfused(double product) {
  return detail::Kept::Unfused(product);
}

/// @name The orders of adding three, four or six terms
/// Adding the same terms in another order can change a double result in its
/// last place and so the float, so every sum of more than two terms goes
/// through one of these; the corpus's grouping witnesses give another result
/// for any other order. (GEOMETRY_REGROUPED_FOR_TESTING, a negative control
/// only, adds in other orders to show that they do.) T is double, or a
/// vector of doubles with one sum per lane.
/// @{

// Always inlined, so their vector forms never meet a calling convention: GCC's
// notes on how a vector of four doubles would be passed where the CPU has no
// register that holds it (POWER, for one) do not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
/// (a + b) + c.
template <typename T>
GEOMETRY_ALWAYS_INLINE constexpr T LeftToRight(T a, T b, T c) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return a + (b + c);
#else
  return (a + b) + c;
#endif
}
/// ((a + b) + c) + d.
template <typename T>
GEOMETRY_ALWAYS_INLINE constexpr T LeftToRight(T a, T b, T c, T d) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return (a + b) + (c + d);
#else
  return ((a + b) + c) + d;
#endif
}
/// ((((a + b) + c) + d) + e) + f.
template <typename T>
GEOMETRY_ALWAYS_INLINE constexpr T LeftToRight(T a, T b, T c, T d, T e, T f) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return (a + b) + ((c + d) + (e + f));
#else
  return ((((a + b) + c) + d) + e) + f;
#endif
}
/// (a + b) + (c + d): two pairs, then their sum.
template <typename T>
GEOMETRY_ALWAYS_INLINE constexpr T Pairwise(T a, T b, T c, T d) {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  return ((a + b) + c) + d;
#else
  return (a + b) + (c + d);
#endif
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
/// @}

/// @name Single-precision functions
/// For every float argument, the float of the correctly rounded double of the
/// true value: what glibc's double-precision sin, cos, acos and sqrt, rounded
/// to float, give, on every platform alike. The library computes the sine,
/// cosine and arc cosine itself (README, "Numeric model").
/// @{

/// The sine of x, in radians; NaN for an infinite x.
GEOMETRY_API float SingleSin(float x);
/// The cosine of x, in radians; NaN for an infinite x.
GEOMETRY_API float SingleCos(float x);
/// The arc cosine of x, in radians; NaN outside [-1, 1].
GEOMETRY_API float SingleAcos(float x);
/// The square root of x, exact (correctly rounded); NaN below -0.
GEOMETRY_ALWAYS_INLINE inline float SingleSqrt(float x) {
  return detail::SquareRoot<detail::Kept>(x);
}
/// @}

}  // namespace geometry

#endif  // GEOMETRY_NUMERIC_H
