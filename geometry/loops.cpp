// The portable loops over arrays, built once per instruction set: without
// GEOMETRY_LOOPS_AVX2 or GEOMETRY_LOOPS_AVX512 for the baseline, with one of
// them for that set (geometry/loops.h). Each loop applies the same formula
// as the single operation, on the Plain policy.
#include "geometry/loops.h"

#include "geometry/trigonometry.h"

namespace geometry::detail {
namespace {

// The baseline loops on x86 with SSE2 arithmetic (GCC and clang), where the
// single operations compute two lanes at a time in SSE2 registers: the dot
// and cross products, lengths, normalisation, the quaternion product, the
// rotation matrices, the 3x3 matrix-vector product and the points come from
// the SSE2 kernels (sse2.cpp), two items at a time; for the products of 4x4
// and 3x3 matrices, the 4x4 matrix-vector products, Rotate and Slerp, whose
// portable loops the compiler made slower than the single operations, the
// loop applies the single operation item by item (the same formula, so the
// same bits).
#if !defined(GEOMETRY_LOOPS_AVX512) && !defined(GEOMETRY_LOOPS_AVX2) && \
    defined(GEOMETRY_SSE2_KERNELS)
#define GEOMETRY_BASELINE_SSE2 1
#endif

// The loops of the baseline without those kernels, which the other sets
// take from kernels of their own.
#if !defined(GEOMETRY_LOOPS_AVX512) && !defined(GEOMETRY_LOOPS_AVX2) && \
    !defined(GEOMETRY_BASELINE_SSE2)
#define GEOMETRY_PORTABLE_ONLY 1
#endif

#if defined(GEOMETRY_PORTABLE_ONLY)
void DotLoop(const Vector3* a, const Vector3* b, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = DotOf<Plain>(a[i], b[i]);
}

void CrossLoop(const Vector3* a, const Vector3* b, Vector3* out,
               std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = CrossOf<Plain>(a[i], b[i]);
}
#endif

#if !defined(GEOMETRY_BASELINE_SSE2)
void LengthLoop(const Vector3* v, float* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = ApproximateLength<Plain>(v[i].x, v[i].y, v[i].z);
}

void NormalizeLoop(Vector3* v, std::size_t n) {
#if defined(GEOMETRY_LOOPS_AVX512)
  // A block at a time, in two passes: FastInvSqrt of the squared lengths,
  // then the scaling. GCC vectorises these two passes for AVX-512 into code
  // that takes 0.6 of the time of its code for one (side by side); for AVX2
  // one pass is the faster.
  for (std::size_t i = 0; i < n; i += kBlock) {
    const std::size_t m = BlockSize(i, n);
    float f[kBlock];
    for (std::size_t j = 0; j < m; ++j) {
      const Vector3& u = v[i + j];
      f[j] = InvSqrtOf<Plain>(SquaredLength<Plain>(u.x, u.y, u.z));
    }
    for (std::size_t j = 0; j < m; ++j) {
      Vector3& u = v[i + j];
      ScaleBy<Plain>(f[j], u.x, u.y, u.z);
    }
  }
#else
  for (std::size_t i = 0; i < n; ++i)
    ScaleToApproximateUnit<Plain>(v[i].x, v[i].y, v[i].z);
#endif
}
#endif

#if defined(GEOMETRY_PORTABLE_ONLY)
void QuaternionProductLoop(const Quaternion* a, const Quaternion* b,
                           Quaternion* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = ProductOf<Plain>(a[i], b[i]);
}
#endif

#if defined(GEOMETRY_PORTABLE_ONLY)
void ToMatrixLoop(const Quaternion* q, Matrix3* out, std::size_t n) {
  // Whole blocks, each element in its own array, then the rest one by one.
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    float e[9][kBlock];
    for (std::size_t j = 0; j < kBlock; ++j) {
      const Matrix3 r = MatrixOf<Plain>(q[i + j]);
      GEOMETRY_UNROLLED
      for (int k = 0; k < 9; ++k) e[k][j] = r.m[k];
    }
    for (std::size_t j = 0; j < kBlock; ++j) {
      GEOMETRY_UNROLLED
      for (int k = 0; k < 9; ++k) out[i + j].m[k] = e[k][j];
    }
  }
  for (; i < n; ++i) out[i] = MatrixOf<Plain>(q[i]);
}
#endif

#if defined(GEOMETRY_PORTABLE_ONLY)
void TurnLoop(const Quaternion* q, const Vector3* v, Vector3* out,
              std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = TurnedBy<Plain>(q[i], v[i]);
}

// out[i] = q.Turn(v[i]); the quaternion is copied first, so that no output
// can change it.
void TurnManyLoop(const Quaternion& q, const Vector3* v, Vector3* out,
                  std::size_t n) {
  const Quaternion p = q;
  for (std::size_t i = 0; i < n; ++i) out[i] = TurnedBy<Plain>(p, v[i]);
}
#endif

void RotateLoop(const float* angle, const Vector3* axis, const Vector3* v,
                Vector3* out, std::size_t n) {
#if defined(GEOMETRY_BASELINE_SSE2)
  for (std::size_t i = 0; i < n; ++i) {
    Quaternion q;
    out[i] = q.Rotate(angle[i], axis[i].x, axis[i].y, axis[i].z, v[i]);
  }
#else
  for (std::size_t i = 0; i < n; i += kBlock) {
    const std::size_t m = BlockSize(i, n);
    float h[kBlock], c[kBlock], s[kBlock];
    for (std::size_t j = 0; j < m; ++j) h[j] = HalfAngle<Plain>(angle[i + j]);
    Cosines<Plain>(h, c, m);
    Sines<Plain>(h, s, m);
    for (std::size_t j = 0; j < m; ++j) {
      const Vector3& a = axis[i + j];
      Quaternion q;
      out[i + j] = Turned<Plain>(c[j], s[j], a.x, a.y, a.z, v[i + j], q);
    }
  }
#endif
}

void SlerpLoop(const Quaternion* from, const Quaternion* to, const float* t,
               Quaternion* out, std::size_t n) {
#if defined(GEOMETRY_BASELINE_SSE2)
  for (std::size_t i = 0; i < n; ++i) Slerp(from[i], to[i], t[i], out[i]);
#else
  for (std::size_t i = 0; i < n; i += kBlock) {
    const std::size_t m = BlockSize(i, n);
    float d[kBlock], theta[kBlock], at_t[kBlock], at_rest[kBlock];
    float sigma[kBlock], sine_t[kBlock], sine_rest[kBlock];
    for (std::size_t j = 0; j < m; ++j)
      d[j] = DotOf<Plain>(from[i + j], to[i + j]);
    for (std::size_t j = 0; j < m; ++j) theta[j] = SingleAcos(d[j]);
    for (std::size_t j = 0; j < m; ++j) {
      at_t[j] = TimesT<Plain>(theta[j], t[i + j]);
      at_rest[j] = TimesRestOfT<Plain>(theta[j], t[i + j]);
    }
    Sines<Plain>(theta, sigma, m);
    Sines<Plain>(at_t, sine_t, m);
    Sines<Plain>(at_rest, sine_rest, m);
    Quaternion r[kBlock];
    for (std::size_t j = 0; j < m; ++j) {
      r[j] = Interpolated<Plain>(from[i + j], to[i + j], sigma[j], sine_t[j],
                                 sine_rest[j]);
    }
    // The ends, the blend and a NaN t as one Slerp each, defined out of line
    // with the baseline's flags; every item is read before its own output is
    // written, so an output may be an input.
    for (std::size_t j = 0; j < m; ++j) {
      const float u = t[i + j];
      if (u > 0.0f && u < 1.0f && !(d[j] >= 1.0f)) {
        out[i + j] = r[j];
      } else {
        Slerp(from[i + j], to[i + j], u, out[i + j]);
      }
    }
  }
#endif
}

#if !defined(GEOMETRY_LOOPS_AVX512) && !defined(GEOMETRY_LOOPS_AVX2)
// The matrix products; AVX-512 and AVX2 have kernels of their own for them.

// out[i] = a[i] * b[i] by the product formula of the matrix type M.
template <typename M, void (*product)(const float*, const float*, float*)>
void ProductLoop(const M* a, const M* b, M* out, std::size_t n) {
#if defined(GEOMETRY_BASELINE_SSE2)
  for (std::size_t i = 0; i < n; ++i) out[i] = a[i] * b[i];
#else
  for (std::size_t i = 0; i < n; ++i) {
    M r;
    product(a[i].m, b[i].m, r.m);
    out[i] = r;
  }
#endif
}

// out[i] = m[i] * v[i] (with the SSE2 kernels, the 4x4 form only).
template <typename M, typename V>
void TransformLoop(const M* m, const V* v, V* out, std::size_t n) {
#if defined(GEOMETRY_BASELINE_SSE2)
  for (std::size_t i = 0; i < n; ++i) out[i] = m[i] * v[i];
#else
  for (std::size_t i = 0; i < n; ++i) out[i] = TransformOf<Plain>(m[i], v[i]);
#endif
}
#endif

// out[i] = m * v[i]; the matrix is copied first, so that no output can
// change it.
void ApplyLoop(const Matrix4& m, const Vector4* v, Vector4* out,
               std::size_t n) {
  const Matrix4 a = m;
#if defined(GEOMETRY_BASELINE_SSE2)
  for (std::size_t i = 0; i < n; ++i) out[i] = a * v[i];
#else
  for (std::size_t i = 0; i < n; ++i) out[i] = TransformOf<Plain>(a, v[i]);
#endif
}

#if defined(GEOMETRY_PORTABLE_ONLY)
// out[i] = the x, y, z of m * (p[i], w).
void PlaceLoop(const Matrix4& m, const Vector3* p, float w, Vector3* out,
               std::size_t n) {
  const Matrix4 a = m;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector4 r = TransformOf<Plain>(a, Vector4(p[i], w));
    out[i] = {r.x, r.y, r.z};
  }
}
#endif

void OrthonormalizeLoop(Matrix3* m, std::size_t n) {
  // Whole blocks, each element in its own array, then the rest one by one.
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    float e[9][kBlock];
    for (std::size_t j = 0; j < kBlock; ++j) {
      GEOMETRY_UNROLLED
      for (int k = 0; k < 6; ++k) e[k][j] = m[i + j].m[k];
    }
    for (std::size_t j = 0; j < kBlock; ++j) {
      Vector3 a(e[0][j], e[1][j], e[2][j]);
      Vector3 b(e[3][j], e[4][j], e[5][j]);
      Vector3 c;
      OrthonormalizeGroups<Plain>(a, b, c);
      e[0][j] = a.x, e[1][j] = a.y, e[2][j] = a.z;
      e[3][j] = b.x, e[4][j] = b.y, e[5][j] = b.z;
      e[6][j] = c.x, e[7][j] = c.y, e[8][j] = c.z;
    }
    for (std::size_t j = 0; j < kBlock; ++j) {
      GEOMETRY_UNROLLED
      for (int k = 0; k < 9; ++k) m[i + j].m[k] = e[k][j];
    }
  }
  for (; i < n; ++i) Orthonormalized<Plain>(m[i].m);
}

void SinesLoop(const float* x, float* out, std::size_t n) {
  float in[kBlock], result[kBlock];
  for (std::size_t i = 0; i < n; ++i) in[i] = x[i];
  Sines<Plain>(in, result, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = result[i];
}

void CosinesLoop(const float* x, float* out, std::size_t n) {
  float in[kBlock], result[kBlock];
  for (std::size_t i = 0; i < n; ++i) in[i] = x[i];
  Cosines<Plain>(in, result, n);
  for (std::size_t i = 0; i < n; ++i) out[i] = result[i];
}

// This set of loops.
constexpr Loops kThisSet = {
#if defined(GEOMETRY_LOOPS_AVX512)
    .dot = DotAvx512,
    .cross = CrossAvx512,
#elif defined(GEOMETRY_LOOPS_AVX2)
    .dot = DotAvx2,
    .cross = CrossAvx2,
#elif defined(GEOMETRY_BASELINE_SSE2)
    .dot = DotSse2,
    .cross = CrossSse2,
#else
    .dot = DotLoop,
    .cross = CrossLoop,
#endif
#if defined(GEOMETRY_BASELINE_SSE2)
    .length = LengthSse2,
    .normalize = NormalizeSse2,
#else
    .length = LengthLoop,
    .normalize = NormalizeLoop,
#endif
#if defined(GEOMETRY_LOOPS_AVX512)
    .quaternion_product = QuaternionProductAvx512,
    .to_matrix = ToMatrixAvx512,
#elif defined(GEOMETRY_LOOPS_AVX2)
    .quaternion_product = QuaternionProductAvx2,
    .to_matrix = ToMatrixAvx2,
#elif defined(GEOMETRY_BASELINE_SSE2)
    .quaternion_product = QuaternionProductSse2,
    .to_matrix = ToMatrixSse2,
#else
    .quaternion_product = QuaternionProductLoop,
    .to_matrix = ToMatrixLoop,
#endif
#if defined(GEOMETRY_LOOPS_AVX512)
    .turn = TurnAvx512,
    .turn_many = TurnManyAvx512,
#elif defined(GEOMETRY_LOOPS_AVX2)
    .turn = TurnAvx2,
    .turn_many = TurnManyAvx2,
#elif defined(GEOMETRY_BASELINE_SSE2)
    .turn = TurnSse2,
    .turn_many = TurnManySse2,
#else
    .turn = TurnLoop,
    .turn_many = TurnManyLoop,
#endif
    .rotate = RotateLoop,
    .slerp = SlerpLoop,
#if defined(GEOMETRY_LOOPS_AVX512)
    .matrix3_product = Matrix3ProductAvx512,
    .matrix3_transform = Matrix3TransformAvx512,
#elif defined(GEOMETRY_LOOPS_AVX2)
    .matrix3_product = Matrix3ProductAvx2,
    .matrix3_transform = Matrix3TransformAvx2,
#else
    .matrix3_product = ProductLoop<Matrix3, Product3<Plain> >,
#if defined(GEOMETRY_BASELINE_SSE2)
    .matrix3_transform = Matrix3TransformSse2,
#else
    .matrix3_transform = TransformLoop<Matrix3, Vector3>,
#endif
#endif
#if defined(GEOMETRY_LOOPS_AVX512)
    .matrix4_product = Matrix4ProductAvx512,
    .matrix4_transform = Matrix4TransformAvx512,
#elif defined(GEOMETRY_LOOPS_AVX2)
    .matrix4_product = Matrix4ProductAvx2,
    .matrix4_transform = Matrix4TransformAvx2,
#else
    .matrix4_product = ProductLoop<Matrix4, Product4<Plain> >,
    .matrix4_transform = TransformLoop<Matrix4, Vector4>,
#endif
    .matrix4_apply = ApplyLoop,
#if defined(GEOMETRY_LOOPS_AVX512)
    .matrix4_place = Matrix4PlaceAvx512,
#elif defined(GEOMETRY_LOOPS_AVX2)
    .matrix4_place = Matrix4PlaceAvx2,
#elif defined(GEOMETRY_BASELINE_SSE2)
    .matrix4_place = Matrix4PlaceSse2,
#else
    .matrix4_place = PlaceLoop,
#endif
    .orthonormalize = OrthonormalizeLoop,
    .sines = SinesLoop,
    .cosines = CosinesLoop,
};

}  // namespace

#if defined(GEOMETRY_LOOPS_AVX512)
const Loops kAvx512Loops = kThisSet;
#elif defined(GEOMETRY_LOOPS_AVX2)
const Loops kAvx2Loops = kThisSet;
#else
const Loops kBaselineLoops = kThisSet;
#endif

}  // namespace geometry::detail
