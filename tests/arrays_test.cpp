// The operations over arrays against the operations on single values: every
// item bit for bit, for lengths that end inside and between the kernels'
// blocks, with the output array shorter or longer than the inputs, and with
// the output being one of the inputs.
#include "geometry/arrays.h"

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "tests/bits.h"
#include "tests/drawn.h"

namespace {

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector3;
using geometry::Vector4;
using geometry_test::Draw;
using geometry_test::Floats;
using geometry_test::kInf;
using geometry_test::kNaN;

// Lengths around the kernels' pairs of items, vector widths and blocks of 16.
constexpr std::size_t kCounts[] = {0, 1, 2, 3, 7, 15, 16, 17, 31, 33, 100};

// A value no operation here produces from the drawn inputs' positions.
template <typename T>
T Untouched() {
  std::array<float, sizeof(T) / sizeof(float)> c;
  c.fill(-12345.0f);
  return std::bit_cast<T>(c);
}

// out = batch(a, b, out) against single(a[i], b[i]): b is three items longer
// and out one item longer than a, so a's length is the one processed, and the
// item past it must stay as it was.
template <typename A, typename B, typename Out, typename Batch, typename Single>
void ExpectEachItem(Batch batch, Single single) {
  for (const bool zeros : {false, true}) {
    Floats f(zeros);
    for (const std::size_t n : kCounts) {
      SCOPED_TRACE(testing::Message()
                   << n << (zeros ? " items of zeros" : " items"));
      const std::vector<A> a = Draw<A>(f, n);
      const std::vector<B> b = Draw<B>(f, n + 3);
      std::vector<Out> out(n + 2, Untouched<Out>());
      EXPECT_EQ(batch(std::span<const A>(a), std::span<const B>(b),
                      std::span<Out>(out.data(), n + 1)),
                n);
      for (std::size_t i = 0; i < n; ++i)
        EXPECT_SAME(out[i], single(a[i], b[i]));
      EXPECT_SAME(out[n], Untouched<Out>());
    }
  }
}

// An operation in place over an array against single(v[i]) on a copy; the
// item past the array must stay as it was.
template <typename T, typename Batch, typename Single>
void ExpectEachItemInPlace(Batch batch, Single single) {
  for (const bool zeros : {false, true}) {
    Floats f(zeros);
    for (const std::size_t n : kCounts) {
      SCOPED_TRACE(testing::Message()
                   << n << (zeros ? " items of zeros" : " items"));
      std::vector<T> v = Draw<T>(f, n);
      const std::vector<T> before = v;
      v.push_back(Untouched<T>());
      EXPECT_EQ(batch(std::span<T>(v.data(), n)), n);
      for (std::size_t i = 0; i < n; ++i) {
        T expected = before[i];
        single(expected);
        EXPECT_SAME(v[i], expected);
      }
      EXPECT_SAME(v[n], Untouched<T>());
    }
  }
}

TEST(Arrays, VectorsMatchTheSingleOperations) {
  ExpectEachItem<Vector3, Vector3, float>(
      [](auto a, auto b, auto out) { return geometry::Dot(a, b, out); },
      [](const Vector3& a, const Vector3& b) { return a.Dot(b); });
  ExpectEachItem<Vector3, Vector3, Vector3>(
      [](auto a, auto b, auto out) { return geometry::Cross(a, b, out); },
      [](const Vector3& a, const Vector3& b) { return geometry::Cross(a, b); });
  // Length takes one array: the second drawn one is not used.
  ExpectEachItem<Vector3, Vector3, float>(
      [](auto v, auto, auto out) { return geometry::Length(v, out); },
      [](const Vector3& v, const Vector3&) { return v.Length(); });
  ExpectEachItemInPlace<Vector3>([](auto v) { return geometry::Normalize(v); },
                                 [](Vector3& v) { v.Normalize(); });
}

TEST(Arrays, MatricesMatchTheSingleOperations) {
  const auto multiply = [](auto a, auto b, auto out) {
    return geometry::Multiply(a, b, out);
  };
  const auto times = [](const auto& a, const auto& b) { return a * b; };
  ExpectEachItem<Matrix3, Matrix3, Matrix3>(multiply, times);
  ExpectEachItem<Matrix3, Vector3, Vector3>(multiply, times);
  ExpectEachItem<Matrix4, Matrix4, Matrix4>(multiply, times);
  ExpectEachItem<Matrix4, Vector4, Vector4>(multiply, times);
  ExpectEachItemInPlace<Matrix3>(
      [](auto m) { return geometry::Orthonormalize(m); },
      [](Matrix3& m) { m.Orthonormalize(); });
}

TEST(Arrays, QuaternionsMatchTheSingleOperations) {
  ExpectEachItem<Quaternion, Quaternion, Quaternion>(
      [](auto a, auto b, auto out) { return geometry::Multiply(a, b, out); },
      [](const Quaternion& a, const Quaternion& b) { return a * b; });
  ExpectEachItem<Quaternion, Quaternion, Matrix3>(
      [](auto q, auto, auto out) { return geometry::ToMatrix(q, out); },
      [](const Quaternion& q, const Quaternion&) { return q.ToMatrix(); });
  ExpectEachItem<Quaternion, Vector3, Vector3>(
      [](auto q, auto v, auto out) { return geometry::Turn(q, v, out); },
      [](const Quaternion& q, const Vector3& v) { return q.Turn(v); });
}

// Rotate and Slerp take a third array: the angles or the parameters, drawn
// here as the first components of a third array of vectors.
TEST(Arrays, RotationsAndInterpolationsMatchTheSingleOperations) {
  for (const bool zeros : {false, true}) {
    Floats f(zeros);
    for (const std::size_t n : kCounts) {
      SCOPED_TRACE(testing::Message()
                   << n << (zeros ? " items of zeros" : " items"));
      const std::vector<Vector3> axes = Draw<Vector3>(f, n + 1);
      const std::vector<Vector3> vectors = Draw<Vector3>(f, n + 2);
      const std::vector<Quaternion> from = Draw<Quaternion>(f, n + 1);
      std::vector<Quaternion> to = Draw<Quaternion>(f, n + 2);
      std::vector<float> angles = Draw<float>(f, n);
      std::vector<float> t = Draw<float>(f, n);
      geometry_test::ShapeForSlerp(t, from, to);
      std::vector<Vector3> turned(n + 1, Untouched<Vector3>());
      std::vector<Quaternion> blended(n + 1, Untouched<Quaternion>());
      EXPECT_EQ(geometry::Rotate(angles, axes, vectors, turned), n);
      EXPECT_EQ(geometry::Slerp(from, to, t, blended), n);
      for (std::size_t i = 0; i < n; ++i) {
        Quaternion q;
        EXPECT_SAME(turned[i], q.Rotate(angles[i], axes[i].x, axes[i].y,
                                        axes[i].z, vectors[i]));
        Quaternion expected;
        geometry::Slerp(from[i], to[i], t[i], expected);
        EXPECT_SAME(blended[i], expected);
      }
      EXPECT_SAME(turned[n], Untouched<Vector3>());
      EXPECT_SAME(blended[n], Untouched<Quaternion>());
    }
  }
}

// out = batch(x, y, out) with out being x's own array (first) or y's (second)
// gives what a separate output gets.
template <typename A, typename B, typename Batch>
void ExpectSameInPlace(Batch batch) {
  Floats f;
  const std::size_t n = 37;
  const std::vector<A> a = Draw<A>(f, n);
  const std::vector<B> b = Draw<B>(f, n);
  if constexpr (std::is_same_v<A, B>) {
    std::vector<A> apart(n), over_a = a, over_b = b;
    batch(std::span<const A>(a), std::span<const B>(b), std::span<A>(apart));
    batch(std::span<const A>(over_a), std::span<const B>(b),
          std::span<A>(over_a));
    batch(std::span<const A>(a), std::span<const B>(over_b),
          std::span<A>(over_b));
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_SAME(over_a[i], apart[i]);
      EXPECT_SAME(over_b[i], apart[i]);
    }
  } else {
    std::vector<B> apart(n), over_b = b;
    batch(std::span<const A>(a), std::span<const B>(b), std::span<B>(apart));
    batch(std::span<const A>(a), std::span<const B>(over_b),
          std::span<B>(over_b));
    for (std::size_t i = 0; i < n; ++i) EXPECT_SAME(over_b[i], apart[i]);
  }
}

TEST(Arrays, OneMatrixAppliedToManyMatchesTheSingleOperations) {
  Floats f;
  for (const Matrix4& m : Draw<Matrix4>(f, 4)) {
    // The second array drawn is not used.
    ExpectEachItem<Vector3, Vector3, Vector3>(
        [&m](auto p, auto, auto out) {
          return geometry::TransformPoints(m, p, out);
        },
        [&m](const Vector3& p, const Vector3&) { return m.TransformPoint(p); });
    ExpectEachItem<Vector3, Vector3, Vector3>(
        [&m](auto d, auto, auto out) {
          return geometry::TransformDirections(m, d, out);
        },
        [&m](const Vector3& d, const Vector3&) {
          return m.TransformDirection(d);
        });
    ExpectEachItem<Vector4, Vector4, Vector4>(
        [&m](auto v, auto, auto out) { return geometry::Multiply(m, v, out); },
        [&m](const Vector4& v, const Vector4&) { return m * v; });
  }
  // In place, through whole blocks of points and the tail.
  const Matrix4 m = Matrix4::Translation({1, 2, 3});
  std::vector<Vector3> points = {{0, 0, 0}, {1, 1, 1}};
  EXPECT_EQ(geometry::TransformPoints(m, points, points), 2u);
  EXPECT_SAME(points[1], Vector3(2, 3, 4));
  const Matrix4 turn = Draw<Matrix4>(f, 1)[0];
  std::vector<Vector3> many = Draw<Vector3>(f, 37), apart(37);
  EXPECT_EQ(geometry::TransformPoints(turn, many, apart), 37u);
  EXPECT_EQ(geometry::TransformPoints(turn, many, many), 37u);
  for (std::size_t i = 0; i < many.size(); ++i) EXPECT_SAME(many[i], apart[i]);
}

TEST(Arrays, OneQuaternionTurningManyMatchesTheSingleOperation) {
  Floats f;
  for (const Quaternion& q : Draw<Quaternion>(f, 4)) {
    // The second array drawn is not used.
    ExpectEachItem<Vector3, Vector3, Vector3>(
        [&q](auto v, auto, auto out) { return geometry::Turn(q, v, out); },
        [&q](const Vector3& v, const Vector3&) { return q.Turn(v); });
  }
  // In place, through whole blocks of vectors and the tail.
  const Quaternion q = Quaternion::FromAxisAngle(0.5f, {0, 0, 1});
  std::vector<Vector3> many = Draw<Vector3>(f, 37), apart(37);
  EXPECT_EQ(geometry::Turn(q, many, apart), 37u);
  EXPECT_EQ(geometry::Turn(q, many, many), 37u);
  for (std::size_t i = 0; i < many.size(); ++i) EXPECT_SAME(many[i], apart[i]);
}

TEST(Arrays, AnOutputMayBeAnInput) {
  const auto multiply = [](auto a, auto b, auto out) {
    return geometry::Multiply(a, b, out);
  };
  ExpectSameInPlace<Vector3, Vector3>(
      [](auto a, auto b, auto out) { return geometry::Cross(a, b, out); });
  ExpectSameInPlace<Matrix3, Matrix3>(multiply);
  ExpectSameInPlace<Matrix3, Vector3>(multiply);
  ExpectSameInPlace<Matrix4, Matrix4>(multiply);
  ExpectSameInPlace<Matrix4, Vector4>(multiply);
  ExpectSameInPlace<Quaternion, Quaternion>(multiply);
  ExpectSameInPlace<Quaternion, Vector3>(
      [](auto q, auto v, auto out) { return geometry::Turn(q, v, out); });

  // Slerp and Rotate writing over one of their inputs.
  Floats f;
  const std::size_t n = 37;
  const std::vector<Quaternion> from = Draw<Quaternion>(f, n);
  const std::vector<Quaternion> to = Draw<Quaternion>(f, n);
  std::vector<float> t(n);
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<float>(i) / 40.0f;
  std::vector<Quaternion> apart(n), over_from = from, over_to = to;
  EXPECT_EQ(geometry::Slerp(from, to, t, apart), n);
  EXPECT_EQ(geometry::Slerp(over_from, to, t, over_from), n);
  EXPECT_EQ(geometry::Slerp(from, over_to, t, over_to), n);
  const std::vector<Vector3> axes = Draw<Vector3>(f, n);
  std::vector<Vector3> vectors = Draw<Vector3>(f, n), turned(n);
  EXPECT_EQ(geometry::Rotate(t, axes, vectors, turned), n);
  EXPECT_EQ(geometry::Rotate(t, axes, vectors, vectors), n);
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_SAME(over_from[i], apart[i]);
    EXPECT_SAME(over_to[i], apart[i]);
    EXPECT_SAME(vectors[i], turned[i]);
  }
}

}  // namespace
