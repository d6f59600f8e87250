// The formulas of the hand-written kernels (avx2.cpp, avx512.cpp; not
// installed), lane by lane, on vectors of doubles of either width: each
// kernel's file gives LaneOps<lanes> for its vector of that many doubles, the
// instructions that multiply, add and subtract all lanes, and multiply-add and
// multiply-subtract with one rounding. Each lane is its own item's or element's
// sum in the portable formula's order. A product of two widened floats is exact
// in double, so a multiply-add of one with the running sum rounds exactly as
// the addition would: every product after the first of a sum is taken into it
// so. (GEOMETRY_REGROUPED_FOR_TESTING, a negative control only, adds the
// products in the formulas' other orders.)
#ifndef GEOMETRY_KERNEL_FORMULAS_H
#define GEOMETRY_KERNEL_FORMULAS_H

#include "geometry/numeric.h"

namespace geometry::detail {

// Mul, Add, Sub (a - b), MulAdd (a b + c) and MulSub (a b - c) on the
// vectors of `lanes` doubles.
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

}  // namespace geometry::detail

#endif  // GEOMETRY_KERNEL_FORMULAS_H
