// The library's loops over arrays (not installed): the table of one set of
// loops, the sets there are and the choice among them, and what the loops
// compute with.
//
// The portable loops (loops.cpp) are built once per instruction set from the
// same source, with that set's compiler flags: for the baseline everywhere,
// and on x86-64 also for AVX2 and for AVX-512, whose sets take their matrix
// products from hand-written kernels (avx2.cpp, avx512.cpp). On x86 with SSE2
// arithmetic the baseline set takes some loops from kernels too (sse2.cpp).
// ChosenLoops() (dispatch.cpp) picks the widest set the CPU runs, once.
//
// Those sources are compiled with flags that other code must never run with,
// so everything they define is internal to them but the tables and the
// kernels, and everything they call is always inlined, internal or defined
// elsewhere: an out-of-line copy of an inline function made there could be
// the one the linker keeps for every caller.
#ifndef GEOMETRY_LOOPS_H
#define GEOMETRY_LOOPS_H

#include <cstddef>

#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

namespace geometry::detail {

// One set of loops: each processes items 0 to n - 1 of its arrays.
struct Loops {
  void (*dot)(const Vector3* a, const Vector3* b, float* out, std::size_t n);
  void (*cross)(const Vector3* a, const Vector3* b, Vector3* out,
                std::size_t n);
  void (*length)(const Vector3* v, float* out, std::size_t n);
  void (*normalize)(Vector3* v, std::size_t n);
  void (*quaternion_product)(const Quaternion* a, const Quaternion* b,
                             Quaternion* out, std::size_t n);
  void (*to_matrix)(const Quaternion* q, Matrix3* out, std::size_t n);
  // Each vector turned by its own quaternion, and many by one.
  void (*turn)(const Quaternion* q, const Vector3* v, Vector3* out,
               std::size_t n);
  void (*turn_many)(const Quaternion& q, const Vector3* v, Vector3* out,
                    std::size_t n);
  void (*rotate)(const float* angle, const Vector3* axis, const Vector3* v,
                 Vector3* out, std::size_t n);
  void (*slerp)(const Quaternion* from, const Quaternion* to, const float* t,
                Quaternion* out, std::size_t n);
  void (*matrix3_product)(const Matrix3* a, const Matrix3* b, Matrix3* out,
                          std::size_t n);
  void (*matrix3_transform)(const Matrix3* m, const Vector3* v, Vector3* out,
                            std::size_t n);
  void (*matrix4_product)(const Matrix4* a, const Matrix4* b, Matrix4* out,
                          std::size_t n);
  void (*matrix4_transform)(const Matrix4* m, const Vector4* v, Vector4* out,
                            std::size_t n);
  // One matrix applied to many vectors, and to many points (w = 1) or
  // directions (w = 0), the x, y, z of the product kept.
  void (*matrix4_apply)(const Matrix4& m, const Vector4* v, Vector4* out,
                        std::size_t n);
  void (*matrix4_place)(const Matrix4& m, const Vector3* p, float w,
                        Vector3* out, std::size_t n);
  void (*orthonormalize)(Matrix3* m, std::size_t n);
  // The sines and cosines of Rotate's and Slerp's loops, n <= kBlock; for
  // tools/exhaustive_sin_cos.cpp.
  void (*sines)(const float* x, float* out, std::size_t n);
  void (*cosines)(const float* x, float* out, std::size_t n);
};

extern const Loops kBaselineLoops;

// The hand-written SSE2 kernels of kBaselineLoops, with GCC and clang on x86
// with SSE2 arithmetic.
#if defined(__GNUC__) && defined(__SSE2_MATH__)
#define GEOMETRY_SSE2_KERNELS 1
void DotSse2(const Vector3* a, const Vector3* b, float* out, std::size_t n);
void CrossSse2(const Vector3* a, const Vector3* b, Vector3* out, std::size_t n);
void LengthSse2(const Vector3* v, float* out, std::size_t n);
void NormalizeSse2(Vector3* v, std::size_t n);
void Matrix3TransformSse2(const Matrix3* m, const Vector3* v, Vector3* out,
                          std::size_t n);
void Matrix4PlaceSse2(const Matrix4& m, const Vector3* p, float w, Vector3* out,
                      std::size_t n);
void QuaternionProductSse2(const Quaternion* a, const Quaternion* b,
                           Quaternion* out, std::size_t n);
void ToMatrixSse2(const Quaternion* q, Matrix3* out, std::size_t n);
void TurnSse2(const Quaternion* q, const Vector3* v, Vector3* out,
              std::size_t n);
void TurnManySse2(const Quaternion& q, const Vector3* v, Vector3* out,
                  std::size_t n);
#endif

#if defined(GEOMETRY_CPU_DISPATCH)
extern const Loops kAvx2Loops;
extern const Loops kAvx512Loops;

// The hand-written AVX2 kernels of kAvx2Loops.
void DotAvx2(const Vector3* a, const Vector3* b, float* out, std::size_t n);
void CrossAvx2(const Vector3* a, const Vector3* b, Vector3* out, std::size_t n);
void Matrix3ProductAvx2(const Matrix3* a, const Matrix3* b, Matrix3* out,
                        std::size_t n);
void Matrix3TransformAvx2(const Matrix3* m, const Vector3* v, Vector3* out,
                          std::size_t n);
void Matrix4ProductAvx2(const Matrix4* a, const Matrix4* b, Matrix4* out,
                        std::size_t n);
void Matrix4TransformAvx2(const Matrix4* m, const Vector4* v, Vector4* out,
                          std::size_t n);
void Matrix4PlaceAvx2(const Matrix4& m, const Vector3* p, float w, Vector3* out,
                      std::size_t n);
void QuaternionProductAvx2(const Quaternion* a, const Quaternion* b,
                           Quaternion* out, std::size_t n);
void ToMatrixAvx2(const Quaternion* q, Matrix3* out, std::size_t n);
void TurnAvx2(const Quaternion* q, const Vector3* v, Vector3* out,
              std::size_t n);
void TurnManyAvx2(const Quaternion& q, const Vector3* v, Vector3* out,
                  std::size_t n);

// The hand-written AVX-512 kernels of kAvx512Loops.
void DotAvx512(const Vector3* a, const Vector3* b, float* out, std::size_t n);
void CrossAvx512(const Vector3* a, const Vector3* b, Vector3* out,
                 std::size_t n);
void Matrix3ProductAvx512(const Matrix3* a, const Matrix3* b, Matrix3* out,
                          std::size_t n);
void Matrix3TransformAvx512(const Matrix3* m, const Vector3* v, Vector3* out,
                            std::size_t n);
void Matrix4ProductAvx512(const Matrix4* a, const Matrix4* b, Matrix4* out,
                          std::size_t n);
void Matrix4TransformAvx512(const Matrix4* m, const Vector4* v, Vector4* out,
                            std::size_t n);
void Matrix4PlaceAvx512(const Matrix4& m, const Vector3* p, float w,
                        Vector3* out, std::size_t n);
void QuaternionProductAvx512(const Quaternion* a, const Quaternion* b,
                             Quaternion* out, std::size_t n);
void ToMatrixAvx512(const Quaternion* q, Matrix3* out, std::size_t n);
void TurnAvx512(const Quaternion* q, const Vector3* v, Vector3* out,
                std::size_t n);
void TurnManyAvx512(const Quaternion& q, const Vector3* v, Vector3* out,
                    std::size_t n);
#endif

// The widest set of loops this CPU runs, chosen on the first call.
const Loops& ChosenLoops();

// Every set of loops this CPU runs, with its name ("baseline", "AVX2",
// "AVX-512"), the baseline first and the chosen set last: for the tests,
// tools and benchmarks that run them all, not only the chosen one.
struct NamedLoops {
  const char* name;
  const Loops* loops;
};
struct LoopSets {
  NamedLoops set[3];
  std::size_t count;
  const NamedLoops* begin() const { return set; }
  const NamedLoops* end() const { return set + count; }
};
LoopSets LoopSetsThisCpuRuns();

// The loops work through their arrays in blocks of this many items, each
// quantity of a block in its own array, so that the items of a block run side
// by side in vector registers.
constexpr std::size_t kBlock = 16;

// The number of items of the block starting at item i of n.
GEOMETRY_ALWAYS_INLINE inline std::size_t BlockSize(std::size_t i,
                                                    std::size_t n) {
  return n - i < kBlock ? n - i : kBlock;
}

namespace {

// The loops' policy for handing on roundings (geometry/numeric.h): the bare
// conversion, with nothing to keep the optimiser from running items side by
// side. It is internal to each source that includes this header, and so is
// every formula instantiated on it.
struct Plain {
  // The items of a loop run side by side in the lanes of vector registers.
  static constexpr bool kItemsSideBySide = true;
  GEOMETRY_ALWAYS_INLINE static float Rounded(double d) {
    return static_cast<float>(d);
  }
  GEOMETRY_ALWAYS_INLINE static double Unfused(double product) {
    return product;
  }
  template <typename T>
  GEOMETRY_ALWAYS_INLINE static T Held(T lanes) {
    return lanes;
  }
};

}  // namespace

}  // namespace geometry::detail

#endif  // GEOMETRY_LOOPS_H
