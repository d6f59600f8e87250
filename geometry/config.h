/// @file
/// Build-mode checks and symbol export, included by every public header.
#ifndef GEOMETRY_CONFIG_H
#define GEOMETRY_CONFIG_H

#include <cfloat>

// The rounding model needs IEEE arithmetic evaluated as written. These modes
// change results silently, so they are refused unless the user opts out.
#if defined(__FAST_MATH__) && !defined(GEOMETRY_ALLOW_INEXACT_MATH)
#error \
    "geometry: -ffast-math breaks the bit-exact rounding model; build without it (or define GEOMETRY_ALLOW_INEXACT_MATH to accept inexact results)"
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
