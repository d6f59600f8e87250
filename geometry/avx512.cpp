// The kernels for AVX-512 (geometry/loops.h), eight lanes of doubles at a
// time. The 4x4 matrix kernels put two groups of a product, or the products
// of two items with their vectors, side by side; the 3x3 matrix, vector,
// point and quaternion kernels take eight items apart into one vector per
// element or component, one item per lane, and put the results together
// again (the ends of arrays go one or two items at a time). Each lane is still
// its own element's sum in the formula's order; every product is of two floats,
// exact in double, so a multiply-add of one with the running sum rounds exactly
// as the addition would. Built with AVX-512's flags, and chosen only where the
// CPU runs them.
#include <immintrin.h>

#include "geometry/kernel_formulas.h"
#include "geometry/loops.h"

namespace geometry::detail {

#if !defined(__clang__)
// GCC 12 warns inside its own AVX-512 conversion and permutation intrinsics
// (their undefined pass-through operand), not about code here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The instructions of the kernels' formulas (geometry/kernel_formulas.h).
template <>
struct LaneOps<8> {
  using V = __m512d;
  GEOMETRY_ALWAYS_INLINE static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  GEOMETRY_ALWAYS_INLINE static V MulAdd(V a, V b, V c) {
    return _mm512_fmadd_pd(a, b, c);
  }
  GEOMETRY_ALWAYS_INLINE static V MulSub(V a, V b, V c) {
    return _mm512_fmsub_pd(a, b, c);
  }
  GEOMETRY_ALWAYS_INLINE static V Broadcast(double d) {
    return _mm512_set1_pd(d);
  }
  GEOMETRY_ALWAYS_INLINE static V Negated(V a) {
    return _mm512_castsi512_pd(_mm512_xor_si512(
        _mm512_castpd_si512(a),
        _mm512_set1_epi64(static_cast<long long>(1ull << 63))));
  }
  GEOMETRY_ALWAYS_INLINE static V RoundedToFloat(V a) {
    return _mm512_cvtps_pd(_mm512_cvtpd_ps(a));
  }
};

namespace {

// Element k of each half of eight lanes, in all four lanes of its half.
template <int k>
GEOMETRY_ALWAYS_INLINE inline __m512d Spread(__m512d v) {
  return _mm512_permutex_pd(v, k * 0x55);
}

// The 3x3 forms use four lanes per group, the fourth always 0 * 0: index k
// into two groups of three widened floats whose lanes 6 and 7 are zero.
GEOMETRY_ALWAYS_INLINE inline __m512i Pick3(long long k) {
  return _mm512_set_epi64(7, 3 + k, 3 + k, 3 + k, 6, k, k, k);
}

// Two groups of three floats, at p and q, widened into lanes 0-2 and 4-6.
GEOMETRY_ALWAYS_INLINE inline __m512d Threes(const float* p, const float* q) {
  return _mm512_cvtps_pd(
      _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_maskz_loadu_ps(0x7, p)),
                           _mm_maskz_loadu_ps(0x7, q), 1));
}

// Two groups of four floats, at p and q, widened into lanes 0-3 and 4-7.
// Each is loaded into both halves and the two blended: inserting one half
// into the other takes the unit the conversions need (7 % slower for the
// matrix-vector product). With p = q, one load into both halves.
GEOMETRY_ALWAYS_INLINE inline __m512d Fours(const float* p, const float* q) {
  return _mm512_cvtps_pd(_mm256_blend_ps(
      _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p)),
      _mm256_broadcast_ps(reinterpret_cast<const __m128*>(q)), 0xF0));
}

// The six results in lanes 0-2 and 4-6 of sums, rounded, stored at p.
GEOMETRY_ALWAYS_INLINE inline void StoreSix(float* p, __m512d sums) {
  const __m256 packed = _mm256_permutexvar_ps(
      _mm256_set_epi32(7, 3, 6, 5, 4, 2, 1, 0), _mm512_cvtpd_ps(sums));
  _mm256_mask_storeu_ps(p, 0x3F, packed);
}

// The low and the high eight floats of v, widened.
GEOMETRY_ALWAYS_INLINE inline void Widened(__m512 v, __m512d& low,
                                           __m512d& high) {
  low = _mm512_cvtps_pd(_mm512_castps512_ps256(v));
  high = _mm512_cvtps_pd(
      _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)));
}

// low and high rounded to floats, into the low and the high eight floats of
// one vector: the reverse of Widened.
GEOMETRY_ALWAYS_INLINE inline __m512 Narrowed(__m512d low, __m512d high) {
  return _mm512_castpd_ps(_mm512_insertf64x4(
      _mm512_castpd256_pd512(_mm256_castps_pd(_mm512_cvtpd_ps(low))),
      _mm256_castps_pd(_mm512_cvtpd_ps(high)), 1));
}

// Eight quaternions, 32 floats, float 4 j + c component c of item j: taken
// apart into four vectors of eight widened components.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsApart(const Quaternion* item,
                                                    __m512d (&c)[4]) {
  const __m512i take[4] = {
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 28, 24, 20, 16, 12, 8, 4, 0),
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 29, 25, 21, 17, 13, 9, 5, 1),
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 30, 26, 22, 18, 14, 10, 6, 2),
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 31, 27, 23, 19, 15, 11, 7, 3)};
  const float* in = &item->w;
  const __m512 first = _mm512_loadu_ps(in);
  const __m512 second = _mm512_loadu_ps(in + 16);
  for (int k = 0; k < 4; ++k) {
    c[k] = _mm512_cvtps_pd(
        _mm512_castps512_ps256(_mm512_permutex2var_ps(first, take[k], second)));
  }
}

// Eight quaternions put together again from four vectors of results.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsTogether(const __m512d (&c)[4],
                                                       Quaternion* item) {
  // Of w and x (0-7, 8-15) and y and z (16-23, 24-31), items 0-3 and 4-7.
  const __m512i give[2] = {_mm512_set_epi32(27, 19, 11, 3, 26, 18, 10, 2, 25,
                                            17, 9, 1, 24, 16, 8, 0),
                           _mm512_set_epi32(31, 23, 15, 7, 30, 22, 14, 6, 29,
                                            21, 13, 5, 28, 20, 12, 4)};
  __m512 pair[2];
  for (int k = 0; k < 2; ++k) pair[k] = Narrowed(c[2 * k], c[2 * k + 1]);
  float* to = &item->w;
  _mm512_storeu_ps(to, _mm512_permutex2var_ps(pair[0], give[0], pair[1]));
  _mm512_storeu_ps(to + 16, _mm512_permutex2var_ps(pair[0], give[1], pair[1]));
}

// Eight Vector3s, 24 floats, float 3 j + c component c of item j: taken apart
// into three vectors of eight widened components, and put together again from
// three vectors of results.
GEOMETRY_ALWAYS_INLINE inline void VectorsApart(const Vector3* item,
                                                __m512d (&c)[3]) {
  const __m512i take[3] = {
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 21, 18, 15, 12, 9, 6, 3, 0),
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 22, 19, 16, 13, 10, 7, 4, 1),
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 23, 20, 17, 14, 11, 8, 5, 2)};
  const float* in = &item->x;
  const __m512 first = _mm512_loadu_ps(in);
  const __m512 rest = _mm512_castps256_ps512(_mm256_loadu_ps(in + 16));
  GEOMETRY_UNROLLED
  for (int k = 0; k < 3; ++k) {
    c[k] = _mm512_cvtps_pd(
        _mm512_castps512_ps256(_mm512_permutex2var_ps(first, take[k], rest)));
  }
}

GEOMETRY_ALWAYS_INLINE inline void VectorsTogether(const __m512d (&c)[3],
                                                   Vector3* item) {
  // The results' x, y and z at 0-7, 8-15 and 16-23 of two vectors.
  const __m512i give_low =
      _mm512_set_epi32(5, 20, 12, 4, 19, 11, 3, 18, 10, 2, 17, 9, 1, 16, 8, 0);
  const __m512i give_high =
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 23, 15, 7, 22, 14, 6, 21, 13);
  const __m512 xy = Narrowed(c[0], c[1]);
  const __m512 z = _mm512_castps256_ps512(_mm512_cvtpd_ps(c[2]));
  float* to = &item->x;
  _mm512_storeu_ps(to, _mm512_permutex2var_ps(xy, give_low, z));
  _mm256_storeu_ps(to + 16, _mm512_castps512_ps256(
                                _mm512_permutex2var_ps(xy, give_high, z)));
}

// Four rows of four floats in each 128-bit lane of r[0] to r[3] transposed
// lane by lane: lane L of r[i] then holds float L 4 + i of the four rows.
GEOMETRY_ALWAYS_INLINE inline void TransposeLanes(__m512 (&r)[4]) {
  const __m512 t0 = _mm512_unpacklo_ps(r[0], r[1]);
  const __m512 t1 = _mm512_unpackhi_ps(r[0], r[1]);
  const __m512 t2 = _mm512_unpacklo_ps(r[2], r[3]);
  const __m512 t3 = _mm512_unpackhi_ps(r[2], r[3]);
  r[0] = _mm512_shuffle_ps(t0, t2, 0x44);
  r[1] = _mm512_shuffle_ps(t0, t2, 0xEE);
  r[2] = _mm512_shuffle_ps(t1, t3, 0x44);
  r[3] = _mm512_shuffle_ps(t1, t3, 0xEE);
}

// Lane L of a, then lane L of b, as eight floats. Lanes 0 and 1 are in the
// low halves, which one shuffle of 256 bits puts side by side: a permutation
// of 512 bits overwrites a source and holds its index in a register, and
// with one for each the 3x3 products' loop spilled registers to the stack.
template <int L>
GEOMETRY_ALWAYS_INLINE inline __m256 LanePair(__m512 a, __m512 b) {
  if constexpr (L < 2) {
    return _mm256_shuffle_f32x4(_mm512_castps512_ps256(a),
                                _mm512_castps512_ps256(b), L | (L << 1));
  } else {
    const __m512i take = _mm512_set_epi32(
        0, 0, 0, 0, 0, 0, 0, 0, 19 + 4 * L, 18 + 4 * L, 17 + 4 * L, 16 + 4 * L,
        3 + 4 * L, 2 + 4 * L, 1 + 4 * L, 4 * L);
    return _mm512_castps512_ps256(_mm512_permutex2var_ps(a, take, b));
  }
}

// Sixteen quaternions, 64 floats: taken apart into two sets of four vectors
// of eight widened components, component k of eight items in c[0][k] and of
// the other eight in c[1][k]. Transposed within 128-bit lanes only, so the
// items are in the order 0, 4, 8, 12, 1, 5, 9, 13 and 2, 6, 10, 14, 3, 7,
// 11, 15; QuaternionsTogether16 puts them back in theirs.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsApart16(const Quaternion* item,
                                                      __m512d (&c)[2][4]) {
  const float* in = &item->w;
  __m512 r[4];
  for (int k = 0; k < 4; ++k) r[k] = _mm512_loadu_ps(in + 16 * k);
  TransposeLanes(r);
  for (int k = 0; k < 4; ++k) Widened(r[k], c[0][k], c[1][k]);
}

// Sixteen quaternions put together again from results in the order of
// QuaternionsApart16.
GEOMETRY_ALWAYS_INLINE inline void QuaternionsTogether16(
    const __m512d (&c)[2][4], Quaternion* item) {
  __m512 r[4];
  for (int k = 0; k < 4; ++k) r[k] = Narrowed(c[0][k], c[1][k]);
  TransposeLanes(r);
  float* to = &item->w;
  for (int k = 0; k < 4; ++k) _mm512_storeu_ps(to + 16 * k, r[k]);
}

// Eight 3x3 matrices, 72 floats, float 9 j + k element k of item j: taken
// apart into nine vectors of eight widened elements, element k of item j in
// lane j of e[k]. Each item's nine floats are loaded into a vector of their
// own, those of items 0-3 and of items 4-7 transposed within 128-bit lanes,
// and the four items' quarters of each element put side by side.
GEOMETRY_ALWAYS_INLINE inline void MatricesApart(const Matrix3* item,
                                                 __m512d (&e)[9]) {
  const float* in = item->m;
  __m512 r[2][4];
  GEOMETRY_UNROLLED
  for (int j = 0; j < 8; ++j) {
    r[j / 4][j % 4] = j < 7 ? _mm512_loadu_ps(in + 9 * j)
                            : _mm512_maskz_loadu_ps(0x1FF, in + 9 * j);
  }
  TransposeLanes(r[0]);
  TransposeLanes(r[1]);
  // Element 4 L + i is lane L of r[.][i].
  GEOMETRY_UNROLLED
  for (int i = 0; i < 4; ++i) {
    e[i] = _mm512_cvtps_pd(LanePair<0>(r[0][i], r[1][i]));
    e[4 + i] = _mm512_cvtps_pd(LanePair<1>(r[0][i], r[1][i]));
  }
  e[8] = _mm512_cvtps_pd(LanePair<2>(r[0][0], r[1][0]));
}

// Where the nine elements of eight 3x3 matrices go among their 72 floats:
// element k of item j is lane j of result k, and results 2 i and 2 i + 1 are
// packed into one vector (i = 0 to 3; result 8 alone in the fifth). Output
// vector o, floats 16 o to 16 o + 15, takes from the first two packed vectors
// (first index), from the next two (second, where second_mask has the lane)
// and from the fifth (third, where third_mask has it).
struct MatrixScatter {
  int first[5][16], second[5][16], third[5][16];
  unsigned short second_mask[5], third_mask[5];
};

constexpr MatrixScatter MakeMatrixScatter() {
  MatrixScatter s{};
  for (int o = 0; o < 5; ++o) {
    for (int i = 0; i < 16; ++i) {
      const int f = 16 * o + i;
      if (f >= 72) continue;
      const int j = f / 9, k = f % 9;
      const int packed = k / 2, lane = (k % 2) * 8 + j;
      const int index = (packed % 2) * 16 + lane;
      if (packed < 2) {
        s.first[o][i] = index;
      } else if (packed < 4) {
        s.second[o][i] = index;
        s.second_mask[o] |= static_cast<unsigned short>(1u << i);
      } else {
        s.third[o][i] = lane;
        s.third_mask[o] |= static_cast<unsigned short>(1u << i);
      }
    }
  }
  return s;
}

constexpr MatrixScatter kMatrixScatter = MakeMatrixScatter();

GEOMETRY_ALWAYS_INLINE inline __m512i Indices(const int (&index)[16]) {
  return _mm512_loadu_si512(index);
}

// Eight 3x3 matrices put together again from nine vectors of results: each
// pair rounded to float and packed into one vector (result 8 alone in the
// fifth), then scattered to their places.
GEOMETRY_ALWAYS_INLINE inline void MatricesTogether(const __m512d (&e)[9],
                                                    Matrix3* item) {
  __m512 packed[5];
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k) packed[k] = Narrowed(e[2 * k], e[2 * k + 1]);
  packed[4] = _mm512_castps256_ps512(_mm512_cvtpd_ps(e[8]));
  float* to = item->m;
  const MatrixScatter& s = kMatrixScatter;
  for (int o = 0; o < 5; ++o) {
    __m512 v =
        _mm512_permutex2var_ps(packed[0], Indices(s.first[o]), packed[1]);
    v = _mm512_mask_mov_ps(
        v, s.second_mask[o],
        _mm512_permutex2var_ps(packed[2], Indices(s.second[o]), packed[3]));
    v = _mm512_mask_mov_ps(
        v, s.third_mask[o],
        _mm512_permutexvar_ps(Indices(s.third[o]), packed[4]));
    if (o < 4) {
      _mm512_storeu_ps(to + 16 * o, v);
    } else {
      _mm256_storeu_ps(to + 64, _mm512_castps512_ps256(v));
    }
  }
}

// The nine vectors of results of eight 3x3 matrices rounded to float, to be
// stored item by item: element k of items 0-3 in the low 128-bit lane of
// element[k], of items 4-7 in the high.
struct NarrowedMatrices {
  __m256 element[9];
};

GEOMETRY_ALWAYS_INLINE inline void ElementsNarrowed(const __m512d (&e)[9],
                                                    NarrowedMatrices& p) {
  GEOMETRY_UNROLLED
  for (int k = 0; k < 9; ++k) p.element[k] = _mm512_cvtpd_ps(e[k]);
}

// The eight matrices stored item by item, the reverse of MatricesApart: the
// lanes moved whole so that lane L of r[h][i] holds element 4 L + i of items
// 4 h to 4 h + 3, transposed within lanes into one vector per item, and each
// item's nine floats stored alone (fewer permutations than MatricesTogether's
// scatter, and more stores: the faster of the two for the products, not for
// ToMatrix).
GEOMETRY_ALWAYS_INLINE inline void StoredByItem(const NarrowedMatrices& p,
                                                Matrix3* item) {
  const __m256(&e)[9] = p.element;
  __m512 r[2][4];
  GEOMETRY_UNROLLED
  for (int i = 0; i < 4; ++i) {
    r[0][i] = _mm512_castps256_ps512(_mm256_shuffle_f32x4(e[i], e[4 + i], 0));
    r[1][i] = _mm512_castps256_ps512(_mm256_shuffle_f32x4(e[i], e[4 + i], 3));
  }
  // Element 8 in lane 2 of r[0][0] and r[1][0].
  const __m512 last = _mm512_castps256_ps512(e[8]);
  r[0][0] = _mm512_shuffle_f32x4(r[0][0], last, 0x04);
  r[1][0] = _mm512_shuffle_f32x4(r[1][0], last, 0x14);
  TransposeLanes(r[0]);
  TransposeLanes(r[1]);
  float* to = item->m;
  GEOMETRY_UNROLLED
  for (int j = 0; j < 8; ++j)
    _mm512_mask_storeu_ps(to + 9 * j, 0x1FF, r[j / 4][j % 4]);
}

}  // namespace

void DotAvx512(const Vector3* a, const Vector3* b, float* out, std::size_t n) {
  // Eight at a time, their x, y and z taken apart into three vectors.
  DotProducts<8>(
      a, b, out, n,
      [](const Vector3* v, __m512d(&c)[3]) { VectorsApart(v, c); },
      [](float* f, __m512d d) { _mm256_storeu_ps(f, _mm512_cvtpd_ps(d)); });
}

void CrossAvx512(const Vector3* a, const Vector3* b, Vector3* out,
                 std::size_t n) {
  // Sixteen at a time, two sets of eight lanes, then eight, taken apart into
  // three vectors and put together again.
  CrossProducts<8, 2>(
      a, b, out, n,
      [](const Vector3* v, __m512d(&c)[3]) { VectorsApart(v, c); },
      [](const __m512d(&c)[3], Vector3* v) { VectorsTogether(c, v); });
}

void Matrix4ProductAvx512(const Matrix4* a, const Matrix4* b, Matrix4* out,
                          std::size_t n) {
  // Each item's factors are widened, and the left factor's elements spread
  // over the lanes, while the item before is multiplied.
  struct Taken {
    __m512d group[4], factor[2][4];
  };
  TakenAhead<Taken, 1>(
      0, n,
      [&](std::size_t item, Taken& t) GEOMETRY_INLINE_LAMBDA {
        const float* x = a[item].m;
        const float* y = b[item].m;
        // Group k of the right factor, in both halves; element k of groups
        // 2i and 2i + 1 of the left factor, in all lanes of their halves.
        GEOMETRY_UNROLLED
        for (int k = 0; k < 4; ++k) t.group[k] = Fours(y + 4 * k, y + 4 * k);
        GEOMETRY_UNROLLED
        for (int i = 0; i < 2; ++i) {
          const __m512d left = _mm512_cvtps_pd(_mm256_loadu_ps(x + 8 * i));
          t.factor[i][0] = Spread<0>(left);
          t.factor[i][1] = Spread<1>(left);
          t.factor[i][2] = Spread<2>(left);
          t.factor[i][3] = Spread<3>(left);
        }
      },
      [&](const Taken& t, std::size_t item) GEOMETRY_INLINE_LAMBDA {
        __m256 groups[2];
        GEOMETRY_UNROLLED
        for (int i = 0; i < 2; ++i)
          groups[i] = _mm512_cvtpd_ps(SumOfProducts(t.factor[i], t.group));
        _mm256_storeu_ps(out[item].m, groups[0]);
        _mm256_storeu_ps(out[item].m + 8, groups[1]);
      });
}

void Matrix3ProductAvx512(const Matrix3* a, const Matrix3* b, Matrix3* out,
                          std::size_t n) {
  // Eight products at a time, one lane each, taken apart into elements and
  // put together again: the next step's products computed and rounded
  // before this step's are stored in their places (both factors taken
  // apart ahead would not fit the registers). Every item of a step is read
  // before any of its results is written, so an output may be an input.
  std::size_t item = TakenAhead<NarrowedMatrices, 8>(
      0, n,
      [&](std::size_t step, NarrowedMatrices& p) GEOMETRY_INLINE_LAMBDA {
        __m512d x[9], y[9], r[9];
        MatricesApart(a + step, x);
        MatricesApart(b + step, y);
        // Element 3i + j: a[3i + k] * b[3k + j] summed over k.
        GEOMETRY_UNROLLED
        for (int i = 0; i < 3; ++i) {
          const __m512d factor[3] = {x[3 * i], x[3 * i + 1], x[3 * i + 2]};
          GEOMETRY_UNROLLED
          for (int j = 0; j < 3; ++j) {
            const __m512d group[3] = {y[j], y[3 + j], y[6 + j]};
            r[3 * i + j] = SumOfProducts(factor, group);
          }
        }
        ElementsNarrowed(r, p);
      },
      [&](const NarrowedMatrices& p, std::size_t step)
          GEOMETRY_INLINE_LAMBDA { StoredByItem(p, out + step); });
  // The rest one at a time, the two halves of the lanes each a group of the
  // product.
  for (; item < n; ++item) {
    const float* x = a[item].m;
    const float* y = b[item].m;
    // Group k of the right factor, in both halves.
    __m512d group[3];
    for (int k = 0; k < 3; ++k) group[k] = Threes(y + 3 * k, y + 3 * k);
    // Groups 0 and 1 of the left factor, then group 2 (and zeros).
    const __m512d left[2] = {
        _mm512_cvtps_pd(_mm256_maskz_loadu_ps(0x3F, x)),
        _mm512_cvtps_pd(_mm256_maskz_loadu_ps(0x07, x + 6))};
    __m512d sum[2];
    for (int i = 0; i < 2; ++i) {
      __m512d factor[3];
      for (int k = 0; k < 3; ++k)
        factor[k] = _mm512_permutexvar_pd(Pick3(k), left[i]);
      sum[i] = SumOfProducts(factor, group);
    }
    StoreSix(out[item].m, sum[0]);
    _mm256_mask_storeu_ps(out[item].m + 6, 0x07, _mm512_cvtpd_ps(sum[1]));
  }
}

void Matrix3TransformAvx512(const Matrix3* m, const Vector3* v, Vector3* out,
                            std::size_t n) {
  // Eight at a time, one lane each.
  std::size_t i = TransformedVectors<8>(
      m, v, out, n,
      [](const Matrix3* p, __m512d(&e)[9]) { MatricesApart(p, e); },
      [](const Vector3* q, __m512d(&c)[3]) { VectorsApart(q, c); },
      [](const __m512d(&c)[3], Vector3* q) { VectorsTogether(c, q); });
  // Then two at a time, one item in each half of the lanes.
  for (; i + 2 <= n; i += 2) {
    const __m512d vectors =
        _mm512_cvtps_pd(_mm256_maskz_loadu_ps(0x3F, &v[i].x));
    __m512d group[3], factor[3];
    for (int k = 0; k < 3; ++k) {
      group[k] = Threes(m[i].m + 3 * k, m[i + 1].m + 3 * k);
      factor[k] = _mm512_permutexvar_pd(Pick3(k), vectors);
    }
    StoreSix(&out[i].x, SumOfProducts(factor, group));
  }
  for (; i < n; ++i) out[i] = TransformOf<Plain>(m[i], v[i]);
}

namespace {

// The products m[0] v[0] and m[1] v[1], one in each half of the lanes: taken
// apart into both vectors, widened, and group k of both matrices; then lanes
// 0-3 of each factor take a component of the first vector, lanes 4-7 that of
// the second.
struct PairTaken {
  __m512d vectors, group[4];
};

GEOMETRY_ALWAYS_INLINE inline void PairApart(const Matrix4* m, const Vector4* v,
                                             PairTaken& t) {
  t.vectors = _mm512_cvtps_pd(_mm256_loadu_ps(&v->x));
  GEOMETRY_UNROLLED
  for (int k = 0; k < 4; ++k)
    t.group[k] = Fours(m[0].m + 4 * k, m[1].m + 4 * k);
}

GEOMETRY_ALWAYS_INLINE inline void PairTransformed(const PairTaken& t,
                                                   Vector4* out) {
  const __m512d factor[4] = {Spread<0>(t.vectors), Spread<1>(t.vectors),
                             Spread<2>(t.vectors), Spread<3>(t.vectors)};
  _mm256_storeu_ps(&out->x, _mm512_cvtpd_ps(SumOfProducts(factor, t.group)));
}

}  // namespace

void Matrix4TransformAvx512(const Matrix4* m, const Vector4* v, Vector4* out,
                            std::size_t n) {
  // Two pairs a step, the next step's taken apart first.
  struct Taken {
    PairTaken pair[2];
  };
  std::size_t i = TakenAhead<Taken, 4>(
      0, n,
      [&](std::size_t k, Taken& t) GEOMETRY_INLINE_LAMBDA {
        PairApart(m + k, v + k, t.pair[0]);
        PairApart(m + k + 2, v + k + 2, t.pair[1]);
      },
      [&](const Taken& t, std::size_t k) GEOMETRY_INLINE_LAMBDA {
        PairTransformed(t.pair[0], out + k);
        PairTransformed(t.pair[1], out + k + 2);
      });
  if (i + 2 <= n) {
    PairTaken last;
    PairApart(m + i, v + i, last);
    PairTransformed(last, out + i);
    i += 2;
  }
  for (; i < n; ++i) out[i] = TransformOf<Plain>(m[i], v[i]);
}

void Matrix4PlaceAvx512(const Matrix4& m, const Vector3* p, float w,
                        Vector3* out, std::size_t n) {
  // Sixteen points at a time, two sets of eight lanes, then eight, their x, y
  // and z taken apart into three vectors.
  PlacedPoints<8, 2>(
      m, p, w, out, n,
      [](const Vector3* q, __m512d(&c)[3]) { VectorsApart(q, c); },
      [](const __m512d(&c)[3], Vector3* q) { VectorsTogether(c, q); });
}

void QuaternionProductAvx512(const Quaternion* a, const Quaternion* b,
                             Quaternion* out, std::size_t n) {
  // Sixteen products at a time, eight lanes each of two sets, then eight,
  // taken apart into components and put together again.
  struct Taken {
    __m512d p[2][4], q[2][4];
  };
  const std::size_t i = TakenAhead<Taken, 16>(
      0, n,
      [&](std::size_t k, Taken& t) GEOMETRY_INLINE_LAMBDA {
        QuaternionsApart16(a + k, t.p);
        QuaternionsApart16(b + k, t.q);
      },
      [&](const Taken& t, std::size_t k) GEOMETRY_INLINE_LAMBDA {
        __m512d r[2][4];
        HamiltonLanes(t.p[0], t.q[0], r[0]);
        HamiltonLanes(t.p[1], t.q[1], r[1]);
        QuaternionsTogether16(r, out + k);
      });
  QuaternionProducts<8>(
      a, b, out, i, n,
      [](const Quaternion* q, __m512d(&c)[4]) { QuaternionsApart(q, c); },
      [](const __m512d(&c)[4], Quaternion* q) { QuaternionsTogether(c, q); });
}

void TurnAvx512(const Quaternion* q, const Vector3* v, Vector3* out,
                std::size_t n) {
  // Eight at a time, one lane each, taken apart into components and put
  // together again.
  EachTurned<8>(
      q, v, out, n,
      [](const Quaternion* item, __m512d(&c)[4]) { QuaternionsApart(item, c); },
      [](const Vector3* item, __m512d(&c)[3]) { VectorsApart(item, c); },
      [](const __m512d(&c)[3], Vector3* item) { VectorsTogether(c, item); });
}

void TurnManyAvx512(const Quaternion& q, const Vector3* v, Vector3* out,
                    std::size_t n) {
  // Eight at a time, one lane each, the quaternion's components in every
  // lane.
  AllTurned<8>(
      q, v, out, n,
      [](const Vector3* item, __m512d(&c)[3]) { VectorsApart(item, c); },
      [](const __m512d(&c)[3], Vector3* item) { VectorsTogether(c, item); });
}

void ToMatrixAvx512(const Quaternion* q, Matrix3* out, std::size_t n) {
  // Eight quaternions at a time, one lane each: their components taken apart,
  // the nine elements computed lane by lane, and scattered to their places.
  RotationMatrices<8>(
      q, out, n,
      [](const Quaternion* item, __m512d(&c)[4]) { QuaternionsApart(item, c); },
      [](const __m512d(&e)[9], Matrix3* m) { MatricesTogether(e, m); });
}

}  // namespace geometry::detail
