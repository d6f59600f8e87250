/// @file
/// Build-mode checks and symbol export, included by every public header.
/// The library needs C++20.
#ifndef GEOMETRY_CONFIG_H
#define GEOMETRY_CONFIG_H

#include <cfloat>

// The rounding model needs IEEE arithmetic evaluated as written. These modes
// change results silently, so they are refused unless the user opts out. GCC
// announces each of them; clang 14 only -ffast-math and -ffinite-math-only
// (README, "What breaks it").
#if !defined(GEOMETRY_ALLOW_INEXACT_MATH)
#if defined(__FAST_MATH__)
#error \
    "geometry: -ffast-math breaks the bit-exact rounding model; build without it (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error \
    "geometry: -ffinite-math-only breaks the bit-exact rounding model, whose results include infinities and NaNs; build without it (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#elif defined(__ASSOCIATIVE_MATH__)
#error \
    "geometry: -fassociative-math (or -funsafe-math-optimizations) breaks the bit-exact rounding model by adding sums in another order; build without it (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#elif defined(__RECIPROCAL_MATH__)
#error \
    "geometry: -freciprocal-math breaks the bit-exact rounding model by multiplying by reciprocals instead of dividing; build without it (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#elif defined(__NO_SIGNED_ZEROS__)
#error \
    "geometry: -fno-signed-zeros breaks the bit-exact rounding model, whose results include signed zeros; build without it (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#endif
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && \
    !defined(GEOMETRY_ALLOW_INEXACT_MATH)
#error \
    "geometry: floating-point expressions are evaluated in extended precision (x87); build 32-bit x86 with -msse2 -mfpmath=sse (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
#endif

/// Marks the library's public types and functions; a shared build exports
/// only these.
#if defined(_WIN32) && defined(GEOMETRY_SHARED)
#if defined(GEOMETRY_BUILDING)
#define GEOMETRY_API __declspec(dllexport)
#else
#define GEOMETRY_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define GEOMETRY_API __attribute__((visibility("default")))
#else
#define GEOMETRY_API
#endif

#endif  // GEOMETRY_CONFIG_H
