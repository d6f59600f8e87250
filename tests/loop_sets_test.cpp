// Every set of loops over arrays that this CPU runs, not only the one the
// library chose for it, against the operations on single values, bit for
// bit: the baseline loops everywhere, and on a CPU with AVX-512 the AVX2
// loops too, which otherwise run only on CPUs without AVX-512 (and in the
// determinism matrix under an emulated one). The sets are internal to the
// library, so this program links the static library only.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "geometry/loops.h"
#include "tests/bits.h"
#include "tests/drawn.h"
#include "tools/grouping_witnesses.h"

namespace {

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector3;
using geometry::Vector4;
using geometry::detail::Loops;
using geometry_test::Draw;
using geometry_test::Floats;

// The value of type T whose floats have the bit patterns at p.
template <typename T>
T FromBits(const std::uint32_t* p) {
  std::array<float, sizeof(T) / sizeof(float)> c;
  for (float& x : c) x = std::bit_cast<float>(*p++);
  return std::bit_cast<T>(c);
}

// The grouping witnesses of a formula, a row per item: A's floats, then B's.
template <typename A, typename B, std::size_t kRows, std::size_t kWidth>
void FromWitnesses(const std::uint32_t (&rows)[kRows][kWidth],
                   std::vector<A>& a, std::vector<B>& b) {
  static_assert(kWidth * sizeof(float) == sizeof(A) + sizeof(B));
  for (const auto& row : rows) {
    a.push_back(FromBits<A>(row));
    b.push_back(FromBits<B>(row + sizeof(A) / sizeof(float)));
  }
}

// loop(*set, a, b, out, n) against single(a[i], b[i]) on a and b, for each
// set; then with out being a, and being b, where the types allow it, which
// the loops must handle too.
template <typename A, typename B, typename Out, typename Loop, typename Single>
void ExpectSameItems(const std::vector<A>& a, const std::vector<B>& b,
                     Loop loop, Single single) {
  for (const auto& set : geometry::detail::LoopSetsThisCpuRuns()) {
    SCOPED_TRACE(set.name);
    const std::size_t n = a.size();
    std::vector<Out> out(n);
    loop(*set.loops, a.data(), b.data(), out.data(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_SAME(out[i], single(a[i], b[i]));
    if constexpr (std::is_same_v<A, Out>) {
      std::vector<A> in_place = a;
      loop(*set.loops, in_place.data(), b.data(), in_place.data(), n);
      for (std::size_t i = 0; i < n; ++i) EXPECT_SAME(in_place[i], out[i]);
    }
    if constexpr (std::is_same_v<B, Out>) {
      std::vector<B> in_place = b;
      loop(*set.loops, a.data(), in_place.data(), in_place.data(), n);
      for (std::size_t i = 0; i < n; ++i) EXPECT_SAME(in_place[i], out[i]);
    }
  }
}

// Lengths around the kernels' pairs of items, vector widths and blocks, and
// odd and even numbers of the steps that take the next step's items apart
// first (three steps of eight and of sixteen items).
constexpr std::size_t kCounts[] = {1, 2, 3, 7, 8, 9, 16, 17, 24, 48, 100};

// The same on drawn items of those lengths, and on the formula's grouping
// witnesses, on which any other order of its sums gives other bits.
template <typename A, typename B, typename Out, std::size_t kRows,
          std::size_t kWidth, typename Loop, typename Single>
void ExpectEachSet(const std::uint32_t (&witnesses)[kRows][kWidth], Loop loop,
                   Single single) {
  for (const bool zeros : {false, true}) {
    Floats f(zeros);
    for (const std::size_t n : kCounts) {
      SCOPED_TRACE(testing::Message()
                   << n << (zeros ? " items of zeros" : " items"));
      ExpectSameItems<A, B, Out>(Draw<A>(f, n), Draw<B>(f, n), loop, single);
    }
  }
  SCOPED_TRACE("the grouping witnesses");
  std::vector<A> a;
  std::vector<B> b;
  FromWitnesses(witnesses, a, b);
  ExpectSameItems<A, B, Out>(a, b, loop, single);
}

TEST(LoopSets, MatricesMatchTheSingleOperations) {
  const auto times = [](const auto& a, const auto& b) { return a * b; };
  using namespace grouping_witnesses;
  ExpectEachSet<Matrix4, Matrix4, Matrix4>(
      kMatrix4Product,
      [](const Loops& l, auto... args) { l.matrix4_product(args...); }, times);
  ExpectEachSet<Matrix4, Vector4, Vector4>(
      kMatrix4TimesVector,
      [](const Loops& l, auto... args) { l.matrix4_transform(args...); },
      times);
  ExpectEachSet<Matrix3, Matrix3, Matrix3>(
      kMatrix3Product,
      [](const Loops& l, auto... args) { l.matrix3_product(args...); }, times);
  ExpectEachSet<Matrix3, Vector3, Vector3>(
      kMatrix3TimesVector,
      [](const Loops& l, auto... args) { l.matrix3_transform(args...); },
      times);
}

TEST(LoopSets, VectorsAndQuaternionsMatchTheSingleOperations) {
  using namespace grouping_witnesses;
  ExpectEachSet<Vector3, Vector3, float>(
      kDot, [](const Loops& l, auto... args) { l.dot(args...); },
      [](const Vector3& a, const Vector3& b) { return a.Dot(b); });
  // A cross product's two terms have no other grouping: the dot product's
  // witnesses stand in.
  ExpectEachSet<Vector3, Vector3, Vector3>(
      kDot, [](const Loops& l, auto... args) { l.cross(args...); },
      [](const Vector3& a, const Vector3& b) { return geometry::Cross(a, b); });
  ExpectEachSet<Quaternion, Quaternion, Quaternion>(
      kQuaternionProduct,
      [](const Loops& l, auto... args) { l.quaternion_product(args...); },
      [](const Quaternion& a, const Quaternion& b) { return a * b; });
}

// Turn's grouping witnesses are Rotate's: each row's vector and the quaternion
// of its angle and axis.
void TurnWitnesses(std::vector<Quaternion>& q, std::vector<Vector3>& v) {
  for (const auto& row : grouping_witnesses::kRotate) {
    q.push_back(Quaternion::FromAxisAngle(std::bit_cast<float>(row[0]),
                                          FromBits<Vector3>(row + 1)));
    v.push_back(FromBits<Vector3>(row + 4));
  }
}

constexpr auto kTurned = [](const Quaternion& q, const Vector3& v) {
  return q.Turn(v);
};

TEST(LoopSets, TurnsMatchTheSingleOperation) {
  const auto turn = [](const Loops& l, auto... args) { l.turn(args...); };
  for (const bool zeros : {false, true}) {
    Floats f(zeros);
    for (const std::size_t n : kCounts) {
      SCOPED_TRACE(testing::Message()
                   << n << (zeros ? " items of zeros" : " items"));
      ExpectSameItems<Quaternion, Vector3, Vector3>(
          Draw<Quaternion>(f, n), Draw<Vector3>(f, n), turn, kTurned);
    }
  }
  SCOPED_TRACE("the grouping witnesses");
  std::vector<Quaternion> q;
  std::vector<Vector3> v;
  TurnWitnesses(q, v);
  ExpectSameItems<Quaternion, Vector3, Vector3>(q, v, turn, kTurned);
}

TEST(LoopSets, OneQuaternionTurningManyMatchesTheSingleOperation) {
  // Each witness quaternion turning every drawn vector and the witnesses' own
  // vectors, all of them and the first 7, 24 and 48.
  Floats f;
  std::vector<Quaternion> quaternions;
  std::vector<Vector3> vectors = Draw<Vector3>(f, 100);
  TurnWitnesses(quaternions, vectors);
  for (const auto& set : geometry::detail::LoopSetsThisCpuRuns()) {
    for (const std::size_t n :
         {vectors.size(), std::size_t{7}, std::size_t{24}, std::size_t{48}}) {
      for (const Quaternion& q : quaternions) {
        SCOPED_TRACE(testing::Message() << set.name << ", " << n << " vectors");
        std::vector<Vector3> out(n);
        set.loops->turn_many(q, vectors.data(), out.data(), n);
        for (std::size_t i = 0; i < n; ++i)
          EXPECT_SAME(out[i], kTurned(q, vectors[i]));
        std::vector<Vector3> in_place(vectors.begin(), vectors.begin() + n);
        set.loops->turn_many(q, in_place.data(), in_place.data(), n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_SAME(in_place[i], out[i]);
      }
    }
    // And each witness quaternion over 37 copies of its own vector, which
    // then lies in every place of a step and in the rest after the steps.
    for (std::size_t w = 0; w < quaternions.size(); ++w) {
      SCOPED_TRACE(testing::Message() << set.name << ", witness " << w);
      const Vector3 v = vectors[vectors.size() - quaternions.size() + w];
      const std::vector<Vector3> copies(37, v);
      std::vector<Vector3> out(copies.size());
      set.loops->turn_many(quaternions[w], copies.data(), out.data(),
                           copies.size());
      for (const Vector3& turned : out)
        EXPECT_SAME(turned, kTurned(quaternions[w], v));
    }
  }
}

// Each set's lengths of the first array, and its normalisations in place
// (of a copy of the first array in out), against the single operations; the
// second array, drawn or from the witnesses' rows, is not used.
constexpr auto kLengths = [](const Loops& l, const Vector3* v, auto, float* out,
                             std::size_t n) { l.length(v, out, n); };
constexpr auto kLength = [](const Vector3& v, float) { return v.Length(); };
constexpr auto kNormalizations = [](const Loops& l, const Vector3* v, auto,
                                    Vector3* out, std::size_t n) {
  if (out != v) std::copy(v, v + n, out);
  l.normalize(out, n);
};
constexpr auto kNormalized = [](Vector3 v, float) { return v.Normalize(); };

TEST(LoopSets, LoopsOfOneArrayMatchTheSingleOperations) {
  // Each takes its first array only; the second, drawn or from the
  // witnesses' rows, is not used. The rotation matrices' sums have two terms
  // and no other grouping: the quaternion product's witnesses stand in.
  using namespace grouping_witnesses;
  ExpectEachSet<Quaternion, Quaternion, Matrix3>(
      kQuaternionProduct,
      [](const Loops& l, const Quaternion* q, auto, Matrix3* out,
         std::size_t n) { l.to_matrix(q, out, n); },
      [](const Quaternion& q, const Quaternion&) { return q.ToMatrix(); });
  ExpectEachSet<Vector3, float, float>(kSquaredLength, kLengths, kLength);
  ExpectEachSet<Vector3, float, Vector3>(kSquaredLength, kNormalizations,
                                         kNormalized);
}

TEST(LoopSets, LengthsOfEveryMagnitudeMatchTheSingleOperations) {
  // FastInvSqrt's first estimate, its rounded half and its Newton step on
  // squared lengths of every magnitude: floats spread over all bit patterns,
  // alone beside zeros and with two others, so that the squared lengths take
  // in subnormals (whose halves round), zeros of both signs, infinities and
  // NaNs.
  std::vector<Vector3> v;
  for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 65521) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    v.push_back({x, 0.0f, -0.0f});
    v.push_back({-0.0f, x, std::nextafter(x, 0.0f)});
  }
  const std::vector<float> unused(v.size());
  ExpectSameItems<Vector3, float, float>(v, unused, kLengths, kLength);
  ExpectSameItems<Vector3, float, Vector3>(v, unused, kNormalizations,
                                           kNormalized);
}

// Rotate's angles, axes and vectors, and Slerp's ends and parameters: drawn
// (the parameters inside (0, 1) most often, and some ends equal, the blend),
// or from the rows of the witnesses.
struct ThreeArrays {
  std::vector<float> angle;
  std::vector<Vector3> axis, v;
  std::vector<Quaternion> from, to;
  std::vector<float> t;
};

ThreeArrays Drawn(Floats& f, std::size_t n) {
  ThreeArrays x{Draw<float>(f, n),      Draw<Vector3>(f, n),
                Draw<Vector3>(f, n),    Draw<Quaternion>(f, n),
                Draw<Quaternion>(f, n), Draw<float>(f, n)};
  geometry_test::ShapeForSlerp(x.t, x.from, x.to);
  return x;
}

ThreeArrays FromWitnesses() {
  ThreeArrays x;
  for (const auto& row : grouping_witnesses::kRotate) {
    x.angle.push_back(std::bit_cast<float>(row[0]));
    x.axis.push_back(FromBits<Vector3>(row + 1));
    x.v.push_back(FromBits<Vector3>(row + 4));
  }
  for (const auto& row : grouping_witnesses::kSlerp) {
    x.from.push_back(FromBits<Quaternion>(row));
    x.to.push_back(FromBits<Quaternion>(row + 4));
    x.t.push_back(std::bit_cast<float>(row[8]));
  }
  return x;
}

// Each set's rotate and slerp against the single operations, then writing
// over their vectors and their first ends.
void ExpectSameRotationsAndInterpolations(const ThreeArrays& x) {
  for (const auto& set : geometry::detail::LoopSetsThisCpuRuns()) {
    SCOPED_TRACE(set.name);
    const std::size_t n = x.angle.size(), m = x.t.size();
    std::vector<Vector3> turned(n);
    std::vector<Quaternion> blended(m);
    set.loops->rotate(x.angle.data(), x.axis.data(), x.v.data(), turned.data(),
                      n);
    set.loops->slerp(x.from.data(), x.to.data(), x.t.data(), blended.data(), m);
    for (std::size_t i = 0; i < n; ++i) {
      Quaternion q;
      EXPECT_SAME(turned[i], q.Rotate(x.angle[i], x.axis[i].x, x.axis[i].y,
                                      x.axis[i].z, x.v[i]));
    }
    for (std::size_t i = 0; i < m; ++i) {
      Quaternion expected;
      geometry::Slerp(x.from[i], x.to[i], x.t[i], expected);
      EXPECT_SAME(blended[i], expected);
    }
    std::vector<Vector3> v = x.v;
    std::vector<Quaternion> from = x.from;
    set.loops->rotate(x.angle.data(), x.axis.data(), v.data(), v.data(), n);
    set.loops->slerp(from.data(), x.to.data(), x.t.data(), from.data(), m);
    for (std::size_t i = 0; i < n; ++i) EXPECT_SAME(v[i], turned[i]);
    for (std::size_t i = 0; i < m; ++i) EXPECT_SAME(from[i], blended[i]);
  }
}

TEST(LoopSets, RotationsAndInterpolationsMatchTheSingleOperations) {
  for (const bool zeros : {false, true}) {
    Floats f(zeros);
    for (const std::size_t n : kCounts) {
      SCOPED_TRACE(testing::Message()
                   << n << (zeros ? " items of zeros" : " items"));
      ExpectSameRotationsAndInterpolations(Drawn(f, n));
    }
  }
  SCOPED_TRACE("the grouping witnesses");
  ExpectSameRotationsAndInterpolations(FromWitnesses());
}

TEST(LoopSets, OneMatrixAppliedToManyPointsMatchesTheSingleOperations) {
  // The witnesses' matrices each applied to every drawn point and to the
  // witnesses' own points, as points (w = 1) and as directions (w = 0).
  Floats f;
  std::vector<Vector3> points = Draw<Vector3>(f, 100);
  std::vector<Matrix4> matrices;
  FromWitnesses(grouping_witnesses::kMatrix4TimesPoint, matrices, points);
  // All of them, and the first 7, 24 and 48: less than a step of eight, and
  // three and six of them.
  for (const auto& set : geometry::detail::LoopSetsThisCpuRuns()) {
    for (const std::size_t n :
         {points.size(), std::size_t{7}, std::size_t{24}, std::size_t{48}}) {
      for (const Matrix4& m : matrices) {
        for (const float w : {1.0f, 0.0f}) {
          SCOPED_TRACE(testing::Message()
                       << set.name << ", " << n << " points, w " << w);
          std::vector<Vector3> out(n);
          set.loops->matrix4_place(m, points.data(), w, out.data(), n);
          for (std::size_t i = 0; i < n; ++i) {
            EXPECT_SAME(out[i], w == 1.0f ? m.TransformPoint(points[i])
                                          : m.TransformDirection(points[i]));
          }
          std::vector<Vector3> in_place(points.begin(), points.begin() + n);
          set.loops->matrix4_place(m, in_place.data(), w, in_place.data(), n);
          for (std::size_t i = 0; i < n; ++i) EXPECT_SAME(in_place[i], out[i]);
        }
      }
    }
  }
}

}  // namespace
