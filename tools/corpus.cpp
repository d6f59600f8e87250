// Runs every public operation of the library over a fixed corpus of inputs and
// prints one line per operation: its name, the number of cases and a 64-bit
// FNV-1a digest of the results' bit patterns (little-endian, every NaN mapped
// to one pattern, since CPUs differ in the NaN they produce). Two builds that
// print the same lines computed the same bits.
//
// The inputs come from splitmix64 and integer bit manipulation only, so they
// are the same on every platform and under any optimisation flags. Besides
// ordinary values they include the classes that break careless arithmetic:
// signed zeros, subnormals, the largest floats, infinities, NaN, unit
// quaternions and axes, equal, near-equal and opposite quaternion pairs,
// parallel groups, and constructed near-ties: inputs on which a fused
// multiply-add would change a float result. The lines ending in /grouping run
// the grouping witnesses of tools/grouping_witnesses.h, inputs on which any
// other order of adding up a sum's terms would change a float result.
#include <array>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "demo/rotate_vector.h"
#include "geometry/arrays.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"
#include "tools/grouping_witnesses.h"
#include "tools/splitmix64.h"

namespace {

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector2;
using geometry::Vector3;
using geometry::Vector4;

// Used as the default count of Run and as the array length of the array operations. Changing it
// changes the digests of all those lines, so outputs made with different values cannot be
// compared.
constexpr int kCases = 10000;

// i must be 0, 1 or 2; any other value ends up at z. The result is a reference into v, so callers
// can assign through it.
float& Component(Vector3& v, int i) {
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// Index 0 is w, the order in which Digest and Row also take a quaternion's floats.
float& Component(Quaternion& q, int i) {
  return i == 0 ? q.w : i == 1 ? q.x : i == 2 ? q.y : q.z;
}

// The inputs of a rotation, and the quaternion it starts from, which
// Quaternion::Rotate overwrites.
struct Rotation {
  float angle;
  Vector3 axis;
  Vector3 v;
  Quaternion start;
};

// Draws the test inputs from one generator. Each draw advances it, and some methods take a varying
// number of draws, so adding, removing or moving a single draw changes the inputs of all the later
// cases on that output line.
class Random {
 public:
  std::uint64_t Next() { return generator_.Next(); }
  std::uint32_t Below(std::uint32_t n) {
    // n must not be 0, as the result is a remainder. The cast loses nothing, because the remainder
    // is smaller than a 32-bit n.
    return static_cast<std::uint32_t>(Next() % n);
  }
  bool Coin() { return (Next() & 1) != 0; }

  // A float of the given sign, biased exponent and random significand.
  float WithExponent(std::uint32_t biased) {
    // Sign and significand are drawn in two statements, which fixes their order. biased must be at
    // most 255, or the shift would run into the sign bit. For example, 127 gives a magnitude in
    // [1, 2), and 0 gives a subnormal or a zero.
    const std::uint32_t sign = static_cast<std::uint32_t>(Coin()) << 31;
    const std::uint32_t significand =
        static_cast<std::uint32_t>(Next() & 0x7FFFFF);
    return std::bit_cast<float>(sign | (biased << 23) | significand);
  }
  // Magnitude in [2^-10, 2^10), either sign.
  float Ordinary() { return WithExponent(117 + Below(20)); }
  // Magnitude in [2^-3, 2): the range rotations and unit vectors live in.
  float Moderate() { return WithExponent(124 + Below(3)); }

  // Any float, drawn from every class.
  float Any() {
    // Each of the eight special classes has one chance in sixteen; the default takes the other
    // eight, so half of the draws are ordinary values.
    switch (Below(16)) {
      case 0:
        return Coin() ? 0.0f : -0.0f;
      case 1:
        // Small whole numbers from -8 to 8, on which many sums and products are exact.
        return static_cast<float>(static_cast<int>(Below(17)) - 8);
      case 2:  // subnormal
        return WithExponent(0);
      case 3: {  // the largest floats
        // Exponents 250 to 254. 254 is the highest finite one, since 255 is kept for infinity and
        // NaN, so Below(5) must not grow. The copysign call uses the drawn float only for its
        // sign.
        const float big = WithExponent(250 + Below(5));
        return Coin() ? big : std::copysign(3.40282347e38f, big);
      }
      case 4:
        return Coin() ? std::numeric_limits<float>::infinity()
                      : -std::numeric_limits<float>::infinity();
      case 5:
        return std::numeric_limits<float>::quiet_NaN();
      case 6:  // any bit pattern
        // Takes the low 32 bits as they are, so infinities, subnormals and NaNs with arbitrary
        // payloads can come out here too.
        return std::bit_cast<float>(static_cast<std::uint32_t>(Next()));
      case 7:  // tiny normals
        return WithExponent(1 + Below(4));
      default:
        return Ordinary();
    }
  }
  // Mostly ordinary, sometimes special: for operands of products and sums.
  float Mixed() { return Below(4) == 0 ? Any() : Ordinary(); }

  // The braces matter in these helpers: the elements of a braced list are evaluated from left to
  // right, whereas arguments in parentheses have no fixed order, and x and y could trade places
  // between compilers.
  Vector2 AnyVector2() { return {Mixed(), Mixed()}; }
  Vector3 AnyVector3() { return {Mixed(), Mixed(), Mixed()}; }
  Vector4 AnyVector4() { return {Mixed(), Mixed(), Mixed(), Mixed()}; }
  Quaternion AnyQuaternion() { return {Mixed(), Mixed(), Mixed(), Mixed()}; }
  // The components have a magnitude of at least 2^-3, so the length before normalising is at least
  // 1/4 and the division is never by zero or by a subnormal.
  Quaternion UnitQuaternion() {
    Quaternion q{Moderate(), Moderate(), Moderate(), Moderate()};
    return q.Normalize();
  }
  Vector3 UnitAxis() {
    switch (Below(4)) {
      case 0: {
        Vector3 axis;
        // One axis in four is a signed coordinate axis. The right side of an assignment is
        // evaluated first, so the sign is drawn before the index. The other two components keep
        // the zeros of a default vector.
        Component(axis, static_cast<int>(Below(3))) = Coin() ? 1.0f : -1.0f;
        return axis;
      }
      default: {
        // Divided by the exact length, so the axis is unit up to rounding.
        const Vector3 v{Moderate(), Moderate(), Moderate()};
        // Goes through a quaternion because Vector3::Normalize is only approximate. With w = 0 the
        // magnitude of the quaternion is the length of the vector, and w can be dropped
        // afterwards.
        Quaternion q(0.0f, v);
        q.Normalize();
        return {q.x, q.y, q.z};
      }
    }
  }
  Matrix3 AnyMatrix3() {
    Matrix3 m;
    for (float& x : m.m) x = Mixed();
    return m;
  }
  Matrix4 AnyMatrix4() {
    Matrix4 m;
    for (float& x : m.m) x = Mixed();
    return m;
  }
  // Inputs of Inverse and Determinant: any, well conditioned, singular (one
  // group a multiple of another) or near singular (that multiple nudged by
  // one unit in the last place).
  template <typename M>
  M InvertibleOrNot() {
    M m;
    // The order follows from the size of the float array: nine floats mean 3, anything else is
    // taken as 4.
    const int n = sizeof(m.m) == 9 * sizeof(float) ? 3 : 4;
    // Filled before the kind is chosen, so the special kinds below only have to change some
    // elements.
    for (float& x : m.m) x = Moderate();
    switch (Below(4)) {
      case 0:
        for (float& x : m.m) x = Mixed();
        break;
      case 1:
        // Scales the diagonal, which lies n + 1 floats apart: 0, 4, 8 for order 3 and 0, 5, 10, 15
        // for order 4.
        for (int i = 0; i < n; ++i) m.m[(n + 1) * i] *= 8.0f;
        break;
      default: {
        const float k = Ordinary();
        // The second group of n floats becomes k times the first, with each product rounded to
        // float, so the matrix is singular up to that rounding. This kind takes two of the four
        // draws, half of the matrices.
        for (int i = 0; i < n; ++i) m.m[n + i] = m.m[i] * k;
        if (Coin()) {
          float& e = m.m[n + Below(n)];
          // The limits of plus and minus 1e30 lie far outside the products made above, so
          // nextafter moves the element by one step, up or down.
          e = std::nextafter(e, Coin() ? 1e30f : -1e30f);
        }
        break;
      }
    }
    return m;
  }
  Matrix3 InvertibleOrNot3() { return InvertibleOrNot<Matrix3>(); }
  Matrix4 InvertibleOrNot4() { return InvertibleOrNot<Matrix4>(); }

  // A rotation by a moderate or any angle about a unit or any axis.
  Rotation AnyRotation() {
    // The start quaternion is drawn first although it is the last field. The rotation lines for
    // single values and for arrays both draw through this method, which gives them the same
    // angles, axes and vectors.
    const Quaternion start = AnyQuaternion();
    const float angle = Coin() ? Moderate() * 3.0f : Any();
    const Vector3 axis = Coin() ? UnitAxis() : AnyVector3();
    const Vector3 v = AnyVector3();
    return {angle, axis, v, start};
  }
  // Interpolation parameters, mostly inside (0, 1).
  float Parameter() {
    // One draw in eight is any float, and one in eight is a tenth from 0.0 to 1.0 with both ends
    // included. The rest put 23 random bits under the exponent of 1, which gives [1, 2), and
    // subtract 1 exactly: zero bits give 0 and all ones give 1 - 2^-23.
    switch (Below(8)) {
      case 0:
        return Any();
      case 1:
        return static_cast<float>(Below(11)) / 10.0f;
      default:
        return std::bit_cast<float>(0x3F800000u | static_cast<std::uint32_t>(
                                                      Next() & 0x7FFFFF)) -
               1.0f;
    }
  }

 private:
  // The seed is fixed, so each new Random replays the same sequence. Changing it changes the
  // inputs of all lines that draw from it.
  SplitMix64 generator_{0x5EED0F6E0E3E72ull};
};

// Collects results into one running hash. The hash depends on the order of the calls, and the
// overloads for larger types break a value down to its floats in a fixed order, so both the order
// of Add calls and the order inside an overload are part of the output.
class Digest {
 public:
  void Add(float f) {
    // Every NaN counts as the same result, but nothing else is folded: 0.0f and -0.0f have
    // different bits and give different digests.
    std::uint32_t bits =
        std::isnan(f) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(f);
    // The bytes are taken by shifting, lowest first, so the byte order of the machine plays no
    // part. The multiplication wraps modulo 2^64, which is well defined for an unsigned type and
    // is what FNV-1a calls for.
    for (int i = 0; i < 4; ++i) {
      hash_ = (hash_ ^ (bits & 0xFFu)) * 0x100000001B3ull;
      bits >>= 8;
    }
  }
  void Add(bool b) { Add(b ? 1.0f : 0.0f); }
  // The comma operator evaluates its left side first, which keeps the components in order here and
  // in the overloads below.
  void Add(const Vector2& v) { Add(v.x), Add(v.y); }
  void Add(const Vector3& v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(const Vector4& v) { Add(v.x), Add(v.y), Add(v.z), Add(v.w); }
  void Add(const Quaternion& q) { Add(q.w), Add(q.x), Add(q.y), Add(q.z); }
  void Add(const Matrix3& m) {
    for (float x : m.m) Add(x);
  }
  void Add(const Matrix4& m) {
    for (float x : m.m) Add(x);
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Every input is drawn into a named value before use: the order in which a
// compiler evaluates operands or arguments is unspecified.
//
// Runs body kCases times with a fresh generator per operation, so that adding
// an operation leaves the other lines alone.
template <typename Body>
void Run(const char* name, Body body, int cases = kCases) {
  Random random;
  Digest digest;
  // All the cases feed one generator and one digest, so a changed line tells which operation
  // differs but not which case.
  for (int i = 0; i < cases; ++i) body(random, digest);
  // The name is padded to 32 columns and the digest to 16 hex digits. A longer name is not cut; it
  // only pushes the other columns to the right.
  std::printf("%-32s %6d %016" PRIx64 "\n", name, cases, digest.Value());
}

// Runs op(a, b) on two operands drawn one after the other.
template <typename A, typename B, typename Op>
void RunBinary(const char* name, A (Random::*draw_a)(), B (Random::*draw_b)(),
               Op op) {
  // The member pointers are captured by value and called on the generator that Run passes in. The
  // draws for a and b are separate statements, so a is drawn first on each compiler.
  Run(name, [=](Random& r, Digest& d) {
    const A a = (r.*draw_a)();
    const B b = (r.*draw_b)();
    d.Add(op(a, b));
  });
}

// a == b and a != b, b being a itself half of the time.
template <typename T>
void RunEquality(const char* name, T (Random::*draw)()) {
  Run(name, [=](Random& r, Digest& d) {
    const T a = (r.*draw)();
    // The second draw happens only when the coin rejects the copy. A copy holding a NaN still
    // counts as unequal, so even the copied pairs give both answers.
    const T b = r.Coin() ? a : (r.*draw)();
    d.Add(a == b);
    // Added separately, because != is an operator of its own in the interface and could go wrong
    // while == is right.
    d.Add(a != b);
  });
}

// The operation over arrays of all the cases at once, against the single
// operation item by item: the line gives the digest of the arrays' results
// and, only if there are any, how many items differ from the single
// operation's and how many the operation did not process (which the golden
// file has none of).
template <typename Out>
void PrintArrays(const char* name, std::size_t processed,
                 const std::vector<Out>& out, const std::vector<Out>& single) {
  // digest covers the whole array, while a and b below are made afresh for each item. Comparing
  // items by their digests accepts any two NaNs as equal but tells +0 from -0, which == on the
  // items would do the other way round.
  Digest digest;
  int differ = 0;
  // single must hold at least as many items as out, in the same order, since both are read at the
  // same index.
  for (std::size_t i = 0; i < out.size(); ++i) {
    digest.Add(out[i]);
    Digest a, b;
    a.Add(out[i]);
    b.Add(single[i]);
    if (a.Value() != b.Value()) ++differ;
  }
  std::printf("%-32s %6zu %016" PRIx64, name, out.size(), digest.Value());
  // Nothing is appended when the arrays agree, so such a line has the same form as the lines of
  // Run.
  if (differ != 0)
    std::printf(" (%d differ from the single operation)", differ);
  if (processed != out.size())
    std::printf(" (%zu not processed)", out.size() - processed);
  std::printf("\n");
}

// Draws a and b alternately from a fresh generator, as RunBinary does. A line made with the same
// draw functions therefore has the same inputs as its single operation: Arrays::Dot and
// Vector3::Dot print the same digest when the two agree bit for bit.
template <typename A, typename B, typename Batch, typename Single>
void RunArrays(const char* name, A (Random::*draw_a)(), B (Random::*draw_b)(),
               Batch batch, Single single) {
  Random r;
  std::vector<A> a;
  std::vector<B> b;
  for (int i = 0; i < kCases; ++i) {
    a.push_back((r.*draw_a)());
    b.push_back((r.*draw_b)());
  }
  using Out = decltype(single(a[0], b[0]));
  // out gets its full size now, because the batch operation writes through a span and cannot grow
  // it; expected stays empty and is filled by push_back. The element type is that of the single
  // operation's result.
  std::vector<Out> out(a.size()), expected;
  const std::size_t processed =
      batch(std::span<const A>(a), std::span<const B>(b), std::span<Out>(out));
  for (std::size_t i = 0; i < a.size(); ++i)
    expected.push_back(single(a[i], b[i]));
  PrintArrays(name, processed, out, expected);
}

// The same for an operation in place.
template <typename T, typename Batch, typename Single>
void RunArraysInPlace(const char* name, T (Random::*draw)(), Batch batch,
                      Single single) {
  Random r;
  std::vector<T> v;
  for (int i = 0; i < kCases; ++i) v.push_back((r.*draw)());
  // The copy must be made before the batch call, which overwrites v. Both sides then start from
  // the same inputs.
  std::vector<T> expected = v;
  for (T& x : expected) single(x);
  const std::size_t processed = batch(std::span<T>(v));
  PrintArrays(name, processed, v, expected);
}

// Rotate over arrays, on the rotations of Quaternion::Rotate's line.
void RunArraysRotate() {
  Random r;
  std::vector<float> angle;
  // Only out is created with its final size, as the target of the array operation. The other
  // vectors grow with the draws.
  std::vector<Vector3> axis, v, out(kCases), expected;
  for (int i = 0; i < kCases; ++i) {
    const Rotation rotation = r.AnyRotation();
    angle.push_back(rotation.angle);
    axis.push_back(rotation.axis);
    v.push_back(rotation.v);
    // The drawn start quaternion is left unused here: Rotate overwrites the quaternion it is
    // called on, so a default one serves. Only the rotated vectors enter this line's digest.
    Quaternion q;
    expected.push_back(
        q.Rotate(angle[i], axis[i].x, axis[i].y, axis[i].z, v[i]));
  }
  const std::size_t processed = geometry::Rotate(angle, axis, v, out);
  PrintArrays("Arrays::Rotate", processed, out, expected);
}

// Slerp over arrays, with ends, equal, near and opposite pairs and NaN
// parameters mixed in.
void RunArraysSlerp() {
  Random r;
  std::vector<Quaternion> from, to, out(kCases), expected;
  std::vector<float> t;
  for (int i = 0; i < kCases; ++i) {
    const Quaternion a = r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion();
    Quaternion b = r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion();
    // One pair in eight is equal and one in eight is opposite. b has been drawn by then in either
    // case, and these two kinds replace it.
    switch (r.Below(8)) {
      case 0:
        b = a;
        break;
      case 1:
        // The negated quaternion stands for the same rotation, but its dot product with a is
        // negative, the far end of what Slerp has to handle.
        b = Quaternion(-a.w, -a.x, -a.y, -a.z);
        break;
      default:
        break;
    }
    const std::uint32_t kind = r.Below(16);
    // One parameter in sixteen is any float, NaN and infinities included, and one in sixteen is
    // exactly 0 or 1, the two ends. The others are moved from either side of zero into the range
    // between 0 and 1.
    const float u = kind == 0   ? r.Any()
                    : kind == 1 ? static_cast<float>(r.Below(2))
                                : r.Moderate() * 0.5f + 0.5f;
    from.push_back(a);
    to.push_back(b);
    t.push_back(u);
    Quaternion e;
    geometry::Slerp(a, b, u, e);
    expected.push_back(e);
  }
  const std::size_t processed = geometry::Slerp(from, to, t, out);
  PrintArrays("Arrays::Slerp", processed, out, expected);
}

// Turn over arrays, each vector by its own quaternion (unit or any, as on
// Quaternion::Turn's line), then every vector by one unit quaternion.
void RunArraysTurn() {
  Random r;
  std::vector<Quaternion> q;
  std::vector<Vector3> v, out(kCases), each, by_one;
  for (int i = 0; i < kCases; ++i) {
    q.push_back(r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion());
    v.push_back(r.AnyVector3());
    each.push_back(q[i].Turn(v[i]));
  }
  // The call that fills out is itself an argument. This works in whatever order the arguments are
  // evaluated, because out is passed by reference and PrintArrays reads it only after the call has
  // returned.
  PrintArrays("Arrays::Turn", geometry::Turn(q, v, out), out, each);
  // Drawn after the arrays, so it leaves their inputs alone. out is then used again, which is fine
  // since the first line has already been printed.
  const Quaternion one = r.UnitQuaternion();
  for (const Vector3& x : v) by_one.push_back(one.Turn(x));
  PrintArrays("Arrays::Turn, one quaternion", geometry::Turn(one, v, out), out,
              by_one);
}

// One matrix applied to every item: points, directions and vectors, against
// the single operations.
void RunArraysOneMatrix() {
  Random r;
  // The matrix is drawn first and shared by the three lines. Its elements come from Mixed, so they
  // may include infinities or NaN, and then many results of a line can be NaN together.
  const Matrix4 m = r.AnyMatrix4();
  std::vector<Vector3> p;
  std::vector<Vector4> v;
  for (int i = 0; i < kCases; ++i) {
    p.push_back(r.AnyVector3());
    v.push_back(r.AnyVector4());
  }
  std::vector<Vector3> out(p.size()), points, directions;
  std::vector<Vector4> out4(v.size()), vectors;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // The expected values come from the single operations on the same matrix. The same points
    // serve as points and as directions.
    points.push_back(m.TransformPoint(p[i]));
    directions.push_back(m.TransformDirection(p[i]));
    vectors.push_back(m * v[i]);
  }
  PrintArrays("Arrays::TransformPoints", TransformPoints(m, p, out), out,
              points);
  PrintArrays("Arrays::TransformDirections", TransformDirections(m, p, out),
              out, directions);
  PrintArrays("Arrays::Matrix4*Vector4s", geometry::Multiply(m, v, out4), out4,
              vectors);
}

void ArrayOperations() {
  // Wraps the overloaded function in an object, since the name of an overload set cannot be passed
  // as a template argument. The overload is picked inside, from the element types of the spans, so
  // one lambda serves all the products below.
  const auto multiply = [](auto a, auto b, auto out) {
    return geometry::Multiply(a, b, out);
  };
  const auto times = [](const auto& a, const auto& b) { return a * b; };
  RunArrays(
      "Arrays::Dot", &Random::AnyVector3, &Random::AnyVector3,
      [](auto a, auto b, auto out) { return geometry::Dot(a, b, out); },
      [](const Vector3& a, const Vector3& b) { return a.Dot(b); });
  RunArrays(
      "Arrays::Cross", &Random::AnyVector3, &Random::AnyVector3,
      [](auto a, auto b, auto out) { return geometry::Cross(a, b, out); },
      [](const Vector3& a, const Vector3& b) { return Cross(a, b); });
  // An operation with one operand still goes through the helper for two: the second vector is
  // drawn and ignored. The inputs therefore differ from those of the Vector3::Length line, and so
  // do the digests. ToMatrix below is run in the same way.
  RunArrays(
      "Arrays::Length", &Random::AnyVector3, &Random::AnyVector3,
      [](auto v, auto, auto out) { return geometry::Length(v, out); },
      [](const Vector3& v, const Vector3&) { return v.Length(); });
  RunArraysInPlace(
      "Arrays::Normalize", &Random::AnyVector3,
      [](auto v) { return geometry::Normalize(v); },
      [](Vector3& v) { v.Normalize(); });
  RunArrays("Arrays::Matrix3*Matrix3", &Random::AnyMatrix3, &Random::AnyMatrix3,
            multiply, times);
  RunArrays("Arrays::Matrix3*Vector3", &Random::AnyMatrix3, &Random::AnyVector3,
            multiply, times);
  RunArrays("Arrays::Matrix4*Matrix4", &Random::AnyMatrix4, &Random::AnyMatrix4,
            multiply, times);
  RunArrays("Arrays::Matrix4*Vector4", &Random::AnyMatrix4, &Random::AnyVector4,
            multiply, times);
  RunArraysInPlace(
      "Arrays::Orthonormalize", &Random::AnyMatrix3,
      [](auto m) { return geometry::Orthonormalize(m); },
      [](Matrix3& m) { m.Orthonormalize(); });
  RunArrays("Arrays::Quaternion*Quaternion", &Random::AnyQuaternion,
            &Random::AnyQuaternion, multiply, times);
  RunArraysRotate();
  RunArraysSlerp();
  RunArrays(
      "Arrays::ToMatrix", &Random::AnyQuaternion, &Random::AnyQuaternion,
      [](auto q, auto, auto out) { return geometry::ToMatrix(q, out); },
      [](const Quaternion& q, const Quaternion&) { return q.ToMatrix(); });
  RunArraysTurn();
  RunArraysOneMatrix();
}

// Whether p * q + r rounds to a different float when the product is fused
// with the addition. volatile keeps this program's own compiler from fusing
// the unfused side.
bool FusionChangesFloat(double p, double q, double r) {
  volatile double product = p * q;
  const double separate = product + r;
  // std::fma rounds the sum once, while the other side has rounded the product first. The
  // comparison is made after the conversion to float, so a difference that stays in the low bits
  // of the double does not count.
  return static_cast<float>(std::fma(p, q, r)) != static_cast<float>(separate);
}

// An input of RotateVector on which element `element` of its matrix is a
// near-tie: (t * a_i) * a_j is cancelled by the s or c term down to where
// rounding the product to double decides the float result. Found by search;
// the search draws from `random` and uses the library's functions only, so it
// finds the same inputs everywhere.
Rotation NearTieRotation(Random& random, int element) {
  // Tries candidates until one passes and has no limit on the attempts. Rejected candidates use up
  // draws too, so a change to the acceptance test shifts all the later inputs.
  for (;;) {
    // Biased exponents 126 and 127 give an angle with a magnitude in [0.5, 2), of either sign.
    const float angle = random.WithExponent(126 + random.Below(2));
    // The library's sine and cosine, the same on every platform (the C
    // library's may not be, and would change what the search finds).
    const float s = geometry::SingleSin(angle);
    const float c = geometry::SingleCos(angle);
    const float t = static_cast<float>(1.0 - static_cast<double>(c));
    const double ws = s, wc = c, wt = t;
    // Row and column of the element in a matrix stored by rows: element 5 is row 1, column 2.
    const int i = element / 3, j = element % 3;
    float a[3] = {random.Moderate(), random.Moderate(), random.Moderate()};
    double r;
    if (i == j) {
      // (t a_i) a_i + c: needs c < 0 and a_i^2 close to -c / t.
      if (!(c < 0.0f)) continue;
      // Solves t * a_i^2 = -c for a_i and then moves it by -2 to 2 steps of 2^-22, so that
      // repeated attempts do not all test the same point. At an angle near 2, c is about -0.416
      // and t about 1.416, which puts a_i near 0.542.
      a[i] = static_cast<float>(std::sqrt(-wc / wt)) +
             static_cast<float>(static_cast<int>(random.Below(5)) - 2) *
                 std::ldexp(1.0f, -22);
      r = wc;
    } else {
      // (t a_i) a_j -/+ s a_k, with a_k chosen to cancel the product.
      const int k = 3 - i - j;
      // Elements 1, 5, 6 subtract the s term; 2, 3, 7 add it.
      const double sign =
          (element == 1 || element == 5 || element == 6) ? -1.0 : 1.0;
      // Solves t * a_i * a_j + sign * s * a_k = 0. Rounding a_k to float leaves the small
      // remainder that makes the sum sensitive to how the product is rounded.
      a[k] = static_cast<float>(-(wt * a[i] * a[j]) / (sign * ws));
      r = sign * ws * static_cast<double>(a[k]);
    }
    // This first product is exact: two floats of 24 significant bits need at most 48 of the 53 in
    // a double. The rounding under test happens in the next multiplication, which can need 72.
    const double p = wt * static_cast<double>(a[i]);
    if (FusionChangesFloat(p, static_cast<double>(a[j]), r)) {
      // The vector is a unit axis for the caller's second rotation. The start quaternion is only a
      // filler here.
      return {angle, {a[0], a[1], a[2]}, random.UnitAxis(), Quaternion()};
    }
  }
}

// Prints the lines for the vector types, one for each call below. The order of the calls is the
// order of the lines, but since Run starts afresh for each, moving a call moves its line without
// changing the digest.
void VectorOperations() {
  RunBinary("Vector2::operator+", &Random::AnyVector2, &Random::AnyVector2,
            std::plus<>());
  RunBinary("Vector2::operator-", &Random::AnyVector2, &Random::AnyVector2,
            std::minus<>());
  Run("Vector2::operator*=", [](Random& r, Digest& d) {
    Vector2 v = r.AnyVector2();
    d.Add(v *= r.Mixed());
  });
  RunBinary("Vector3::operator+", &Random::AnyVector3, &Random::AnyVector3,
            std::plus<>());
  RunBinary("Vector3::operator-", &Random::AnyVector3, &Random::AnyVector3,
            std::minus<>());
  Run("Vector3::operator-()",
      [](Random& r, Digest& d) { d.Add(-r.AnyVector3()); });
  RunBinary("Vector3::operator*", &Random::AnyVector3, &Random::Mixed,
            std::multiplies<>());
  RunBinary("Vector3::operator/", &Random::AnyVector3, &Random::Mixed,
            std::divides<>());
  Run("Vector3::operator+=", [](Random& r, Digest& d) {
    Vector3 v = r.AnyVector3();
    d.Add(v += r.AnyVector3());
    // Adds the object to itself, so an implementation that writes a component before it has
    // finished reading it would show here.
    d.Add(v += v);
  });
  Run("Vector3::operator-=", [](Random& r, Digest& d) {
    Vector3 v = r.AnyVector3();
    d.Add(v -= r.AnyVector3());
    const Vector3& same = v;  // subtracting the object from itself
    d.Add(v -= same);
  });
  Run("Vector3::operator*=", [](Random& r, Digest& d) {
    Vector3 v = r.AnyVector3();
    d.Add(v *= r.Mixed());
  });
  Run("Vector3::operator==", [](Random& r, Digest& d) {
    const Vector3 a = r.AnyVector3();
    Vector3 b = r.Coin() ? a : r.AnyVector3();
    // Turns half of the copied pairs into pairs that differ in the sign of y alone. If y is a
    // zero, they still compare equal, since 0 == -0.
    if (r.Coin()) b.y = -b.y;
    d.Add(a == b);
  });
  RunBinary("Vector3::Dot", &Random::AnyVector3, &Random::AnyVector3,
            [](const auto& a, const auto& b) { return a.Dot(b); });
  RunBinary("Vector3::QuotientSum", &Random::AnyVector3, &Random::AnyVector3,
            [](const auto& a, const auto& b) { return a.QuotientSum(b); });
  Run("Vector3::Length",
      [](Random& r, Digest& d) { d.Add(r.AnyVector3().Length()); });
  Run("Vector3::Normalize", [](Random& r, Digest& d) {
    Vector3 v = r.AnyVector3();
    d.Add(v.Normalize());
    // Normalises again what the first call returned, as the approximation may still change it.
    d.Add(v.Normalize());
  });
  Run("Cross", [](Random& r, Digest& d) {
    const Vector3 a = r.AnyVector3();
    const Vector3 b = r.AnyVector3();
    const float k = r.Ordinary();
    d.Add(Cross(a, b));
    // a and a * k are parallel up to rounding, so the products nearly cancel and the result is
    // mostly made of the rounding under test.
    d.Add(Cross(a, a * k));
  });
  Run("FastInvSqrt", [](Random& r, Digest& d) {
    // Each case runs two inputs: one picked by class, and one uniform over the bit patterns, which
    // also reaches negative and very large values.
    d.Add(geometry::FastInvSqrt(r.Any()));
    d.Add(geometry::FastInvSqrt(
        std::bit_cast<float>(static_cast<std::uint32_t>(r.Next()))));
  });
  Run("Vector4::Length",
      [](Random& r, Digest& d) { d.Add(r.AnyVector4().Length()); });
  Run("Vector4::Normalize", [](Random& r, Digest& d) {
    Vector4 v = r.AnyVector4();
    d.Add(v.Normalize());
  });
  Run("Vector2::operator-()",
      [](Random& r, Digest& d) { d.Add(-r.AnyVector2()); });
  RunBinary("Vector2::operator*(float)", &Random::AnyVector2, &Random::Mixed,
            std::multiplies<>());
  RunBinary("Vector2::operator/", &Random::AnyVector2, &Random::Mixed,
            std::divides<>());
  RunBinary("Vector2::Dot", &Random::AnyVector2, &Random::AnyVector2,
            [](const Vector2& a, const Vector2& b) { return a.Dot(b); });
  RunEquality("Vector2::operator==", &Random::AnyVector2);
  RunBinary("Vector4::operator+", &Random::AnyVector4, &Random::AnyVector4,
            std::plus<>());
  RunBinary("Vector4::operator-", &Random::AnyVector4, &Random::AnyVector4,
            std::minus<>());
  Run("Vector4::operator-()",
      [](Random& r, Digest& d) { d.Add(-r.AnyVector4()); });
  RunBinary("Vector4::operator*(float)", &Random::AnyVector4, &Random::Mixed,
            std::multiplies<>());
  RunBinary("Vector4::operator/", &Random::AnyVector4, &Random::Mixed,
            std::divides<>());
  Run("Vector4::operator+= -= *=", [](Random& r, Digest& d) {
    Vector4 v = r.AnyVector4();
    // Declarators in one declaration are evaluated in order, so a is drawn before b. The three
    // compound operations below act on v in turn, each starting from the result of the one before.
    const Vector4 a = r.AnyVector4(), b = r.AnyVector4();
    const float s = r.Mixed();
    d.Add(v += a);
    d.Add(v -= b);
    d.Add(v *= s);
  });
  RunBinary("Vector4::Dot", &Random::AnyVector4, &Random::AnyVector4,
            [](const Vector4& a, const Vector4& b) { return a.Dot(b); });
  RunEquality("Vector4::operator==", &Random::AnyVector4);
  Run("Vector3::ExactLength", [](Random& r, Digest& d) {
    // One vector in eight is exactly zero, a case the random components would hardly ever produce
    // together.
    const Vector3 v = r.Below(8) == 0 ? Vector3() : r.AnyVector3();
    d.Add(v.ExactLength());
  });
  Run("Vector3::ExactUnit", [](Random& r, Digest& d) {
    const Vector3 v = r.Below(8) == 0 ? Vector3() : r.AnyVector3();
    d.Add(v.ExactUnit());
  });
  RunBinary("Distance", &Random::AnyVector3, &Random::AnyVector3,
            [](const Vector3& a, const Vector3& b) { return Distance(a, b); });
  Run("Lerp", [](Random& r, Digest& d) {
    const Vector2 a2 = r.AnyVector2(), b2 = r.AnyVector2();
    const Vector3 a3 = r.AnyVector3(), b3 = r.AnyVector3();
    const Vector4 a4 = r.AnyVector4(), b4 = r.AnyVector4();
    // One parameter is shared by the three types, so a single digest covers all the overloads of
    // Lerp.
    const float t = r.Parameter();
    d.Add(Lerp(a2, b2, t));
    d.Add(Lerp(a3, b3, t));
    d.Add(Lerp(a4, b4, t));
  });
}

void QuaternionOperations() {
  Run("Quaternion::Conjugate", [](Random& r, Digest& d) {
    Quaternion q = r.AnyQuaternion();
    d.Add(q.Conjugate());
  });
  Run("Quaternion::Magnitude",
      [](Random& r, Digest& d) { d.Add(r.AnyQuaternion().Magnitude()); });
  Run("Quaternion::Normalize", [](Random& r, Digest& d) {
    Quaternion q = r.AnyQuaternion();
    d.Add(q.Normalize());
  });
  Run("Quaternion::ToMatrix", [](Random& r, Digest& d) {
    // The coin is tossed first, and then only the chosen quaternion is drawn, so the number of
    // draws is the same whichever way it falls only by chance of its kind.
    d.Add((r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion()).ToMatrix());
  });
  Run("Quaternion::Rotate", [](Random& r, Digest& d) {
    const Rotation rotation = r.AnyRotation();
    Quaternion q = rotation.start;
    const Vector3& axis = rotation.axis;
    d.Add(q.Rotate(rotation.angle, axis.x, axis.y, axis.z, rotation.v));
    // Rotate leaves its own quaternion behind in q, so that state is digested along with the
    // returned vector.
    d.Add(q);
  });
  RunBinary("Quaternion::operator*", &Random::AnyQuaternion,
            &Random::AnyQuaternion, std::multiplies<>());
  Run("Quaternion::operator*=", [](Random& r, Digest& d) {
    Quaternion q = r.AnyQuaternion();
    d.Add(q *= r.AnyQuaternion());
    // Squares q in place. Each component of a product needs all four of the old ones, so writing
    // any of them back too early would change the result.
    d.Add(q *= q);
  });
  RunBinary("Quaternion::operator*(Vector3)", &Random::AnyQuaternion,
            &Random::AnyVector3, std::multiplies<>());
  RunBinary("Quaternion::operator+", &Random::AnyQuaternion,
            &Random::AnyQuaternion, std::plus<>());
  RunBinary("Quaternion::operator-", &Random::AnyQuaternion,
            &Random::AnyQuaternion, std::minus<>());
  RunBinary("Quaternion::operator*(float)", &Random::AnyQuaternion,
            &Random::Mixed, std::multiplies<>());
  RunBinary("Quaternion::operator/", &Random::AnyQuaternion, &Random::Mixed,
            std::divides<>());
  Run("Quaternion::operator+=", [](Random& r, Digest& d) {
    Quaternion q = r.AnyQuaternion();
    d.Add(q += r.AnyQuaternion());
  });
  Run("Quaternion::operator-=", [](Random& r, Digest& d) {
    Quaternion q = r.AnyQuaternion();
    d.Add(q -= r.AnyQuaternion());
  });
  Run("Slerp", [](Random& r, Digest& d) {
    const Quaternion from = r.UnitQuaternion();
    Quaternion to;
    // Two pairs in eight are equal or almost equal, one is opposite and one has an arbitrary
    // second end; the remaining half are two independent unit quaternions.
    switch (r.Below(8)) {
      case 0:  // equal
        to = from;
        break;
      case 1: {  // one unit in the last place apart
        to = from;
        float& component = Component(to, static_cast<int>(r.Below(4)));
        // The components of a unit quaternion lie well inside -2 to 2, so this moves the chosen
        // one by a single step in either direction.
        component = std::nextafter(component, r.Coin() ? 2.0f : -2.0f);
        break;
      }
      case 2:  // opposite
        to = Quaternion(-from.w, -from.x, -from.y, -from.z);
        break;
      case 3:
        to = r.AnyQuaternion();
        break;
      default:
        to = r.UnitQuaternion();
        break;
    }
    Quaternion result;
    geometry::Slerp(from, to, r.Parameter(), result);
    d.Add(result);
  });
  Run("Quaternion::FromAxisAngle", [](Random& r, Digest& d) {
    const float angle = r.Coin() ? r.Moderate() * 3.0f : r.Any();
    // One axis in eight is zero. The coin is tossed only for the others, to choose between a unit
    // axis and an arbitrary one.
    const Vector3 axis = r.Below(8) == 0 ? Vector3()
                         : r.Coin()      ? r.UnitAxis()
                                         : r.AnyVector3();
    d.Add(Quaternion::FromAxisAngle(angle, axis));
  });
  Run("Quaternion::Turn", [](Random& r, Digest& d) {
    const Quaternion q = r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion();
    d.Add(q.Turn(r.AnyVector3()));
  });
  RunBinary("Quaternion::Dot", &Random::AnyQuaternion, &Random::AnyQuaternion,
            [](const Quaternion& a, const Quaternion& b) { return a.Dot(b); });
  Run("Quaternion::Conjugated -()", [](Random& r, Digest& d) {
    const Quaternion q = r.AnyQuaternion();
    d.Add(q.Conjugated());
    d.Add(-q);
  });
  Run("Quaternion::Inverse", [](Random& r, Digest& d) {
    // The zero quaternion, which has no inverse, is given on purpose one time in eight, so what
    // Inverse returns for it is part of the digest.
    const Quaternion q = r.Below(8) == 0 ? Quaternion(0, 0, 0, 0)
                         : r.Coin()      ? r.UnitQuaternion()
                                         : r.AnyQuaternion();
    d.Add(q.Inverse());
  });
  RunEquality("Quaternion::operator==", &Random::AnyQuaternion);
  Run("ShortestSlerp", [](Random& r, Digest& d) {
    const Quaternion from = r.UnitQuaternion();
    const Quaternion to = r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion();
    d.Add(ShortestSlerp(from, to, r.Parameter()));
  });
  Run("Nlerp", [](Random& r, Digest& d) {
    const Quaternion from = r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion();
    const Quaternion to = r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion();
    d.Add(Nlerp(from, to, r.Parameter()));
  });
}

void MatrixOperations() {
  Run("Matrix3::Orthonormalize", [](Random& r, Digest& d) {
    Matrix3 m = r.AnyMatrix3();
    switch (r.Below(4)) {
      case 0: {  // parallel groups
        // k is a whole number from -4 to 4, and with small factors the second group is often an
        // exact multiple of the first. k = 0 gives a zero group unless the first one holds an
        // infinity or a NaN.
        const float k = static_cast<float>(static_cast<int>(r.Below(9)) - 4);
        for (int i = 0; i < 3; ++i) m.m[3 + i] = m.m[i] * k;
        break;
      }
      case 1:
        // Ordinary values for the first two groups, so that the usual path is taken; the third
        // group keeps whatever was drawn.
        for (int i = 0; i < 6; ++i) m.m[i] = r.Ordinary();
        break;
      default:
        break;
    }
    m.Orthonormalize();
    d.Add(m);
  });
  Run("Matrix3::SkewSymmetric", [](Random& r, Digest& d) {
    // The matrix starts out filled with random values, so an element that the operation left
    // unwritten would show in the digest. The projections below use the same arrangement.
    Matrix3 m = r.AnyMatrix3();
    m.SkewSymmetric(r.AnyVector3());
    d.Add(m);
  });
  Run("Matrix3::Transpose",
      [](Random& r, Digest& d) { d.Add(r.AnyMatrix3().Transpose()); });
  RunBinary("Matrix3::operator+", &Random::AnyMatrix3, &Random::AnyMatrix3,
            std::plus<>());
  RunBinary("Matrix3::operator-", &Random::AnyMatrix3, &Random::AnyMatrix3,
            std::minus<>());
  RunBinary("Matrix3::operator*(float)", &Random::AnyMatrix3, &Random::Mixed,
            std::multiplies<>());
  RunBinary("Matrix3::operator*(Vector3)", &Random::AnyMatrix3,
            &Random::AnyVector3, std::multiplies<>());
  RunBinary("Matrix3::operator*(Matrix3)", &Random::AnyMatrix3,
            &Random::AnyMatrix3, std::multiplies<>());
  Run("Matrix4::Orthonormalize", [](Random& r, Digest& d) {
    Matrix4 m = r.AnyMatrix4();
    if (r.Coin()) {
      // Makes the second group parallel to the first in its three leading floats. The fourth float
      // of the group, m[7], stays as drawn.
      for (int i = 0; i < 3; ++i) m.m[4 + i] = m.m[i] * 3.0f;
    }
    m.Orthonormalize();
    d.Add(m);
  });
  Run("Matrix4::Perspective", [](Random& r, Digest& d) {
    Matrix4 m = r.AnyMatrix4();
    const float fovy = r.Coin() ? r.Moderate() * 90.0f : r.Any();
    const float near_plane = r.Coin() ? r.Ordinary() : r.Any();
    // One case in eight has equal near and far planes, so the depth range that the projection has
    // to divide by is zero.
    const float far_plane = r.Below(8) == 0 ? near_plane : r.Mixed();
    const float aspect = r.Mixed();
    const bool fixed = r.Coin();
    m.Perspective(fovy, aspect, near_plane, far_plane, fixed);
    d.Add(m);
  });
  Run("Matrix4::Orthographic", [](Random& r, Digest& d) {
    Matrix4 m = r.AnyMatrix4();
    const float left = r.Mixed(), bottom = r.Mixed(), near_plane = r.Mixed();
    // One case in eight has left equal to right, a volume without width. The flag is drawn before
    // right, because it decides whether right is drawn at all.
    const bool empty = r.Below(8) == 0;
    const float right = empty ? left : r.Mixed();
    const float top = r.Mixed(), far_plane = r.Mixed();
    m.Orthographic(left, right, bottom, top, near_plane, far_plane);
    d.Add(m);
  });
  Run("Matrix4::Transpose",
      [](Random& r, Digest& d) { d.Add(r.AnyMatrix4().Transpose()); });
  RunBinary("Matrix4::operator+", &Random::AnyMatrix4, &Random::AnyMatrix4,
            std::plus<>());
  RunBinary("Matrix4::operator-", &Random::AnyMatrix4, &Random::AnyMatrix4,
            std::minus<>());
  RunBinary("Matrix4::operator*(float)", &Random::AnyMatrix4, &Random::Mixed,
            std::multiplies<>());
  RunBinary("Matrix4::operator*(Vector4)", &Random::AnyMatrix4,
            &Random::AnyVector4, std::multiplies<>());
  RunBinary("Matrix4::operator*(Matrix4)", &Random::AnyMatrix4,
            &Random::AnyMatrix4, std::multiplies<>());
  RunBinary("Matrix4::Multiply", &Random::AnyMatrix4, &Random::AnyMatrix4,
            [](const auto& a, const auto& b) { return a.Multiply(b); });
  RunBinary("Matrix4::PreMultiply", &Random::AnyMatrix4, &Random::AnyMatrix4,
            [](const auto& a, const auto& b) { return a.PreMultiply(b); });
  Run("Matrix3::Determinant",
      [](Random& r, Digest& d) { d.Add(r.InvertibleOrNot3().Determinant()); });
  Run("Matrix3::Inverse",
      [](Random& r, Digest& d) { d.Add(r.InvertibleOrNot3().Inverse()); });
  Run("Matrix4::Determinant",
      [](Random& r, Digest& d) { d.Add(r.InvertibleOrNot4().Determinant()); });
  Run("Matrix4::Inverse",
      [](Random& r, Digest& d) { d.Add(r.InvertibleOrNot4().Inverse()); });
  Run("Matrix3/Matrix4::Rotation", [](Random& r, Digest& d) {
    const Quaternion q = r.Coin() ? r.UnitQuaternion() : r.AnyQuaternion();
    d.Add(Matrix3::Rotation(q));
    d.Add(Matrix4::Rotation(q));
  });
  Run("Matrix4::LookAt", [](Random& r, Digest& d) {
    const Vector3 eye = r.AnyVector3();
    // The degenerate cameras: a target equal to the eye gives no viewing direction, and an up
    // vector along target - eye gives no sideways direction. Each is chosen one time in eight,
    // independently of the other.
    const Vector3 target = r.Below(8) == 0 ? eye : r.AnyVector3();
    const Vector3 up = r.Below(8) == 0 ? target - eye
                       : r.Coin()      ? r.UnitAxis()
                                       : r.AnyVector3();
    d.Add(Matrix4::LookAt(eye, target, up));
  });
  RunBinary(
      "Matrix4::TransformPoint", &Random::AnyMatrix4, &Random::AnyVector3,
      [](const Matrix4& m, const Vector3& p) { return m.TransformPoint(p); });
  RunBinary("Matrix4::TransformDirection", &Random::AnyMatrix4,
            &Random::AnyVector3, [](const Matrix4& m, const Vector3& p) {
              return m.TransformDirection(p);
            });
  RunEquality("Matrix3::operator==", &Random::AnyMatrix3);
  RunEquality("Matrix4::operator==", &Random::AnyMatrix4);
}

// Sums and differences whose operands are float products the caller has just
// computed. A compiler that fuses such a product into the sum (GCC does under
// -ffp-contract=fast wherever it has multiply-adds) skips the product's
// rounding, and the operation no longer sees the float it was given.
float Product(Random& r) {
  // The factors are named to fix the order of the draws, but the product is returned directly, so
  // that it stays visible to a compiler that would fuse it with a following sum.
  const float a = r.Mixed();
  const float b = r.Mixed();
  return a * b;
}

// A T whose floats, in the order they are stored, are such products.
template <typename T>
T OfProducts(Random& r) {
  // The count follows from the size of T, for example 16 / 4 = 4 for Vector4. bit_cast requires T
  // to be trivially copyable and of exactly this size, so a type that stops being a plain run of
  // floats no longer compiles here.
  std::array<float, sizeof(T) / sizeof(float)> f;
  for (float& x : f) x = Product(r);
  return std::bit_cast<T>(f);
}

// a + b and a - b, then c += a and e -= b where T has them.
template <typename T>
void RunSumsOfProducts(const char* name) {
  Run(name, [](Random& r, Digest& d) {
    const T a = OfProducts<T>(r);
    const T b = OfProducts<T>(r);
    d.Add(a + b);
    d.Add(a - b);
    // Only += is looked for, so a type that has it must have -= as well. For a type without it, c
    // and e are not drawn and the line covers only the two binary operators.
    if constexpr (requires(T t) { t += t; }) {
      T c = OfProducts<T>(r);
      d.Add(c += a);
      T e = OfProducts<T>(r);
      d.Add(e -= b);
    }
  });
}

void SumsOfCallersProducts() {
  RunSumsOfProducts<Vector2>("Vector2 sums of products");
  RunSumsOfProducts<Vector3>("Vector3 sums of products");
  RunSumsOfProducts<Vector4>("Vector4 sums of products");
  RunSumsOfProducts<Quaternion>("Quaternion sums of products");
  RunSumsOfProducts<Matrix3>("Matrix3 sums of products");
  RunSumsOfProducts<Matrix4>("Matrix4 sums of products");
}

void RotateVectorOperations() {
  // Half of the angles are moderate and half are any float, and likewise half of the axes have
  // unit length. The axis is not normalised before the call, so arbitrary lengths reach
  // RotateVector too.
  Run("RotateVector", [](Random& r, Digest& d) {
    const float angle = r.Coin() ? r.Moderate() * 3.0f : r.Any();
    const Vector3 axis = r.Coin() ? r.UnitAxis() : r.AnyVector3();
    Vector3 v = r.AnyVector3();
    RotateVector(angle, &v, &axis);
    d.Add(v);
  });
  // Each case is a near-tie of one matrix element in turn; the unit vectors
  // read that element back exactly.
  Run("RotateVector/near-ties", [element = 0](Random& r, Digest& d) mutable {
    const Rotation rotation = NearTieRotation(r, element);
    Vector3 unit;
    // A unit vector along the element's row picks that row out of the matrix. For element 5 it is
    // y, and the element comes back as the z component of the result.
    Component(unit, element / 3) = 1.0f;
    RotateVector(rotation.angle, &unit, &rotation.axis);
    d.Add(unit);
    Vector3 v = rotation.v;
    RotateVector(rotation.angle, &v, &rotation.axis);
    d.Add(v);
    // The counter lives in the lambda, which Run keeps for all its cases, so the elements take
    // turns. 10000 cases give element 0 one turn more than the others, 1112 against 1111.
    element = (element + 1) % 9;
  });
}

// The floats of one row of a witness table, taken in order.
class Row {
 public:
  // Keeps a pointer into the table and nothing else: the table must outlive the row, and nothing
  // checks the end. A caller may read at most as many floats as the table is wide.
  explicit Row(const std::uint32_t* bits) : bits_(bits) {}
  float Next() { return std::bit_cast<float>(*bits_++); }
  Vector3 NextVector3() {
    // Reads into named values in order. The position moves with each read, so the order of the
    // reads has to match the order of the columns.
    const float x = Next(), y = Next(), z = Next();
    return {x, y, z};
  }
  Vector4 NextVector4() {
    const float x = Next(), y = Next(), z = Next(), w = Next();
    return {x, y, z, w};
  }
  Quaternion NextQuaternion() {
    // w comes first in the tables, as in the constructor.
    const float w = Next(), x = Next(), y = Next(), z = Next();
    return {w, x, y, z};
  }
  template <typename M>
  M NextMatrix() {
    M m;
    for (float& x : m.m) x = Next();
    return m;
  }

 private:
  const std::uint32_t* bits_;
};

// Runs body on every row of a witness table and prints the digest of what
// it adds.
template <std::size_t rows, std::size_t width, typename Body>
void RunWitnesses(const char* name, const std::uint32_t (&table)[rows][width],
                  Body body) {
  Digest digest;
  // Each row is run once, with a new Row starting at its first float. The line has the form of
  // Run's, with the number of rows as its count.
  for (const auto& bits : table) {
    Row row(bits);
    body(row, digest);
  }
  std::printf("%-32s %6zu %016" PRIx64 "\n", name, rows, digest.Value());
}

// The items of a witness table three times over, with one more item after
// the first round, so that every witness lands on both an even and an odd
// position (the kernels that take two items at a time), inside the loops'
// blocks of items and in their tails.
template <typename T, std::size_t rows, std::size_t width, typename Read>
std::vector<T> Spread(const std::uint32_t (&table)[rows][width], Read read) {
  std::vector<T> items;
  for (int round = 0; round < 3; ++round) {
    for (const auto& bits : table) {
      Row row(bits);
      items.push_back(read(row));
    }
    // With R rows there are 3R + 1 items, and a row at position i returns at R + 1 + i and 2R + 1
    // + i. The last of these has the other parity: with four rows, row 0 stands at 0, 5 and 9. Two
    // columns spread from the same table stay aligned, so equal indices belong to the same row.
    if (round == 0) items.push_back(items.front());
  }
  return items;
}

// Feeds each table to the operations that share its kind of sum. The lambdas read the columns in
// the order of the table and may leave trailing ones unread. Nothing is drawn at random here, so
// these lines change only with the tables or with the arithmetic.
void GroupingWitnesses() {
  namespace w = grouping_witnesses;
  RunWitnesses("Vector3::Dot/grouping", w::kDot, [](Row& r, Digest& d) {
    const Vector3 a = r.NextVector3();
    const Vector3 b = r.NextVector3();
    d.Add(a.Dot(b));
  });
  RunWitnesses("Vector3::QuotientSum/grouping", w::kQuotientSum,
               [](Row& r, Digest& d) {
                 const Vector3 a = r.NextVector3();
                 const Vector3 b = r.NextVector3();
                 d.Add(a.QuotientSum(b));
               });
  // This table is also read as Vector4 below, so its rows need at least four floats. The Vector3
  // lines use the first three.
  RunWitnesses("Vector3::Length/grouping", w::kSquaredLength,
               [](Row& r, Digest& d) { d.Add(r.NextVector3().Length()); });
  RunWitnesses("Vector3::Normalize/grouping", w::kSquaredLength,
               [](Row& r, Digest& d) {
                 Vector3 v = r.NextVector3();
                 d.Add(v.Normalize());
               });
  RunWitnesses("Vector4::Length/grouping", w::kSquaredLength,
               [](Row& r, Digest& d) { d.Add(r.NextVector4().Length()); });
  RunWitnesses("Vector4::Normalize/grouping", w::kSquaredLength,
               [](Row& r, Digest& d) {
                 Vector4 v = r.NextVector4();
                 d.Add(v.Normalize());
               });
  RunWitnesses(
      "Quaternion::Magnitude/grouping", w::kMagnitude,
      [](Row& r, Digest& d) { d.Add(r.NextQuaternion().Magnitude()); });
  RunWitnesses("Quaternion::Normalize/grouping", w::kMagnitude,
               [](Row& r, Digest& d) {
                 Quaternion q = r.NextQuaternion();
                 d.Add(q.Normalize());
               });
  RunWitnesses("Quaternion::Inverse/grouping", w::kMagnitude,
               [](Row& r, Digest& d) { d.Add(r.NextQuaternion().Inverse()); });
  RunWitnesses("Quaternion::operator*/grouping", w::kQuaternionProduct,
               [](Row& r, Digest& d) {
                 const Quaternion a = r.NextQuaternion();
                 const Quaternion b = r.NextQuaternion();
                 d.Add(a * b);
               });
  RunWitnesses("Quaternion::operator*=/grouping", w::kQuaternionProduct,
               [](Row& r, Digest& d) {
                 Quaternion a = r.NextQuaternion();
                 const Quaternion b = r.NextQuaternion();
                 d.Add(a *= b);
               });
  RunWitnesses("Quaternion::operator*(Vector3)/grouping",
               w::kQuaternionTimesVector, [](Row& r, Digest& d) {
                 const Quaternion q = r.NextQuaternion();
                 const Vector3 v = r.NextVector3();
                 d.Add(q * v);
               });
  RunWitnesses("Vector4::Dot/grouping", w::kFourTermDot, [](Row& r, Digest& d) {
    const Vector4 a = r.NextVector4();
    const Vector4 b = r.NextVector4();
    d.Add(a.Dot(b));
  });
  RunWitnesses("Quaternion::Dot/grouping", w::kFourTermDot,
               [](Row& r, Digest& d) {
                 const Quaternion a = r.NextQuaternion();
                 const Quaternion b = r.NextQuaternion();
                 d.Add(a.Dot(b));
               });
  RunWitnesses(
      "Matrix3::Determinant/grouping", w::kMatrix3Determinant,
      [](Row& r, Digest& d) { d.Add(r.NextMatrix<Matrix3>().Determinant()); });
  RunWitnesses(
      "Matrix3::Inverse/grouping", w::kMatrix3Determinant,
      [](Row& r, Digest& d) { d.Add(r.NextMatrix<Matrix3>().Inverse()); });
  RunWitnesses(
      "Matrix4::Inverse/grouping", w::kMatrix4Inverse,
      [](Row& r, Digest& d) { d.Add(r.NextMatrix<Matrix4>().Inverse()); });
  RunWitnesses("Matrix4::Determinant/grouping", w::kMatrix4Determinant,
               [](Row& r, Digest& d) {
                 const Matrix4 m = r.NextMatrix<Matrix4>();
                 d.Add(m.Determinant());
                 // The inverse is run on the determinant's witnesses too, in addition to its own
                 // table, and both results go into one digest.
                 d.Add(m.Inverse());
               });
  RunWitnesses("Vector3::ExactLength/grouping", w::kExactLength,
               [](Row& r, Digest& d) { d.Add(r.NextVector3().ExactLength()); });
  RunWitnesses("Vector3::ExactUnit/grouping", w::kExactLength,
               [](Row& r, Digest& d) { d.Add(r.NextVector3().ExactUnit()); });
  RunWitnesses("Distance/grouping", w::kExactLength, [](Row& r, Digest& d) {
    // Subtracting the zero vector leaves the components exact, so Distance squares and adds the
    // same values as ExactLength does.
    const Vector3 v = r.NextVector3();
    d.Add(geometry::Distance(v, Vector3()));
  });
  // Nlerp at t = 0 blends to the first quaternion exactly, so that its
  // normalisation meets Magnitude's witnesses.
  RunWitnesses("Nlerp/grouping", w::kMagnitude, [](Row& r, Digest& d) {
    d.Add(geometry::Nlerp(r.NextQuaternion(),
                          Quaternion(0.5f, 0.5f, 0.5f, 0.5f), 0.0f));
  });
  RunWitnesses("Matrix4::TransformPoint/grouping", w::kMatrix4TimesPoint,
               [](Row& r, Digest& d) {
                 const Matrix4 m = r.NextMatrix<Matrix4>();
                 d.Add(m.TransformPoint(r.NextVector3()));
               });
  // Rotate's witnesses, through the quaternion it builds and turns with.
  RunWitnesses("Quaternion::Turn/grouping", w::kRotate, [](Row& r, Digest& d) {
    // A row of this table holds seven floats: the angle, the axis and the vector.
    const float angle = r.Next();
    const Vector3 axis = r.NextVector3();
    const Vector3 v = r.NextVector3();
    d.Add(Quaternion::FromAxisAngle(angle, axis).Turn(v));
  });
  RunWitnesses("Quaternion::Rotate/grouping", w::kRotate,
               [](Row& r, Digest& d) {
                 // The same seven floats as for Turn. The call to Rotate takes the axis as three
                 // separate numbers.
                 const float angle = r.Next();
                 const Vector3 axis = r.NextVector3();
                 const Vector3 v = r.NextVector3();
                 Quaternion q;
                 d.Add(q.Rotate(angle, axis.x, axis.y, axis.z, v));
               });
  RunWitnesses("Slerp/grouping", w::kSlerp, [](Row& r, Digest& d) {
    const Quaternion from = r.NextQuaternion();
    const Quaternion to = r.NextQuaternion();
    // The parameter is the ninth and last float of the row, after the two quaternions, so it must
    // be read after them.
    const float t = r.Next();
    Quaternion result;
    geometry::Slerp(from, to, t, result);
    d.Add(result);
  });
  RunWitnesses("ShortestSlerp/grouping", w::kSlerp, [](Row& r, Digest& d) {
    const Quaternion from = r.NextQuaternion();
    const Quaternion to = r.NextQuaternion();
    const float t = r.Next();
    d.Add(ShortestSlerp(from, to, t));
  });
  RunWitnesses("Matrix3::operator*(Vector3)/grouping", w::kMatrix3TimesVector,
               [](Row& r, Digest& d) {
                 const Matrix3 m = r.NextMatrix<Matrix3>();
                 const Vector3 v = r.NextVector3();
                 d.Add(m * v);
               });
  RunWitnesses("Matrix3::operator*(Matrix3)/grouping", w::kMatrix3Product,
               [](Row& r, Digest& d) {
                 const Matrix3 a = r.NextMatrix<Matrix3>();
                 const Matrix3 b = r.NextMatrix<Matrix3>();
                 d.Add(a * b);
               });
  RunWitnesses("Matrix4::operator*(Vector4)/grouping", w::kMatrix4TimesVector,
               [](Row& r, Digest& d) {
                 const Matrix4 m = r.NextMatrix<Matrix4>();
                 const Vector4 v = r.NextVector4();
                 d.Add(m * v);
               });
  RunWitnesses("Matrix4::operator*(Matrix4)/grouping", w::kMatrix4Product,
               [](Row& r, Digest& d) {
                 const Matrix4 a = r.NextMatrix<Matrix4>();
                 const Matrix4 b = r.NextMatrix<Matrix4>();
                 d.Add(a * b);
               });
  RunWitnesses("Matrix4::Multiply/grouping", w::kMatrix4Product,
               [](Row& r, Digest& d) {
                 const Matrix4 a = r.NextMatrix<Matrix4>();
                 const Matrix4 b = r.NextMatrix<Matrix4>();
                 d.Add(a.Multiply(b));
               });
  RunWitnesses("Matrix4::PreMultiply/grouping", w::kMatrix4Product,
               [](Row& r, Digest& d) {
                 const Matrix4 a = r.NextMatrix<Matrix4>();
                 const Matrix4 b = r.NextMatrix<Matrix4>();
                 // Called on the second matrix with the first as its argument, the reverse of
                 // Multiply's line. Matrix products do not commute, so exchanging the two would
                 // compute a different product.
                 d.Add(b.PreMultiply(a));
               });
  RunWitnesses("Matrix3::Orthonormalize/grouping", w::kOrthonormalize,
               [](Row& r, Digest& d) {
                 // A row supplies only the first two groups, six floats. The braces set the rest
                 // to zero, so the digest does not depend on uninitialised elements.
                 Matrix3 m{};
                 for (int i = 0; i < 6; ++i) m.m[i] = r.Next();
                 m.Orthonormalize();
                 d.Add(m);
               });
  RunWitnesses("Matrix4::Orthonormalize/grouping", w::kOrthonormalize,
               [](Row& r, Digest& d) {
                 Matrix4 m{};
                 // The same six floats as for Matrix3, placed in the groups that start at 0 and at
                 // 4. m[3] and m[7] stay zero, and m[15] is set to 1.
                 for (int i = 0; i < 3; ++i) m.m[i] = r.Next();
                 for (int i = 4; i < 7; ++i) m.m[i] = r.Next();
                 m.m[15] = 1.0f;
                 m.Orthonormalize();
                 d.Add(m);
               });
  RunWitnesses("RotateVector/grouping", w::kRotateVector,
               [](Row& r, Digest& d) {
                 const float angle = r.Next();
                 const Vector3 axis = r.NextVector3();
                 Vector3 v = r.NextVector3();
                 RotateVector(angle, &v, &axis);
                 d.Add(v);
               });
  RunWitnesses("Quaternion::ToMatrix/grouping", w::kRotationMatrix,
               [](Row& r, Digest& d) { d.Add(r.NextQuaternion().ToMatrix()); });
  RunWitnesses("Matrix3/Matrix4::Rotation/grouping", w::kRotationMatrix,
               [](Row& r, Digest& d) {
                 const Quaternion q = r.NextQuaternion();
                 d.Add(Matrix3::Rotation(q));
                 d.Add(Matrix4::Rotation(q));
               });
}

// The same witnesses through the operations over arrays.
void ArrayGroupingWitnesses() {
  namespace w = grouping_witnesses;
  // These two read one column each of a table whose rows begin with two vectors. A Row can only
  // move forward, so second has to read the first vector and drop it.
  const auto first = [](Row& r) { return r.NextVector3(); };
  const auto second = [](Row& r) {
    r.NextVector3();
    return r.NextVector3();
  };
  {
    // a and b are spread from the same table, so a[i] and b[i] come from the same row, as a
    // witness requires. Spreading them from different tables would pair unrelated operands.
    const auto a = Spread<Vector3>(w::kDot, first);
    const auto b = Spread<Vector3>(w::kDot, second);
    std::vector<float> out(a.size()), single;
    const std::size_t processed = geometry::Dot(a, b, out);
    for (std::size_t i = 0; i < a.size(); ++i) single.push_back(a[i].Dot(b[i]));
    PrintArrays("Arrays::Dot/grouping", processed, out, single);
  }
  {
    const auto v = Spread<Vector3>(w::kSquaredLength, first);
    std::vector<float> out(v.size()), single;
    const std::size_t processed = geometry::Length(v, out);
    for (const Vector3& x : v) single.push_back(x.Length());
    PrintArrays("Arrays::Length/grouping", processed, out, single);
    // Normalize overwrites its input, so the array operation and the single one each get their own
    // copy and v stays as it was.
    std::vector<Vector3> normalized = v, expected = v;
    const std::size_t normalized_count = geometry::Normalize(normalized);
    for (Vector3& x : expected) x.Normalize();
    PrintArrays("Arrays::Normalize/grouping", normalized_count, normalized,
                expected);
  }
  // Runs one pair of operand arrays through the array product and through operator*. a and b must
  // have the same length, which holds when both are spread from one table; the type of the results
  // follows from the operands.
  const auto multiply = [](const char* name, const auto& a, const auto& b) {
    using Out = decltype(a[0] * b[0]);
    std::vector<Out> out(a.size()), single;
    const std::size_t processed = geometry::Multiply(a, b, out);
    for (std::size_t i = 0; i < a.size(); ++i) single.push_back(a[i] * b[i]);
    PrintArrays(name, processed, out, single);
  };
  multiply("Arrays::Matrix3*Matrix3/grouping",
           Spread<Matrix3>(w::kMatrix3Product,
                           [](Row& r) { return r.NextMatrix<Matrix3>(); }),
           Spread<Matrix3>(w::kMatrix3Product, [](Row& r) {
             r.NextMatrix<Matrix3>();
             return r.NextMatrix<Matrix3>();
           }));
  multiply("Arrays::Matrix3*Vector3/grouping",
           Spread<Matrix3>(w::kMatrix3TimesVector,
                           [](Row& r) { return r.NextMatrix<Matrix3>(); }),
           Spread<Vector3>(w::kMatrix3TimesVector, [](Row& r) {
             r.NextMatrix<Matrix3>();
             return r.NextVector3();
           }));
  multiply("Arrays::Matrix4*Matrix4/grouping",
           Spread<Matrix4>(w::kMatrix4Product,
                           [](Row& r) { return r.NextMatrix<Matrix4>(); }),
           Spread<Matrix4>(w::kMatrix4Product, [](Row& r) {
             r.NextMatrix<Matrix4>();
             return r.NextMatrix<Matrix4>();
           }));
  multiply("Arrays::Matrix4*Vector4/grouping",
           Spread<Matrix4>(w::kMatrix4TimesVector,
                           [](Row& r) { return r.NextMatrix<Matrix4>(); }),
           Spread<Vector4>(w::kMatrix4TimesVector, [](Row& r) {
             r.NextMatrix<Matrix4>();
             return r.NextVector4();
           }));
  {
    // One matrix over many copies of its witness point, so that the point
    // lands in every position of the loops' blocks and in their tails.
    std::vector<Vector3> all, single;
    // Summed over the rows, because PrintArrays compares it with the size of all, which collects
    // the results of all the rows.
    std::size_t processed = 0;
    for (const auto& bits : w::kMatrix4TimesPoint) {
      Row row(bits);
      const Matrix4 m = row.NextMatrix<Matrix4>();
      // 37 is odd, so a loop over blocks of any even size is left with a tail.
      const std::vector<Vector3> points(37, row.NextVector3());
      std::vector<Vector3> out(points.size());
      processed += geometry::TransformPoints(m, points, out);
      for (std::size_t i = 0; i < out.size(); ++i) {
        all.push_back(out[i]);
        single.push_back(m.TransformPoint(points[i]));
      }
    }
    PrintArrays("Arrays::TransformPoints/grouping", processed, all, single);
  }
  multiply("Arrays::Quaternion*Quaternion/grouping",
           Spread<Quaternion>(w::kQuaternionProduct,
                              [](Row& r) { return r.NextQuaternion(); }),
           Spread<Quaternion>(w::kQuaternionProduct, [](Row& r) {
             r.NextQuaternion();
             return r.NextQuaternion();
           }));
  {
    // Not const, since Orthonormalize works in place. The expected values are therefore copied
    // from it before the array call.
    auto m = Spread<Matrix3>(w::kOrthonormalize, [](Row& r) {
      Matrix3 x{};
      for (int i = 0; i < 6; ++i) x.m[i] = r.Next();
      return x;
    });
    std::vector<Matrix3> expected = m;
    for (Matrix3& x : expected) x.Orthonormalize();
    const std::size_t processed = geometry::Orthonormalize(m);
    PrintArrays("Arrays::Orthonormalize/grouping", processed, m, expected);
  }
  {
    // The three arrays come from one table. Each reader starts at the beginning of the row and
    // steps over what it does not need: nothing for the angle, one float for the axis, and four
    // for the vector.
    const auto angle =
        Spread<float>(w::kRotate, [](Row& r) { return r.Next(); });
    const auto axis = Spread<Vector3>(w::kRotate, [](Row& r) {
      r.Next();
      return r.NextVector3();
    });
    const auto v = Spread<Vector3>(w::kRotate, [](Row& r) {
      r.Next();
      r.NextVector3();
      return r.NextVector3();
    });
    std::vector<Vector3> out(v.size()), expected;
    const std::size_t processed = geometry::Rotate(angle, axis, v, out);
    for (std::size_t i = 0; i < v.size(); ++i) {
      // A new quaternion for each item, so no state passes from one rotation to the next.
      Quaternion q;
      expected.push_back(
          q.Rotate(angle[i], axis[i].x, axis[i].y, axis[i].z, v[i]));
    }
    PrintArrays("Arrays::Rotate/grouping", processed, out, expected);
  }
  {
    // Rotate's witnesses through the quaternion it builds and turns with:
    // each vector by its own, then each row's quaternion over many copies of
    // its vector, so that the vector lands in every position of the loops'
    // blocks and in their tails.
    const auto q = Spread<Quaternion>(w::kRotate, [](Row& r) {
      // The angle is read in a statement of its own, because the arguments of a call have no fixed
      // order and the axis could otherwise be read first.
      const float angle = r.Next();
      return Quaternion::FromAxisAngle(angle, r.NextVector3());
    });
    const auto v = Spread<Vector3>(w::kRotate, [](Row& r) {
      r.Next();
      r.NextVector3();
      return r.NextVector3();
    });
    std::vector<Vector3> out(v.size()), expected, all, single;
    const std::size_t processed = geometry::Turn(q, v, out);
    for (std::size_t i = 0; i < v.size(); ++i)
      expected.push_back(q[i].Turn(v[i]));
    PrintArrays("Arrays::Turn/grouping", processed, out, expected);
    std::size_t by_one = 0;
    for (const auto& bits : w::kRotate) {
      Row row(bits);
      const float angle = row.Next();
      const Quaternion one =
          Quaternion::FromAxisAngle(angle, row.NextVector3());
      // The vector follows the axis in the row, so this line must come after the quaternion has
      // been built.
      const std::vector<Vector3> copies(37, row.NextVector3());
      std::vector<Vector3> turned(copies.size());
      by_one += geometry::Turn(one, copies, turned);
      all.insert(all.end(), turned.begin(), turned.end());
      // The copies are identical, so one call to Turn gives the expected value for all of them. A
      // kernel whose result depended on the position in the array would differ from it somewhere.
      single.insert(single.end(), copies.size(), one.Turn(copies[0]));
    }
    PrintArrays("Arrays::Turn, one quaternion/grouping", by_one, all, single);
  }
  {
    const auto from = Spread<Quaternion>(
        w::kSlerp, [](Row& r) { return r.NextQuaternion(); });
    const auto to = Spread<Quaternion>(w::kSlerp, [](Row& r) {
      r.NextQuaternion();
      return r.NextQuaternion();
    });
    const auto t = Spread<float>(w::kSlerp, [](Row& r) {
      r.NextQuaternion();
      r.NextQuaternion();
      return r.Next();
    });
    // expected is sized in advance here, unlike in the other blocks, because the single Slerp
    // writes its result into an existing quaternion.
    std::vector<Quaternion> out(from.size()), expected(from.size());
    const std::size_t processed = geometry::Slerp(from, to, t, out);
    for (std::size_t i = 0; i < from.size(); ++i)
      geometry::Slerp(from[i], to[i], t[i], expected[i]);
    PrintArrays("Arrays::Slerp/grouping", processed, out, expected);
  }
  {
    const auto q = Spread<Quaternion>(
        w::kRotationMatrix, [](Row& r) { return r.NextQuaternion(); });
    std::vector<Matrix3> out(q.size()), single;
    const std::size_t processed = geometry::ToMatrix(q, out);
    for (const Quaternion& x : q) single.push_back(x.ToMatrix());
    PrintArrays("Arrays::ToMatrix/grouping", processed, out, single);
  }
}

}  // namespace

// The order of the calls fixes the order of the output lines, which matters when two outputs are
// compared as text. The exit status is 0 even if an array operation differs from its single one:
// that shows only in the printed lines, so the caller has to compare them.
int main() {
  VectorOperations();
  QuaternionOperations();
  MatrixOperations();
  SumsOfCallersProducts();
  RotateVectorOperations();
  ArrayOperations();
  GroupingWitnesses();
  ArrayGroupingWitnesses();
  return 0;
}
