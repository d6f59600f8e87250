// The formulas of the hand-written kernels (sse2.cpp, avx2.cpp, avx512.cpp;
// not installed), lane by lane, on vectors of doubles of any of their widths,
// and the loops that take items apart into lanes the same way at every width:
// each kernel's file gives LaneOps<lanes> for its vector of that many
// doubles, the instructions that multiply, add and subtract all lanes,
// multiply-add and multiply-subtract (with one rounding, or where the
// instruction set has none, a product and then the sum), and spread a double
// over the lanes. Each lane is its own item's or element's sum in the
// portable formula's order. A product of two widened floats is exact in
// double, so a multiply-add of one with the running sum rounds exactly as
// the addition would: every product after the first of a sum is taken into
// it so.
// (GEOMETRY_REGROUPED_FOR_TESTING, a negative control only, adds the products
// in the formulas' other orders.)
#ifndef GEOMETRY_KERNEL_FORMULAS_H
#define GEOMETRY_KERNEL_FORMULAS_H

#include <cstddef>

#include "geometry/loops.h"
#include "geometry/numeric.h"

// Placed after a lambda's parameters: the lambda is inlined wherever it is
// called. GCC inlines one called from three places at -O3 but not at -O2,
// where TakenAhead's steps then took up to twice the time.
#if defined(__GNUC__)
#define GEOMETRY_INLINE_LAMBDA __attribute__((always_inline))
#else
#define GEOMETRY_INLINE_LAMBDA
#endif

namespace geometry::detail {

// Mul, Add, Sub (a - b), MulAdd (a b + c), MulSub (a b - c) and Broadcast
// on the vectors V of `lanes` doubles; Negated (-a, the sign flipped, exact)
// and RoundedToFloat (each lane rounded to float and widened again) where a
// kernel needs them.
template <int lanes>
struct LaneOps;

// Those of the vector type V.
template <typename V>
using OpsOf = LaneOps<static_cast<int>(sizeof(V) / sizeof(double))>;

// The sum of factor[k] * group[k] over k = 0 to n - 1 in increasing k: the
// portable formulas' LeftToRight.
template <typename V, int n>
GEOMETRY_ALWAYS_INLINE inline V SumOfProducts(const V (&factor)[n],
                                              const V (&group)[n]) {
  using Op = OpsOf<V>;
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  V p[n];
  for (int k = 0; k < n; ++k) p[k] = Op::Mul(factor[k], group[k]);
  if constexpr (n == 3) {
    return Op::Add(p[0], Op::Add(p[1], p[2]));
  } else {
    return Op::Add(Op::Add(p[0], p[1]), Op::Add(p[2], p[3]));
  }
#else
  V sum = Op::Mul(factor[0], group[0]);
  for (int k = 1; k < n; ++k) sum = Op::MulAdd(factor[k], group[k], sum);
  return sum;
#endif
}

// A loop over steps of `lanes` items from item i on that takes the next
// step's items apart (take(k, taken) for the step at item k) before it does
// this step's arithmetic and puts its results together (give(taken, k)).
// Within a step the arithmetic waits for the loads, conversions and shuffles
// that take its items apart, and the results for the arithmetic: a long
// chain, which with the next step's items taken apart first runs beside
// them, where the processor would not look far enough ahead to find them.
// (Where two steps' items would not fit the registers, take may do the
// arithmetic too and give only put the results together.) A step's items
// are still read before any of its results is written, and the next step's
// items too. Returns the first item left.
template <typename Taken, int lanes, typename Take, typename Give>
GEOMETRY_ALWAYS_INLINE inline std::size_t TakenAhead(std::size_t i,
                                                     std::size_t n, Take take,
                                                     Give give) {
  if (i + lanes > n) return i;
  // Two sets of items, each taken apart while the other's step is given, so
  // that neither is copied (a copy of one into the other went through the
  // stack at -O2).
  Taken first, second;
  take(i, first);
  for (;;) {
    if (i + 2 * lanes > n) {
      give(first, i);
      return i + lanes;
    }
    take(i + lanes, second);
    give(first, i);
    i += lanes;
    if (i + 2 * lanes > n) {
      give(second, i);
      return i + lanes;
    }
    take(i + lanes, first);
    give(second, i);
    i += lanes;
  }
}

// TakenAhead in steps of `sets` sets of `lanes` items, each set taken apart
// and given as one step of TakenAhead takes and gives it, then one set a
// step for the rest. The sets of a step are independent chains that run side
// by side, where a kernel's registers hold them all; one set a step is
// TakenAhead itself. Returns the first item left.
template <typename Taken, int lanes, int sets, typename Take, typename Give>
GEOMETRY_ALWAYS_INLINE inline std::size_t SetsTakenAhead(std::size_t i,
                                                         std::size_t n,
                                                         Take take, Give give) {
  if constexpr (sets > 1) {
    struct Sets {
      Taken set[sets];
    };
    i = TakenAhead<Sets, lanes * sets>(
        i, n,
        [&](std::size_t k, Sets& t) GEOMETRY_INLINE_LAMBDA {
          GEOMETRY_UNROLLED
          for (int h = 0; h < sets; ++h)
            take(k + static_cast<std::size_t>(h * lanes), t.set[h]);
        },
        [&](const Sets& t, std::size_t k) GEOMETRY_INLINE_LAMBDA {
          GEOMETRY_UNROLLED
          for (int h = 0; h < sets; ++h)
            give(t.set[h], k + static_cast<std::size_t>(h * lanes));
        });
  }
  return TakenAhead<Taken, lanes>(i, n, take, give);
}

// SetsTakenAhead over two arrays of items alike, a and b, each set of
// `lanes` items taken apart by apart(items, c) into `components` vectors of
// `lanes` lanes; give(p, q, k) is a set's, from a's and b's vectors, for the
// set at item k.
template <int lanes, int components, int sets = 1, typename Item,
          typename Apart, typename Give>
GEOMETRY_ALWAYS_INLINE inline std::size_t BothTakenAhead(
    const Item* a, const Item* b, std::size_t i, std::size_t n, Apart apart,
    Give give) {
  using V = typename LaneOps<lanes>::V;
  struct Taken {
    V p[components], q[components];
  };
  return SetsTakenAhead<Taken, lanes, sets>(
      i, n,
      [&](std::size_t k, Taken& t) GEOMETRY_INLINE_LAMBDA {
        apart(a + k, t.p);
        apart(b + k, t.q);
      },
      [&](const Taken& t, std::size_t k)
          GEOMETRY_INLINE_LAMBDA { give(t.p, t.q, k); });
}

// The Hamilton product of pairs of quaternions, component c (w, x, y, z) of
// item j in lane j of p[c] and q[c]: the portable formula's sums.
template <typename V>
GEOMETRY_ALWAYS_INLINE inline void HamiltonLanes(const V (&p)[4],
                                                 const V (&q)[4], V (&r)[4]) {
  using Op = OpsOf<V>;
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
  const auto m = [&](int i, int k) { return Op::Mul(p[i], q[k]); };
  r[0] = Op::Sub(m(0, 0), Op::Add(m(1, 1), Op::Add(m(2, 2), m(3, 3))));
  r[1] = Op::Sub(Op::Add(Op::Add(m(0, 1), m(1, 0)), m(2, 3)), m(3, 2));
  r[2] = Op::Sub(Op::Add(Op::Add(m(0, 2), m(2, 0)), m(3, 1)), m(1, 3));
  r[3] = Op::Sub(Op::Add(Op::Add(m(0, 3), m(3, 0)), m(1, 2)), m(2, 1));
#else
  // w = aw bw - ((ax bx + ay by) + az bz)
  r[0] = Op::MulSub(
      p[0], q[0],
      Op::MulAdd(p[3], q[3], Op::MulAdd(p[2], q[2], Op::Mul(p[1], q[1]))));
  // x = (aw bx + bw ax) + (ay bz - az by), and y and z in turn
  for (int c = 1; c < 4; ++c) {
    const int d = c % 3 + 1, e = d % 3 + 1;  // (c, d, e) = (x, y, z) in turn
    r[c] = Op::Add(Op::MulAdd(q[0], p[c], Op::Mul(p[0], q[c])),
                   Op::MulSub(p[d], q[e], Op::Mul(p[e], q[d])));
  }
#endif
}

// out[i] = Dot(a[i], b[i]), `lanes` items at a time, one lane each: apart(v,
// c) takes `lanes` vectors at v apart into their widened components,
// store(f, d) rounds the lanes of d and stores them at f; the rest one at a
// time.
template <int lanes, typename Apart, typename Store>
GEOMETRY_ALWAYS_INLINE inline void DotProducts(const Vector3* a,
                                               const Vector3* b, float* out,
                                               std::size_t n, Apart apart,
                                               Store store) {
  using V = typename LaneOps<lanes>::V;
  std::size_t i = BothTakenAhead<lanes, 3>(
      a, b, 0, n, apart,
      [&](const V(&p)[3], const V(&q)[3], std::size_t k)
          GEOMETRY_INLINE_LAMBDA { store(out + k, SumOfProducts(p, q)); });
  for (; i < n; ++i) out[i] = DotOf<Plain>(a[i], b[i]);
}

// out[i] = Cross(a[i], b[i]), `sets` sets of `lanes` items a step, one lane
// each, taken apart and put together again as by DotProducts' apart and
// PlacedPoints' together; the rest one at a time. Every item of a step is
// read before any is written, so that out may be a or b.
template <int lanes, int sets, typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline void CrossProducts(const Vector3* a,
                                                 const Vector3* b, Vector3* out,
                                                 std::size_t n, Apart apart,
                                                 Together together) {
  using Op = LaneOps<lanes>;
  using V = typename Op::V;
  std::size_t i = BothTakenAhead<lanes, 3, sets>(
      a, b, 0, n, apart,
      [&](const V(&p)[3], const V(&q)[3], std::size_t k)
          GEOMETRY_INLINE_LAMBDA {
            V r[3];
            // x = ay bz - az by, y and z in turn: two products, one rounding
            GEOMETRY_UNROLLED
            for (int c = 0; c < 3; ++c) {
              const int d = (c + 1) % 3, e = (c + 2) % 3;
              r[c] = Op::MulSub(p[d], q[e], Op::Mul(p[e], q[d]));
            }
            together(r, out + k);
          });
  for (; i < n; ++i) out[i] = CrossOf<Plain>(a[i], b[i]);
}

// The rotation matrices of quaternions, component c (w, x, y, z) of item j in
// lane j of q[c], element k of item j's matrix in lane j of e[k]: the portable
// formula's elements. Every product is of a float and a float or twice a
// float, exact in double, and doubling commutes with rounding there, so
// (x y - w z) 2 rounds as (2 x) y - (2 w) z does and 1 - (y y + z z) 2 as
// 1 - ((2 y) y + (2 z) z).
template <typename V>
GEOMETRY_ALWAYS_INLINE inline void RotationLanes(const V (&q)[4], V (&e)[9]) {
  using Op = OpsOf<V>;
  const V one = Op::Broadcast(1.0);
  const V w = q[0], x = q[1], y = q[2], z = q[3];
  const V w2 = Op::Add(w, w), x2 = Op::Add(x, x), y2 = Op::Add(y, y),
          z2 = Op::Add(z, z);
  const V wx = Op::Mul(w2, x), wy = Op::Mul(w2, y), wz = Op::Mul(w2, z);
  // 1 - ((2 a) a + (2 b) b); the negative control adds 1 - (2 a) a first.
  const auto diagonal = [&](V a2, V a, V b2, V b) GEOMETRY_INLINE_LAMBDA {
#if defined(GEOMETRY_REGROUPED_FOR_TESTING)
    return Op::Sub(Op::Sub(one, Op::Mul(a2, a)), Op::Mul(b2, b));
#else
    return Op::Sub(one, Op::MulAdd(a2, a, Op::Mul(b2, b)));
#endif
  };
  e[0] = diagonal(y2, y, z2, z);
  e[1] = Op::MulSub(x2, y, wz);
  e[2] = Op::MulAdd(x2, z, wy);
  e[3] = Op::MulAdd(x2, y, wz);
  e[4] = diagonal(x2, x, z2, z);
  e[5] = Op::MulSub(y2, z, wx);
  e[6] = Op::MulSub(x2, z, wy);
  e[7] = Op::MulAdd(y2, z, wx);
  e[8] = diagonal(x2, x, y2, y);
}

// out[i] = q[i].ToMatrix(), `lanes` items at a time, one lane each: apart(p,
// c) takes `lanes` quaternions at p apart into their widened components,
// together(e, m) puts the elements' results together into `lanes` matrices
// at m; the rest one at a time.
template <int lanes, typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline void RotationMatrices(const Quaternion* q,
                                                    Matrix3* out, std::size_t n,
                                                    Apart apart,
                                                    Together together) {
  using V = typename LaneOps<lanes>::V;
  struct Taken {
    V c[4];
  };
  std::size_t i = TakenAhead<Taken, lanes>(
      0, n,
      [&](std::size_t k, Taken& t)
          GEOMETRY_INLINE_LAMBDA { apart(q + k, t.c); },
      [&](const Taken& t, std::size_t k) GEOMETRY_INLINE_LAMBDA {
        V e[9];
        RotationLanes(t.c, e);
        together(e, out + k);
      });
  for (; i < n; ++i) out[i] = MatrixOf<Plain>(q[i]);
}

// out[i] = a[i] * b[i] from item i on, `lanes` items at a time, one lane each:
// apart(q, c) takes `lanes` quaternions at q apart into their widened
// components, together(r, q) puts results together again there; the rest one
// at a time. Every item of a step is read before any is written, so that out
// may be a or b.
template <int lanes, typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline void QuaternionProducts(
    const Quaternion* a, const Quaternion* b, Quaternion* out, std::size_t i,
    std::size_t n, Apart apart, Together together) {
  using V = typename LaneOps<lanes>::V;
  i = BothTakenAhead<lanes, 4>(a, b, i, n, apart,
                               [&](const V(&p)[4], const V(&q)[4],
                                   std::size_t k) GEOMETRY_INLINE_LAMBDA {
                                 V r[4];
                                 HamiltonLanes(p, q, r);
                                 together(r, out + k);
                               });
  for (; i < n; ++i) out[i] = ProductOf<Plain>(a[i], b[i]);
}

// out[i] = quaternion(i).Turn(v[i]), `lanes` items at a time, one lane each:
// quaternions(k, c) gives the widened components of the step's quaternions
// from item k on, apart(u, c) and together(c, u) take `lanes` vectors at u
// apart into their widened components and back; the two products of the
// turn lane by lane, the first rounded to float; the rest one at a time.
// Every item of a step is read before any is written, so that out may be v.
template <int lanes, typename QuaternionOf, typename Quaternions,
          typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline void Turns(QuaternionOf quaternion,
                                         const Vector3* v, Vector3* out,
                                         std::size_t n, Quaternions quaternions,
                                         Apart apart, Together together) {
  using Op = LaneOps<lanes>;
  using V = typename Op::V;
  struct Taken {
    V q[4], v[3];
  };
  const std::size_t i = TakenAhead<Taken, lanes>(
      0, n,
      [&](std::size_t k, Taken& t) GEOMETRY_INLINE_LAMBDA {
        quaternions(k, t.q);
        apart(v + k, t.v);
      },
      [&](const Taken& t, std::size_t k) GEOMETRY_INLINE_LAMBDA {
        // q * (0, v), rounded to float, then times (w, -x, -y, -z).
        const V pure[4] = {Op::Broadcast(0.0), t.v[0], t.v[1], t.v[2]};
        V first[4];
        HamiltonLanes(t.q, pure, first);
        GEOMETRY_UNROLLED
        for (int c = 0; c < 4; ++c) first[c] = Op::RoundedToFloat(first[c]);
        const V conjugate[4] = {t.q[0], Op::Negated(t.q[1]),
                                Op::Negated(t.q[2]), Op::Negated(t.q[3])};
        V second[4];
        HamiltonLanes(first, conjugate, second);
        const V turned[3] = {second[1], second[2], second[3]};
        together(turned, out + k);
      });
  for (std::size_t j = i; j < n; ++j) out[j] = quaternion(j).Turn(v[j]);
}

// Turns of each vector by its own quaternion, item j's at q[j]:
// quaternions(q, c) takes `lanes` quaternions at q apart.
template <int lanes, typename Quaternions, typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline void EachTurned(const Quaternion* q,
                                              const Vector3* v, Vector3* out,
                                              std::size_t n,
                                              Quaternions quaternions,
                                              Apart apart, Together together) {
  Turns<lanes>([q](std::size_t j) { return q[j]; }, v, out, n,
               [&](std::size_t k, typename LaneOps<lanes>::V(&c)[4])
                   GEOMETRY_INLINE_LAMBDA { quaternions(q + k, c); },
               apart, together);
}

// Turns of every vector by one quaternion, copied first so that no output can
// change it, its widened components in every lane.
template <int lanes, typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline void AllTurned(const Quaternion& q,
                                             const Vector3* v, Vector3* out,
                                             std::size_t n, Apart apart,
                                             Together together) {
  using Op = LaneOps<lanes>;
  using V = typename Op::V;
  const Quaternion p = q;
  const V c[4] = {Op::Broadcast(Wide(p.w)), Op::Broadcast(Wide(p.x)),
                  Op::Broadcast(Wide(p.y)), Op::Broadcast(Wide(p.z))};
  Turns<lanes>([&p](std::size_t) { return p; }, v, out, n,
               [&](std::size_t, V(&t)[4]) GEOMETRY_INLINE_LAMBDA {
                 GEOMETRY_UNROLLED
                 for (int k = 0; k < 4; ++k) t[k] = c[k];
               },
               apart, together);
}

// out[i] = m[i] * v[i] for 3x3 matrices, `lanes` items at a time, one lane
// each: matrices(p, e) takes `lanes` matrices at p apart into their widened
// elements, apart(q, c) and together(r, q) `lanes` vectors into their
// widened components and back; component c sums v.k * m[3k + c]. Returns
// the first item left. Every item of a step is read before any is written,
// so that out may be v.
template <int lanes, typename Matrices, typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline std::size_t TransformedVectors(
    const Matrix3* m, const Vector3* v, Vector3* out, std::size_t n,
    Matrices matrices, Apart apart, Together together) {
  using V = typename LaneOps<lanes>::V;
  struct Taken {
    V e[9], component[3];
  };
  return TakenAhead<Taken, lanes>(
      0, n,
      [&](std::size_t k, Taken& t) GEOMETRY_INLINE_LAMBDA {
        matrices(m + k, t.e);
        apart(v + k, t.component);
      },
      [&](const Taken& t, std::size_t k) GEOMETRY_INLINE_LAMBDA {
        V r[3];
        GEOMETRY_UNROLLED
        for (int c = 0; c < 3; ++c) {
          const V group[3] = {t.e[c], t.e[3 + c], t.e[6 + c]};
          r[c] = SumOfProducts(t.component, group);
        }
        together(r, out + k);
      });
}

// The x, y, z of m * (p[i], w), `sets` sets of `lanes` points a step, one
// lane each: apart(q, c) takes `lanes` points at q apart into their widened
// coordinates, together(r, q) puts results together again there; each
// coordinate of the result summed over the four groups' elements, the rest
// one at a time. The points of a step are read before any is written, so
// that out may be p.
template <int lanes, int sets, typename Apart, typename Together>
GEOMETRY_ALWAYS_INLINE inline void PlacedPoints(const Matrix4& m,
                                                const Vector3* p, float w,
                                                Vector3* out, std::size_t n,
                                                Apart apart,
                                                Together together) {
  using Op = LaneOps<lanes>;
  using V = typename Op::V;
  const Matrix4 a = m;  // no output can change it
  V element[4][3];
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 3; ++c)
      element[k][c] = Op::Broadcast(Wide(a.m[4 * k + c]));
  }
  const V fourth = Op::Broadcast(Wide(w));
  struct Taken {
    V xyz[3];
  };
  std::size_t i = SetsTakenAhead<Taken, lanes, sets>(
      0, n,
      [&](std::size_t k, Taken& t)
          GEOMETRY_INLINE_LAMBDA { apart(p + k, t.xyz); },
      [&](const Taken& t, std::size_t k) GEOMETRY_INLINE_LAMBDA {
        const V component[4] = {t.xyz[0], t.xyz[1], t.xyz[2], fourth};
        V result[3];
        for (int c = 0; c < 3; ++c) {
          const V group[4] = {element[0][c], element[1][c], element[2][c],
                              element[3][c]};
          result[c] = SumOfProducts(component, group);
        }
        together(result, out + k);
      });
  for (; i < n; ++i) {
    const Vector4 r = TransformOf<Plain>(a, Vector4(p[i], w));
    out[i] = {r.x, r.y, r.z};
  }
}

}  // namespace geometry::detail

#endif  // GEOMETRY_KERNEL_FORMULAS_H
