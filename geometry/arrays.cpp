// The operations over arrays: the number of items, then the chosen loop.
#include "geometry/arrays.h"

#include <algorithm>
#include <initializer_list>

#include "geometry/loops.h"

namespace geometry {

namespace {

// The number of items an operation over these arrays processes.
template <typename... Spans>
std::size_t Shortest(const Spans&... spans) {
  // Every size() is a std::size_t whatever the span's item type, so spans of different items go
  // into one list for std::min. Sizes 8, 5 and 6 give 5, a single span gives its own size, and one
  // empty span makes the count 0.
  return std::min({spans.size()...});
}

// Runs loop over the first n items of the arrays, n the shortest length, and
// returns n.
template <typename Loop, typename... Spans>
std::size_t Run(Loop loop, Spans... arrays) {
  // The arrays come by value, which copies each span's pointer and length but no items.
  const std::size_t n = Shortest(arrays...);
  // The pointers reach the loop in the order of Run's arguments, with n last, so each caller must
  // list its arrays in its loop's parameter order. Swapping two inputs of one type would still
  // compile, yet reverse a product. The loop is called for n = 0 too, when data() may be null.
  loop(arrays.data()..., n);
  return n;
}

const detail::Loops& Chosen() { return detail::ChosenLoops(); }

}  // namespace

std::size_t Dot(std::span<const Vector3> a, std::span<const Vector3> b,
                std::span<float> out) {
  return Run(Chosen().dot, a, b, out);
}

std::size_t Cross(std::span<const Vector3> a, std::span<const Vector3> b,
                  std::span<Vector3> out) {
  return Run(Chosen().cross, a, b, out);
}

std::size_t Length(std::span<const Vector3> v, std::span<float> out) {
  return Run(Chosen().length, v, out);
}

// With a single array nothing can cut the count short, so n is v.size().
std::size_t Normalize(std::span<Vector3> v) {
  return Run(Chosen().normalize, v);
}

std::size_t Multiply(std::span<const Quaternion> a,
                     std::span<const Quaternion> b, std::span<Quaternion> out) {
  return Run(Chosen().quaternion_product, a, b, out);
}

std::size_t Turn(std::span<const Quaternion> q, std::span<const Vector3> v,
                 std::span<Vector3> out) {
  return Run(Chosen().turn, q, v, out);
}

std::size_t Turn(const Quaternion& q, std::span<const Vector3> v,
                 std::span<Vector3> out) {
  // Run calls data() on each argument, which q, a single quaternion, lacks; so the count is taken
  // here from the two spans alone.
  const std::size_t n = Shortest(v, out);
  Chosen().turn_many(q, v.data(), out.data(), n);
  return n;
}

std::size_t ToMatrix(std::span<const Quaternion> q, std::span<Matrix3> out) {
  return Run(Chosen().to_matrix, q, out);
}

std::size_t Rotate(std::span<const float> angle, std::span<const Vector3> axis,
                   std::span<const Vector3> v, std::span<Vector3> out) {
  return Run(Chosen().rotate, angle, axis, v, out);
}

std::size_t Slerp(std::span<const Quaternion> from,
                  std::span<const Quaternion> to, std::span<const float> t,
                  std::span<Quaternion> out) {
  return Run(Chosen().slerp, from, to, t, out);
}

// The item types pick the overload: a span converts only from arrays of its own item type, so a
// std::vector argument resolves too.
std::size_t Multiply(std::span<const Matrix3> a, std::span<const Matrix3> b,
                     std::span<Matrix3> out) {
  return Run(Chosen().matrix3_product, a, b, out);
}

std::size_t Multiply(std::span<const Matrix3> m, std::span<const Vector3> v,
                     std::span<Vector3> out) {
  return Run(Chosen().matrix3_transform, m, v, out);
}

std::size_t Multiply(std::span<const Matrix4> a, std::span<const Matrix4> b,
                     std::span<Matrix4> out) {
  return Run(Chosen().matrix4_product, a, b, out);
}

std::size_t Multiply(std::span<const Matrix4> m, std::span<const Vector4> v,
                     std::span<Vector4> out) {
  return Run(Chosen().matrix4_transform, m, v, out);
}

std::size_t Multiply(const Matrix4& m, std::span<const Vector4> v,
                     std::span<Vector4> out) {
  const std::size_t n = Shortest(v, out);
  Chosen().matrix4_apply(m, v.data(), out.data(), n);
  return n;
}

std::size_t TransformPoints(const Matrix4& m, std::span<const Vector3> p,
                            std::span<Vector3> out) {
  const std::size_t n = Shortest(p, out);
  // The 1 is each point's fourth coordinate, so the matrix's last group is added whole: (1, 2, 3)
  // gives 1, 2 and 3 times the first three groups plus the fourth. The result's own fourth
  // coordinate is not stored, nor divided by.
  Chosen().matrix4_place(m, p.data(), 1.0f, out.data(), n);
  return n;
}

std::size_t TransformDirections(const Matrix4& m, std::span<const Vector3> d,
                                std::span<Vector3> out) {
  const std::size_t n = Shortest(d, out);
  // With 0 as the fourth coordinate, a finite last group adds nothing, so a translation there
  // leaves directions unmoved.
  Chosen().matrix4_place(m, d.data(), 0.0f, out.data(), n);
  return n;
}

std::size_t Orthonormalize(std::span<Matrix3> m) {
  return Run(Chosen().orthonormalize, m);
}

}  // namespace geometry
