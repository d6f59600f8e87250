// No operation of the library allocates: every global allocation function is
// replaced by one that counts, and every operation runs once between two
// readings of the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "demo/rotate_vector.h"
#include "geometry/arrays.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

namespace {
// Never reset: each test compares two readings, so whatever gtest or program startup allocated
// before the first one drops out. Atomic because operator new may be called from any thread.
std::atomic<long> allocations{0};
}  // namespace

// A zero size becomes 1 because malloc(0) may return null, which would be taken here for exhausted
// memory and throw.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once, not twice.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The compiler may pick the sized forms, so they too must hand malloc's memory back to free.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace geometry;

// Runs every public operation once; volatile sinks keep the results alive.
void EveryOperation() {
  volatile float sink = 0;
  Vector2 v2(1, 2);
  v2 = v2 + v2 - Vector2(0.5f, 1);
  v2 *= 2;
  Vector3 a(1, 2, 3), b(-1, 0.5f, 2, 7u);
  a = a + b - (-b) * 2 / 3;
  a += b, a -= b, a *= 0.5f;
  sink = a.Dot(b) + a.QuotientSum(b) + a.Length() + FastInvSqrt(2) +
         static_cast<float>(a == b);
  a.Normalize();
  a = Cross(a, b);
  Vector4 v4(1, 2, 3, 4);
  sink = v4.Length();
  v4.Normalize();

  Quaternion q(1, 2, 3, 4), r(0.5f, b);
  q = q * r + q - r;
  q = q * 2.0f / 3.0f;
  q *= r, q += r, q -= r;
  q = r * a;
  q.Conjugate();
  q.Normalize();
  sink = q.Magnitude();
  Matrix3 m3 = q.ToMatrix();
  a = q.Rotate(0.5f, 0, 0, 1, a);
  Slerp(q, r, 0.25f, q);
  // Both ends are equal here, which takes Slerp through its blend, and the output is again an
  // input.
  Slerp(q, q, 0.25f, q);

  m3 = m3 + m3 - m3 * 0.5f;
  m3 = m3 * m3.Transpose();
  a = m3 * a;
  m3.Orthonormalize();
  m3.SkewSymmetric(a);

  Matrix4 m4{};
  m4.Perspective(60, 1.5f, 1, 10, false);
  Matrix4 o{};
  o.Orthographic(-1, 1, -1, 1, 1, 10);
  m4 = m4 + o - o * 0.5f;
  m4 = m4 * o;
  m4 = m4.Multiply(o).PreMultiply(o).Transpose();
  m4.Orthonormalize();
  v4 = m4 * v4;

  RotateVector(0.7853982f, &a, &b);

  // The operations over arrays, with lengths that reach every loop's tail.
  Vector3 vs[17] = {a, b};
  float fs[17] = {};
  // Each call returns the number of items it processed, so these four add 4 * 17 = 68. They may
  // run in any order while Cross and Normalize overwrite vs, so the values are not fixed; only the
  // allocation count is tested.
  std::size_t items =
      Dot(vs, vs, fs) + Cross(vs, vs, vs) + Length(vs, fs) + Normalize(vs);
  Matrix3 m3s[17] = {m3};
  Vector3 ws[17] = {a};
  items +=
      Multiply(m3s, m3s, m3s) + Multiply(m3s, ws, ws) + Orthonormalize(m3s);
  Matrix4 m4s[17] = {m4};
  Vector4 v4s[17] = {v4};
  items += Multiply(m4s, m4s, m4s) + Multiply(m4s, v4s, v4s);
  Quaternion qs[17] = {q, r};
  items += Multiply(qs, qs, qs) + ToMatrix(qs, m3s) + Turn(qs, ws, ws) +
           Turn(q, ws, ws);
  sink = fs[0] + vs[1].x + ws[0].x + m3s[0].m[0] + m4s[0].m[0] + v4s[0].x +
         static_cast<float>(items);

  sink = a.x + v2.x + v4.w + q.w + m3.m[4] + m4.m[5];
  (void)sink;
}

TEST(Allocation, NoOperationAllocates) {
  EveryOperation();  // once to settle anything lazily initialised elsewhere
  const long before = allocations.load();
  EveryOperation();
  // The second reading is taken before the macro builds any failure message, so gtest's own
  // allocations stay out of the difference.
  EXPECT_EQ(allocations.load() - before, 0);
}

// Without this, the test above would also pass if the replaced operators were not in use. The
// functions are called directly because a compiler may leave out the allocation of a
// new-expression.
TEST(Allocation, TheCounterCounts) {
  const long before = allocations.load();
  ::operator delete(::operator new(4));
  EXPECT_EQ(allocations.load() - before, 1);
}

}  // namespace
