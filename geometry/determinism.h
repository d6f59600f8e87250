/// @file
/// Tools for programs that depend on identical bits on every machine
/// (lockstep simulation, replays): a check of the floating-point environment
/// that the library's results assume, and a canonical digest of values that
/// two machines can compare.
#ifndef GEOMETRY_DETERMINISM_H
#define GEOMETRY_DETERMINISM_H

#include <cstdint>
#include <span>
#include <string>

#include "geometry/config.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

namespace geometry {

/// What is wrong, for the library's bits, with the floating-point environment
/// of the calling thread, in sentences a program can log; empty when nothing
/// is. It tests what no compiler can see: flush-to-zero and
/// denormals-are-zero (set by -ffast-math startup code, by
/// _MM_SET_FLUSH_ZERO_MODE or by an engine), a rounding mode other than to
/// nearest (fesetround), and a few results the library gives on every
/// platform it is tested on, computed through the library itself.
GEOMETRY_API std::string CheckFloatingPointEnvironment();

/// The digest of no values.
inline constexpr std::uint64_t kEmptyDigest = 0xCBF29CE484222325u;

/// @name Canonical digests
/// The 64-bit FNV-1a hash of the four bytes of every float's bit pattern,
/// least significant byte first, every NaN taken as 0x7FC00000 (CPUs differ
/// in the NaN they produce): the same on every platform for the same values,
/// so that machines can compare their states. The components of the types
/// go in storage order (w first for quaternions, the elements in index order
/// for matrices), and Digest(b, Digest(a)) is the digest of a followed by b.
/// @{

/// The digest of floats.
GEOMETRY_API std::uint64_t Digest(std::span<const float> values,
                                  std::uint64_t digest = kEmptyDigest);
/// The digest of two-component vectors.
GEOMETRY_API std::uint64_t Digest(std::span<const Vector2> values,
                                  std::uint64_t digest = kEmptyDigest);
/// The digest of three-component vectors.
GEOMETRY_API std::uint64_t Digest(std::span<const Vector3> values,
                                  std::uint64_t digest = kEmptyDigest);
/// The digest of four-component vectors.
GEOMETRY_API std::uint64_t Digest(std::span<const Vector4> values,
                                  std::uint64_t digest = kEmptyDigest);
/// The digest of quaternions.
GEOMETRY_API std::uint64_t Digest(std::span<const Quaternion> values,
                                  std::uint64_t digest = kEmptyDigest);
/// The digest of 3x3 matrices.
GEOMETRY_API std::uint64_t Digest(std::span<const Matrix3> values,
                                  std::uint64_t digest = kEmptyDigest);
/// The digest of 4x4 matrices.
GEOMETRY_API std::uint64_t Digest(std::span<const Matrix4> values,
                                  std::uint64_t digest = kEmptyDigest);
/// @}

}  // namespace geometry

#endif  // GEOMETRY_DETERMINISM_H
