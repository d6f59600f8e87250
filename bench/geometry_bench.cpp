// Throughput of the same operations in this library, in GLM and in Eigen,
// compiled with the same flags. Each benchmark applies its operation to 1024
// independent inputs per iteration and keeps every result; the inputs are
// made at run time, so nothing folds at compile time. Names: <Op>/<library>.
#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <cstdint>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/orthonormalize.hpp>
#include <new>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "geometry/arrays.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/trigonometry.h"
#include "geometry/vector.h"
#if defined(GEOMETRY_BENCH_LOOP_SETS)
#include "geometry/loops.h"
#endif

// Every allocation of the benchmark, and so every library's arrays of inputs
// and results, starts on a 64-byte boundary, a cache line. With the heap's
// own 16-byte alignment an array's place in its cache lines changed from one
// build of the benchmark to the next, and the loops the compiler builds for
// wide registers (the peers' at -march=native above all) ran at one of two
// speeds with it. The block's own start is kept just before the address
// returned.
void* operator new(std::size_t n) {
  // The room beyond n covers the worst case. The start computed below lies at most 63 +
  // sizeof(void*) bytes after the block, one less than what is added here, so the n bytes asked
  // for still fit behind it.
  void* block = std::malloc(n + 64 + sizeof(void*));
  // operator new reports failure by throwing; callers such as std::vector do not test the result
  // for null.
  if (block == nullptr) throw std::bad_alloc();
  // Skips room for one pointer, then rounds up to a multiple of 64. With 8-byte pointers, a block
  // at 0x1010 gives 0x1010 + 8 + 63 = 0x1057, and clearing the low six bits leaves 0x1040. Because
  // the pointer's size is added before the rounding, the gap before the start is never smaller
  // than one pointer.
  const std::uintptr_t start =
      (reinterpret_cast<std::uintptr_t>(block) + sizeof(void*) + 63) &
      ~std::uintptr_t{63};
  void** const aligned = reinterpret_cast<void**>(start);
  // The slot directly before the returned address, inside the skipped bytes. In the example above
  // it is at 0x1038. operator delete finds the block through it.
  aligned[-1] = block;
  return aligned;
}
// Deleting null is legal and there is no slot before it to read, hence the test. For other
// addresses the value at index -1, and not p itself, is what malloc returned and what free
// accepts. Only blocks from the operator new above carry that slot, so the layout must be changed
// in both functions together.
void operator delete(void* p) noexcept {
  if (p != nullptr) std::free(static_cast<void**>(p)[-1]);
}
// The size is not needed, since the block's start is stored with it. The default array forms of
// new and delete forward to the plain ones, so arrays follow the same path.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace bench;

glm::vec3 ToGlm(const geometry::Vector3& v) { return {v.x, v.y, v.z}; }
glm::vec4 ToGlm(const geometry::Vector4& v) { return {v.x, v.y, v.z, v.w}; }
// GLM's constructor takes the scalar part first, hence w ahead of x. Passing the parts in the
// order x, y, z, w would compile just as well and give a different rotation.
glm::quat ToGlm(const geometry::Quaternion& q) { return {q.w, q.x, q.y, q.z}; }
// GLM's first subscript is the column, and m.m runs column by column, so m.m[5] becomes r[1][2].
glm::mat3 ToGlm(const geometry::Matrix3& m) {
  glm::mat3 r;
  for (int k = 0; k < 9; ++k) r[k / 3][k % 3] = m.m[k];
  return r;
}
// In groups of four, m.m[12] to m.m[14] fill r[3][0] to r[3][2], the translation. The LookAt chain
// relies on this when it reads the eye from x[3].
glm::mat4 ToGlm(const geometry::Matrix4& m) {
  glm::mat4 r;
  for (int k = 0; k < 16; ++k) r[k / 4][k % 4] = m.m[k];
  return r;
}
Eigen::Vector3f ToEigen(const geometry::Vector3& v) { return {v.x, v.y, v.z}; }
Eigen::Vector4f ToEigen(const geometry::Vector4& v) {
  return {v.x, v.y, v.z, v.w};
}
// Eigen's constructor also takes w first, although it stores the coefficients as x, y, z, w.
Eigen::Quaternionf ToEigen(const geometry::Quaternion& q) {
  return {q.w, q.x, q.y, q.z};
}
// Eigen's call operator takes the row and then the column, the reverse of GLM's two subscripts, so
// quotient and remainder change places. m.m[5] goes to r(2, 1), the same element as GLM's r[1][2].
Eigen::Matrix3f ToEigen(const geometry::Matrix3& m) {
  Eigen::Matrix3f r;
  for (int k = 0; k < 9; ++k) r(k % 3, k / 3) = m.m[k];
  return r;
}
// Here m.m[12] to m.m[14] go to r(0, 3), r(1, 3) and r(2, 3), again the translation.
Eigen::Matrix4f ToEigen(const geometry::Matrix4& m) {
  Eigen::Matrix4f r;
  for (int k = 0; k < 16; ++k) r(k % 4, k / 4) = m.m[k];
  return r;
}

// Defines <Op>/geometry as one call of the operation over all the arrays.
#define GEOMETRY_BATCH_BENCH(op, make_inputs, call)       \
  void op##_geometry(benchmark::State& state) {           \
    make_inputs;                                          \
    for (auto _ : state) {                                \
      call;                                               \
      benchmark::ClobberMemory();                         \
    }                                                     \
    state.SetItemsProcessed(state.iterations() * kItems); \
    benchmark::DoNotOptimize(out.data());                 \
  }                                                       \
  BENCHMARK(op##_geometry)->Name(#op "/geometry")

// Matrix products.
GEOMETRY_BENCH(
    M4xM4, geometry_single,
    auto a = Make<geometry::Matrix4>([](int i) { return In().M4(i); });
    auto b = Make<geometry::Matrix4>([](int i) { return In().M4(i, 5); });
    std::vector<geometry::Matrix4> out(kItems);
    Escape(a, b, out), out[i] = a[i] * b[i]);
// The conversion to GLM's type happens while the inputs are made, before the timed loop, so none
// of its cost enters the result. The other conversions of inputs below work the same way.
GEOMETRY_BENCH(M4xM4, glm, auto a = Make<glm::mat4>([](int i) {
                             return ToGlm(In().M4(i));
                           });
               auto b = Make<glm::mat4>([](int i) {
                 // Element k of b is read from column (5 + k) % 20, so the last one, k = 15, wraps
                 // round to column 0. Element k of a comes from column k, so the operands take
                 // different columns at each position.
                 return ToGlm(In().M4(i, 5));
               });
               std::vector<glm::mat4> out(kItems);
               Escape(a, b, out), out[i] = a[i] * b[i]);
// Eigen's operator* only describes the product; assigning it to out[i] computes it. The assignment
// therefore has to stay inside the timed body.
GEOMETRY_BENCH(M4xM4, eigen, auto a = Make<Eigen::Matrix4f>([](int i) {
                               return ToEigen(In().M4(i));
                             });
               auto b = Make<Eigen::Matrix4f>([](int i) {
                 return ToEigen(In().M4(i, 5));
               });
               std::vector<Eigen::Matrix4f> out(kItems);
               Escape(a, b, out), out[i] = a[i] * b[i]);

// Matrix and vector both change with i. TransformPoints below is the case where one matrix serves
// all the items.
GEOMETRY_BENCH(
    M4xV4, geometry_single,
    auto a = Make<geometry::Matrix4>([](int i) { return In().M4(i); });
    auto v = Make<geometry::Vector4>([](int i) { return In().V4(i); });
    std::vector<geometry::Vector4> out(kItems);
    Escape(a, v, out), out[i] = a[i] * v[i]);
GEOMETRY_BENCH(M4xV4, glm, auto a = Make<glm::mat4>([](int i) {
                             return ToGlm(In().M4(i));
                           });
               auto v = Make<glm::vec4>([](int i) {
                 return ToGlm(In().V4(i));
               });
               std::vector<glm::vec4> out(kItems);
               Escape(a, v, out), out[i] = a[i] * v[i]);
GEOMETRY_BENCH(M4xV4, eigen, auto a = Make<Eigen::Matrix4f>([](int i) {
                               return ToEigen(In().M4(i));
                             });
               auto v = Make<Eigen::Vector4f>([](int i) {
                 return ToEigen(In().V4(i));
               });
               std::vector<Eigen::Vector4f> out(kItems);
               Escape(a, v, out), out[i] = a[i] * v[i]);

// M3(i, 5) reads columns 5 to 13, short of the wrap at 20. It shares columns 5 to 8 with a, but in
// other positions.
GEOMETRY_BENCH(
    M3xM3, geometry_single,
    auto a = Make<geometry::Matrix3>([](int i) { return In().M3(i); });
    auto b = Make<geometry::Matrix3>([](int i) { return In().M3(i, 5); });
    std::vector<geometry::Matrix3> out(kItems);
    Escape(a, b, out), out[i] = a[i] * b[i]);
GEOMETRY_BENCH(M3xM3, glm, auto a = Make<glm::mat3>([](int i) {
                             return ToGlm(In().M3(i));
                           });
               auto b = Make<glm::mat3>([](int i) {
                 return ToGlm(In().M3(i, 5));
               });
               std::vector<glm::mat3> out(kItems);
               Escape(a, b, out), out[i] = a[i] * b[i]);
GEOMETRY_BENCH(M3xM3, eigen, auto a = Make<Eigen::Matrix3f>([](int i) {
                               return ToEigen(In().M3(i));
                             });
               auto b = Make<Eigen::Matrix3f>([](int i) {
                 return ToEigen(In().M3(i, 5));
               });
               std::vector<Eigen::Matrix3f> out(kItems);
               Escape(a, b, out), out[i] = a[i] * b[i]);

// The vector reads columns 0 to 2, which also supply the first three elements of its matrix. A
// change of columns has to be made for each library at once, cglm included, or the items stop
// corresponding.
GEOMETRY_BENCH(
    M3xV3, geometry_single,
    auto a = Make<geometry::Matrix3>([](int i) { return In().M3(i); });
    auto v = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(a, v, out), out[i] = a[i] * v[i]);
GEOMETRY_BENCH(M3xV3, glm, auto a = Make<glm::mat3>([](int i) {
                             return ToGlm(In().M3(i));
                           });
               auto v = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i));
               });
               std::vector<glm::vec3> out(kItems);
               Escape(a, v, out), out[i] = a[i] * v[i]);
GEOMETRY_BENCH(M3xV3, eigen, auto a = Make<Eigen::Matrix3f>([](int i) {
                               return ToEigen(In().M3(i));
                             });
               auto v = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i));
               });
               std::vector<Eigen::Vector3f> out(kItems);
               Escape(a, v, out), out[i] = a[i] * v[i]);

// Quaternions.
GEOMETRY_BENCH(
    QxQ, geometry_single,
    auto a = Make<geometry::Quaternion>([](int i) { return In().Q(i); });
    auto b = Make<geometry::Quaternion>([](int i) { return In().Q(i, 4); });
    std::vector<geometry::Quaternion> out(kItems);
    Escape(a, b, out), out[i] = a[i] * b[i]);
// In().Q(i) normalises with this library before the conversion, so the peers receive the same
// rounded unit quaternions and none of them normalises its own inputs.
GEOMETRY_BENCH(QxQ, glm,
               auto a = Make<glm::quat>([](int i) { return ToGlm(In().Q(i)); });
               auto b = Make<glm::quat>([](int i) {
                 return ToGlm(In().Q(i, 4));
               });
               std::vector<glm::quat> out(kItems);
               Escape(a, b, out), out[i] = a[i] * b[i]);
GEOMETRY_BENCH(QxQ, eigen, auto a = Make<Eigen::Quaternionf>([](int i) {
                             return ToEigen(In().Q(i));
                           });
               auto b = Make<Eigen::Quaternionf>([](int i) {
                 return ToEigen(In().Q(i, 4));
               });
               std::vector<Eigen::Quaternionf> out(kItems);
               Escape(a, b, out), out[i] = a[i] * b[i]);

GEOMETRY_BENCH(QuatToMatrix, geometry_single,
               auto a = Make<geometry::Quaternion>([](int i) {
                 return In().Q(i);
               });
               std::vector<geometry::Matrix3> out(kItems);
               Escape(a, out), out[i] = a[i].ToMatrix());
GEOMETRY_BENCH(QuatToMatrix, glm,
               auto a = Make<glm::quat>([](int i) { return ToGlm(In().Q(i)); });
               std::vector<glm::mat3> out(kItems);
               Escape(a, out), out[i] = glm::mat3_cast(a[i]));
// toRotationMatrix expects a unit quaternion and does not normalise it. Q(i) supplies one, so no
// normalisation has to be added to the timed work.
GEOMETRY_BENCH(QuatToMatrix, eigen,
               auto a = Make<Eigen::Quaternionf>([](int i) {
                 return ToEigen(In().Q(i));
               });
               std::vector<Eigen::Matrix3f> out(kItems);
               Escape(a, out), out[i] = a[i].toRotationMatrix());

// A vector rotated by an angle about a unit axis, through a quaternion.
GEOMETRY_BENCH(
    QuatRotate, geometry_single, auto axis = Make<geometry::Vector3>([](int i) {
                                   return In().V3(i, 3).Normalize();
                                 });
    auto v = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(axis, v, out), geometry::Quaternion q;
    out[i] = q.Rotate(Angles()[i], axis[i].x, axis[i].y, axis[i].z, v[i]));
// angleAxis takes radians and expects an axis of unit length. The axis is normalised while the
// inputs are made, so the body times the half-angle sine and cosine and the turn, but no
// normalisation.
GEOMETRY_BENCH(QuatRotate, glm, auto axis = Make<glm::vec3>([](int i) {
                                  return ToGlm(In().V3(i, 3).Normalize());
                                });
               auto v = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i));
               });
               std::vector<glm::vec3> out(kItems);
               Escape(axis, v, out),
               out[i] = glm::angleAxis(Angles()[i], axis[i]) * v[i]);
// The explicit Quaternionf keeps Eigen on the route being compared. Multiplying the AngleAxisf by
// the vector directly would also compile, but it would not go through a quaternion.
GEOMETRY_BENCH(
    QuatRotate, eigen, auto axis = Make<Eigen::Vector3f>([](int i) {
                         return ToEigen(In().V3(i, 3).Normalize());
                       });
    auto v = Make<Eigen::Vector3f>([](int i) { return ToEigen(In().V3(i)); });
    std::vector<Eigen::Vector3f> out(kItems);
    Escape(axis, v, out),
    out[i] = Eigen::Quaternionf(Eigen::AngleAxisf(Angles()[i], axis[i])) *
             v[i]);

// This body uses the form that writes through its last argument, while the Slerp chain further
// down uses the one that returns the result.
GEOMETRY_BENCH(
    Slerp, geometry_single,
    auto a = Make<geometry::Quaternion>([](int i) { return In().Q(i); });
    auto b = Make<geometry::Quaternion>([](int i) { return In().Q(i, 4); });
    std::vector<geometry::Quaternion> out(kItems);
    Escape(a, b, out), geometry::Slerp(a[i], b[i], Parameters()[i], out[i]));
GEOMETRY_BENCH(Slerp, glm,
               auto a = Make<glm::quat>([](int i) { return ToGlm(In().Q(i)); });
               auto b = Make<glm::quat>([](int i) {
                 return ToGlm(In().Q(i, 4));
               });
               std::vector<glm::quat> out(kItems);
               Escape(a, b, out),
               out[i] = glm::slerp(a[i], b[i], Parameters()[i]));
// Eigen takes the parameter before the other end: a.slerp(t, b) stands for slerp(a, b, t) in the
// other libraries.
GEOMETRY_BENCH(Slerp, eigen, auto a = Make<Eigen::Quaternionf>([](int i) {
                               return ToEigen(In().Q(i));
                             });
               auto b = Make<Eigen::Quaternionf>([](int i) {
                 return ToEigen(In().Q(i, 4));
               });
               std::vector<Eigen::Quaternionf> out(kItems);
               Escape(a, b, out), out[i] = a[i].slerp(Parameters()[i], b[i]));

// Vectors.
GEOMETRY_BENCH(Normalize3, geometry_single,
               auto v = Make<geometry::Vector3>([](int i) {
                 return In().V3(i);
               });
               std::vector<geometry::Vector3> out(kItems);
               Escape(v, out), out[i] = v[i]; out[i].Normalize());
// GLM returns a new vector, so v[i] can be passed as it is. This library's Normalize works in
// place, which is why the body above first copies v[i] to out[i].
GEOMETRY_BENCH(Normalize3, glm, auto v = Make<glm::vec3>([](int i) {
                                  return ToGlm(In().V3(i));
                                });
               std::vector<glm::vec3> out(kItems);
               Escape(v, out), out[i] = glm::normalize(v[i]));
// normalized() returns the result. normalize() would change v[i] itself, and from the second
// iteration on the input would already have unit length.
GEOMETRY_BENCH(Normalize3, eigen, auto v = Make<Eigen::Vector3f>([](int i) {
                                    return ToEigen(In().V3(i));
                                  });
               std::vector<Eigen::Vector3f> out(kItems);
               Escape(v, out), out[i] = v[i].normalized());

GEOMETRY_BENCH(Length3, geometry_single,
               auto v = Make<geometry::Vector3>([](int i) {
                 return In().V3(i);
               });
               std::vector<float> out(kItems);
               Escape(v, out), out[i] = v[i].Length());
GEOMETRY_BENCH(Length3, glm, auto v = Make<glm::vec3>([](int i) {
                               return ToGlm(In().V3(i));
                             });
               std::vector<float> out(kItems);
               Escape(v, out), out[i] = glm::length(v[i]));
// norm() includes the square root, as the other libraries' lengths do; squaredNorm() would leave
// out part of the compared work.
GEOMETRY_BENCH(Length3, eigen, auto v = Make<Eigen::Vector3f>([](int i) {
                                 return ToEigen(In().V3(i));
                               });
               std::vector<float> out(kItems);
               Escape(v, out), out[i] = v[i].norm());

// a and b come from separate columns, 0 to 2 and 3 to 5. Were both read from the same ones, each
// cross product would be zero.
GEOMETRY_BENCH(
    Cross, geometry_single,
    auto a = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    auto b = Make<geometry::Vector3>([](int i) { return In().V3(i, 3); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(a, b, out), out[i] = geometry::Cross(a[i], b[i]));
GEOMETRY_BENCH(Cross, glm, auto a = Make<glm::vec3>([](int i) {
                             return ToGlm(In().V3(i));
                           });
               auto b = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i, 3));
               });
               std::vector<glm::vec3> out(kItems);
               Escape(a, b, out), out[i] = glm::cross(a[i], b[i]));
GEOMETRY_BENCH(Cross, eigen, auto a = Make<Eigen::Vector3f>([](int i) {
                               return ToEigen(In().V3(i));
                             });
               auto b = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i, 3));
               });
               std::vector<Eigen::Vector3f> out(kItems);
               Escape(a, b, out), out[i] = a[i].cross(b[i]));

// As for Cross, separate columns keep this a product of two different vectors and not a squared
// length.
GEOMETRY_BENCH(
    Dot3, geometry_single,
    auto a = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    auto b = Make<geometry::Vector3>([](int i) { return In().V3(i, 3); });
    std::vector<float> out(kItems); Escape(a, b, out), out[i] = a[i].Dot(b[i]));
GEOMETRY_BENCH(Dot3, glm, auto a = Make<glm::vec3>([](int i) {
                            return ToGlm(In().V3(i));
                          });
               auto b = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i, 3));
               });
               std::vector<float> out(kItems);
               Escape(a, b, out), out[i] = glm::dot(a[i], b[i]));
GEOMETRY_BENCH(Dot3, eigen, auto a = Make<Eigen::Vector3f>([](int i) {
                              return ToEigen(In().V3(i));
                            });
               auto b = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i, 3));
               });
               std::vector<float> out(kItems);
               Escape(a, b, out), out[i] = a[i].dot(b[i]));

// Projections and the remaining matrix operations (Eigen has no direct
// counterpart of the projections or of the cross-product orthonormalisation).
GEOMETRY_BENCH(Perspective, geometry,
               std::vector<geometry::Matrix4> out(kItems);
               Escape(out),
               out[i].Perspective(In().F(9, i) * 40 + 60, In().F(10, i) + 2,
                                  In().F(11, i) + 1.5f,
                                  In().F(12, i) * 50 + 100, false));
// The field of view runs from 20 to 100 degrees, the aspect ratio from 1 to 3, the near plane from
// 0.5 to 2.5 and the far plane from 50 to 150. Near thus stays below far and no divisor of the
// projection reaches zero. GLM wants radians, so the conversion is part of its timed work.
GEOMETRY_BENCH(Perspective, glm, std::vector<glm::mat4> out(kItems);
               Escape(out),
               out[i] = glm::perspective(glm::radians(In().F(9, i) * 40 + 60),
                                         In().F(10, i) + 2,
                                         In().F(11, i) + 1.5f,
                                         In().F(12, i) * 50 + 100));

// The work is done on a copy in out[i]. Orthonormalising a[i] itself would leave a finished matrix
// for the following iterations, a different input from the one GLM gets.
GEOMETRY_BENCH(Orthonormalize3, geometry_single,
               auto a = Make<geometry::Matrix3>([](int i) {
                 return In().M3(i);
               });
               std::vector<geometry::Matrix3> out(kItems);
               Escape(a, out), out[i] = a[i]; out[i].Orthonormalize());
// This function comes from a gtx header, the group of extensions that GLM calls experimental. It
// returns its result, so a[i] needs no copy first.
GEOMETRY_BENCH(Orthonormalize3, glm, auto a = Make<glm::mat3>([](int i) {
                                       return ToGlm(In().M3(i));
                                     });
               std::vector<glm::mat3> out(kItems);
               Escape(a, out), out[i] = glm::orthonormalize(a[i]));

GEOMETRY_BENCH(Transpose4, geometry,
               auto a = Make<geometry::Matrix4>([](int i) {
                 return In().M4(i);
               });
               std::vector<geometry::Matrix4> out(kItems);
               Escape(a, out), out[i] = a[i].Transpose());
GEOMETRY_BENCH(Transpose4, glm, auto a = Make<glm::mat4>([](int i) {
                                  return ToGlm(In().M4(i));
                                });
               std::vector<glm::mat4> out(kItems);
               Escape(a, out), out[i] = glm::transpose(a[i]));
// transpose() is a view of a[i], and the assignment moves the elements. Source and destination
// must be different matrices here: Eigen does not allow assigning a matrix's own transpose to
// itself in this form.
GEOMETRY_BENCH(Transpose4, eigen, auto a = Make<Eigen::Matrix4f>([](int i) {
                                    return ToEigen(In().M4(i));
                                  });
               std::vector<Eigen::Matrix4f> out(kItems);
               Escape(a, out), out[i] = a[i].transpose());

// The rotation as a 4x4 matrix, as a model matrix is built from an
// orientation.
Eigen::Matrix4f EigenRotation4(const Eigen::Quaternionf& q) {
  // Starting from the identity gives the last row and column their 0, 0, 0, 1; the next line
  // replaces only the other nine elements.
  Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
  m.topLeftCorner<3, 3>() = q.toRotationMatrix();
  return m;
}
GEOMETRY_BENCH(Rotation4, geometry,
               auto a = Make<geometry::Quaternion>([](int i) {
                 return In().Q(i);
               });
               std::vector<geometry::Matrix4> out(kItems);
               Escape(a, out), out[i] = geometry::Matrix4::Rotation(a[i]));
// mat4_cast is the 4x4 counterpart of the mat3_cast timed under QuatToMatrix.
GEOMETRY_BENCH(Rotation4, glm,
               auto a = Make<glm::quat>([](int i) { return ToGlm(In().Q(i)); });
               std::vector<glm::mat4> out(kItems);
               Escape(a, out), out[i] = glm::mat4_cast(a[i]));
// The helper's identity fill is part of the timed work, as the whole 4x4 result is what the other
// libraries produce too.
GEOMETRY_BENCH(Rotation4, eigen, auto a = Make<Eigen::Quaternionf>([](int i) {
                                   return ToEigen(In().Q(i));
                                 });
               std::vector<Eigen::Matrix4f> out(kItems);
               Escape(a, out), out[i] = EigenRotation4(a[i]));

// A vector turned by a unit quaternion: GLM's and Eigen's q * v.
GEOMETRY_BENCH(
    QuatTurn, geometry_single,
    auto q = Make<geometry::Quaternion>([](int i) { return In().Q(i); });
    auto v = Make<geometry::Vector3>([](int i) { return In().V3(i, 4); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(q, v, out), out[i] = q[i].Turn(v[i]));
// The quaternion is made beforehand, so no sine or cosine is timed, unlike in QuatRotate. The
// vector reads columns 4 to 6, past the quaternion's 0 to 3.
GEOMETRY_BENCH(QuatTurn, glm,
               auto q = Make<glm::quat>([](int i) { return ToGlm(In().Q(i)); });
               auto v = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i, 4));
               });
               std::vector<glm::vec3> out(kItems);
               Escape(q, v, out), out[i] = q[i] * v[i]);
GEOMETRY_BENCH(QuatTurn, eigen, auto q = Make<Eigen::Quaternionf>([](int i) {
                                  return ToEigen(In().Q(i));
                                });
               auto v = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i, 4));
               });
               std::vector<Eigen::Vector3f> out(kItems);
               Escape(q, v, out), out[i] = q[i] * v[i]);

// The same operations over whole arrays, one call each: what a caller with
// arrays of items writes.
GEOMETRY_BATCH_BENCH(
    Dot3, auto a = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    auto b = Make<geometry::Vector3>([](int i) { return In().V3(i, 3); });
    std::vector<float> out(kItems);
    Escape(a, b, out), benchmark::DoNotOptimize(geometry::Dot(a, b, out)));
// The arrays go in whole and hold kItems vectors each. What the call returns is handed to
// DoNotOptimize as well, so the compiler has to treat it as used.
GEOMETRY_BATCH_BENCH(
    Cross, auto a = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    auto b = Make<geometry::Vector3>([](int i) { return In().V3(i, 3); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(a, b, out), benchmark::DoNotOptimize(geometry::Cross(a, b, out)));
// The output is an array of floats, one length for each vector of v.
GEOMETRY_BATCH_BENCH(Length3, auto v = Make<geometry::Vector3>([](int i) {
                                return In().V3(i);
                              });
                     std::vector<float> out(kItems);
                     Escape(v, out),
                     benchmark::DoNotOptimize(geometry::Length(v, out)));
// Normalize works in place, so out = v runs inside the timed loop; without it the second iteration
// would normalise vectors of unit length. out already holds kItems vectors, so the assignment
// reuses its storage and times a copy but no allocation.
GEOMETRY_BATCH_BENCH(Normalize3, auto v = Make<geometry::Vector3>([](int i) {
                                   return In().V3(i);
                                 });
                     std::vector<geometry::Vector3> out(kItems);
                     Escape(v, out), out = v; geometry::Normalize(out));

// Inverses, determinants, look-at and axis-angle quaternions, one at a
// time.
GEOMETRY_BENCH(Inverse4, geometry, auto a = Make<geometry::Matrix4>([](int i) {
                                     return In().M4(i);
                                   });
               std::vector<geometry::Matrix4> out(kItems);
               Escape(a, out), out[i] = a[i].Inverse());
GEOMETRY_BENCH(Inverse4, glm, auto a = Make<glm::mat4>([](int i) {
                                return ToGlm(In().M4(i));
                              });
               std::vector<glm::mat4> out(kItems);
               Escape(a, out), out[i] = glm::inverse(a[i]));
// inverse() yields an expression, and the assignment to out[i] evaluates it.
GEOMETRY_BENCH(Inverse4, eigen, auto a = Make<Eigen::Matrix4f>([](int i) {
                                  return ToEigen(In().M4(i));
                                });
               std::vector<Eigen::Matrix4f> out(kItems);
               Escape(a, out), out[i] = a[i].inverse());
// The elements are columns 0 to 8 as they come, not a rotation, so the inverse cannot be had by
// transposing.
GEOMETRY_BENCH(Inverse3, geometry, auto a = Make<geometry::Matrix3>([](int i) {
                                     return In().M3(i);
                                   });
               std::vector<geometry::Matrix3> out(kItems);
               Escape(a, out), out[i] = a[i].Inverse());
GEOMETRY_BENCH(Inverse3, glm, auto a = Make<glm::mat3>([](int i) {
                                return ToGlm(In().M3(i));
                              });
               std::vector<glm::mat3> out(kItems);
               Escape(a, out), out[i] = glm::inverse(a[i]));
GEOMETRY_BENCH(Inverse3, eigen, auto a = Make<Eigen::Matrix3f>([](int i) {
                                  return ToEigen(In().M3(i));
                                });
               std::vector<Eigen::Matrix3f> out(kItems);
               Escape(a, out), out[i] = a[i].inverse());
// One float for each matrix. The inputs are those of Inverse4, which makes the two results
// comparable.
GEOMETRY_BENCH(Determinant4, geometry,
               auto a = Make<geometry::Matrix4>([](int i) {
                 return In().M4(i);
               });
               std::vector<float> out(kItems);
               Escape(a, out), out[i] = a[i].Determinant());
GEOMETRY_BENCH(Determinant4, glm, auto a = Make<glm::mat4>([](int i) {
                                    return ToGlm(In().M4(i));
                                  });
               std::vector<float> out(kItems);
               Escape(a, out), out[i] = glm::determinant(a[i]));
GEOMETRY_BENCH(Determinant4, eigen, auto a = Make<Eigen::Matrix4f>([](int i) {
                                      return ToEigen(In().M4(i));
                                    });
               std::vector<float> out(kItems);
               Escape(a, out), out[i] = a[i].determinant());
// The three points come from separate columns, 0 to 2, 3 to 5 and 6 to 8. up is used as drawn,
// without being made unit or perpendicular first, so that work falls to the look-at in each
// library.
GEOMETRY_BENCH(
    LookAt, geometry,
    auto eye = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    auto target = Make<geometry::Vector3>([](int i) { return In().V3(i, 3); });
    auto up = Make<geometry::Vector3>([](int i) { return In().V3(i, 6); });
    std::vector<geometry::Matrix4> out(kItems);
    Escape(eye, target, up, out),
    out[i] = geometry::Matrix4::LookAt(eye[i], target[i], up[i]));
// lookAtRH names the right-handed form outright, where plain lookAt would follow GLM's
// configuration macros.
GEOMETRY_BENCH(
    LookAt, glm,
    auto eye = Make<glm::vec3>([](int i) { return ToGlm(In().V3(i)); });
    auto target = Make<glm::vec3>([](int i) { return ToGlm(In().V3(i, 3)); });
    auto up = Make<glm::vec3>([](int i) { return ToGlm(In().V3(i, 6)); });
    std::vector<glm::mat4> out(kItems);
    Escape(eye, target, up, out),
    out[i] = glm::lookAtRH(eye[i], target[i], up[i]));
// The axis is brought to unit length while the inputs are made, with the same ExactUnit call for
// each library, so only the step from angle and axis to quaternion is timed.
GEOMETRY_BENCH(QuatFromAxisAngle, geometry,
               auto axis = Make<geometry::Vector3>([](int i) {
                 return In().V3(i, 3).ExactUnit();
               });
               const std::vector<float>& angle = Angles();
               std::vector<geometry::Quaternion> out(kItems);
               Escape(angle, axis, out),
               out[i] = geometry::Quaternion::FromAxisAngle(angle[i], axis[i]));
GEOMETRY_BENCH(QuatFromAxisAngle, glm,
               auto axis = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i, 3).ExactUnit());
               });
               const std::vector<float>& angle = Angles();
               std::vector<glm::quat> out(kItems);
               Escape(angle, axis, out),
               out[i] = glm::angleAxis(angle[i], axis[i]));
// AngleAxisf merely stores the angle and the axis; the sine and cosine are computed when it is
// converted to a Quaternionf. The conversion is therefore the operation being measured.
GEOMETRY_BENCH(QuatFromAxisAngle, eigen,
               auto axis = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i, 3).ExactUnit());
               });
               const std::vector<float>& angle = Angles();
               std::vector<Eigen::Quaternionf> out(kItems);
               Escape(angle, axis, out),
               out[i] = Eigen::Quaternionf(Eigen::AngleAxisf(angle[i],
                                                             axis[i])));

// The sine and cosine of one angle alone, as Quaternion::FromAxisAngle and
// Quaternion::Rotate compute them (correctly rounded, from one reduction),
// against the float sine and cosine GLM's angleAxis calls: a part of those
// operations, measured by itself.
GEOMETRY_BENCH(
    SinCos, geometry, const std::vector<float>& angle = Angles();
    std::vector<float> out(kItems);
    Escape(angle, out),
    const auto both = geometry::detail::SingleSineAndCosine(angle[i]);
    out[i] = both.sine * both.cosine);
// GLM needs two calls where the one above returns both values. Multiplying sine by cosine keeps
// both results in use while storing a single float, and costs each library the same one
// multiplication.
GEOMETRY_BENCH(SinCos, glm, const std::vector<float>& angle = Angles();
               std::vector<float> out(kItems);
               Escape(angle, out),
               out[i] = glm::sin(angle[i]) * glm::cos(angle[i]));

// One matrix over 1024 points.
GEOMETRY_BENCH(TransformPoints, geometry_single,
               const geometry::Matrix4 m = In().M4(0);
               auto p = Make<geometry::Vector3>([](int i) {
                 return In().V3(i);
               });
               std::vector<geometry::Vector3> out(kItems);
               Escape(p, out), out[i] = m.TransformPoint(p[i]));
// The matrix is converted once, outside the loop. The appended 1.0f lets the translation column
// take part, and glm::vec3 then drops w without dividing by it, although this matrix has an
// arbitrary last row.
GEOMETRY_BENCH(TransformPoints, glm, const glm::mat4 m = ToGlm(In().M4(0));
               auto p = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i));
               });
               std::vector<glm::vec3> out(kItems);
               Escape(p, out), out[i] = glm::vec3(m * glm::vec4(p[i], 1.0f)));
// homogeneous() appends the 1 and head<3>() drops the fourth coordinate again, the same steps as
// GLM's vec4 and vec3.
GEOMETRY_BENCH(TransformPoints, eigen,
               const Eigen::Matrix4f m = ToEigen(In().M4(0));
               auto p = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i));
               });
               std::vector<Eigen::Vector3f> out(kItems);
               Escape(p, out), out[i] = (m * p[i].homogeneous()).head<3>());
// The matrix is a single argument next to the array of points, so the library sees in one call
// that it stays the same for all of them.
GEOMETRY_BATCH_BENCH(
    TransformPoints, const geometry::Matrix4 m = In().M4(0);
    auto p = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(p, out),
    benchmark::DoNotOptimize(geometry::TransformPoints(m, p, out)));

// Multiply is one overloaded name; the element types of the arrays select the product. The M4xV4,
// M3xM3, M3xV3 and QxQ benchmarks below use it in the same way.
GEOMETRY_BATCH_BENCH(
    M4xM4, auto a = Make<geometry::Matrix4>([](int i) { return In().M4(i); });
    auto b = Make<geometry::Matrix4>([](int i) { return In().M4(i, 5); });
    std::vector<geometry::Matrix4> out(kItems);
    Escape(a, b, out), benchmark::DoNotOptimize(geometry::Multiply(a, b, out)));
GEOMETRY_BATCH_BENCH(
    M4xV4, auto a = Make<geometry::Matrix4>([](int i) { return In().M4(i); });
    auto v = Make<geometry::Vector4>([](int i) { return In().V4(i); });
    std::vector<geometry::Vector4> out(kItems);
    Escape(a, v, out), benchmark::DoNotOptimize(geometry::Multiply(a, v, out)));
GEOMETRY_BATCH_BENCH(
    M3xM3, auto a = Make<geometry::Matrix3>([](int i) { return In().M3(i); });
    auto b = Make<geometry::Matrix3>([](int i) { return In().M3(i, 5); });
    std::vector<geometry::Matrix3> out(kItems);
    Escape(a, b, out), benchmark::DoNotOptimize(geometry::Multiply(a, b, out)));
GEOMETRY_BATCH_BENCH(
    M3xV3, auto a = Make<geometry::Matrix3>([](int i) { return In().M3(i); });
    auto v = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(a, v, out), benchmark::DoNotOptimize(geometry::Multiply(a, v, out)));
// The copy into out is repeated in each iteration for the reason given by the in-place operation:
// a second pass over the same array would start from matrices that are already orthonormal.
GEOMETRY_BATCH_BENCH(Orthonormalize3,
                     auto a = Make<geometry::Matrix3>([](int i) {
                       return In().M3(i);
                     });
                     std::vector<geometry::Matrix3> out(kItems);
                     Escape(a, out), out = a; geometry::Orthonormalize(out));

GEOMETRY_BATCH_BENCH(
    QxQ, auto a = Make<geometry::Quaternion>([](int i) { return In().Q(i); });
    auto b = Make<geometry::Quaternion>([](int i) { return In().Q(i, 4); });
    std::vector<geometry::Quaternion> out(kItems);
    Escape(a, b, out), benchmark::DoNotOptimize(geometry::Multiply(a, b, out)));
// Reads the same columns as QuatTurn/geometry_single, so the two differ only in one call per array
// against one call per item.
GEOMETRY_BATCH_BENCH(
    QuatTurn,
    auto q = Make<geometry::Quaternion>([](int i) { return In().Q(i); });
    auto v = Make<geometry::Vector3>([](int i) { return In().V3(i, 4); });
    std::vector<geometry::Vector3> out(kItems);
    Escape(q, v, out), benchmark::DoNotOptimize(geometry::Turn(q, v, out)));
GEOMETRY_BATCH_BENCH(QuatToMatrix,
                     auto a = Make<geometry::Quaternion>([](int i) {
                       return In().Q(i);
                     });
                     std::vector<geometry::Matrix3> out(kItems);
                     Escape(a, out),
                     benchmark::DoNotOptimize(geometry::ToMatrix(a, out)));

// angle is a reference to the shared static array, not a copy. It is passed to Escape with the
// others, so the compiler cannot assume its contents between iterations.
GEOMETRY_BATCH_BENCH(
    QuatRotate, auto axis = Make<geometry::Vector3>([](int i) {
                  return In().V3(i, 3).Normalize();
                });
    auto v = Make<geometry::Vector3>([](int i) { return In().V3(i); });
    const std::vector<float>& angle = Angles();
    std::vector<geometry::Vector3> out(kItems);
    Escape(angle, axis, v, out),
    benchmark::DoNotOptimize(geometry::Rotate(angle, axis, v, out)));
// Each item has its own parameter, passed as a third input array. The result goes to out, and the
// inputs stay as they are for the next iteration.
GEOMETRY_BATCH_BENCH(
    Slerp, auto a = Make<geometry::Quaternion>([](int i) { return In().Q(i); });
    auto b = Make<geometry::Quaternion>([](int i) { return In().Q(i, 4); });
    const std::vector<float>& t = Parameters();
    std::vector<geometry::Quaternion> out(kItems);
    Escape(a, b, t, out),
    benchmark::DoNotOptimize(geometry::Slerp(a, b, t, out)));

#if defined(GEOMETRY_BENCH_LOOP_SETS)
// The arrays over the AVX2 loops, which a CPU without AVX-512 runs, and over
// the baseline loops, which a CPU without AVX2 runs: called directly, on the
// inputs of <Op>/geometry, where this CPU runs them. Names:
// <Op>/geometry_avx2, <Op>/geometry_baseline.
struct BenchmarkedSet {
  // The part of the benchmark's name that follows the slash.
  const char* suffix;
  // Runs compares this by address, so it has to point to the library's own table and not to a copy
  // of it.
  const geometry::detail::Loops* loops;
};
constexpr BenchmarkedSet kBenchmarkedSets[] = {
    {"geometry_avx2", &geometry::detail::kAvx2Loops},
    {"geometry_baseline", &geometry::detail::kBaselineLoops}};

// Searches the sets that the library reports for this CPU, matching by address. If the set is not
// among them the answer is false, and its loops must not be called, since they may use
// instructions that this CPU lacks.
bool Runs(const geometry::detail::Loops* loops) {
  for (const auto& set : geometry::detail::LoopSetsThisCpuRuns())
    if (set.loops == loops) return true;
  return false;
}

// out = loop(*set, a, b, c..., out) for each benchmarked set, on the arrays
// given (each of kItems items).
template <typename Out, typename Loop, typename... In>
void RegisterSets(const char* op, Loop loop, std::vector<In>... in) {
  // Both sets are registered on each machine. Whether one can run here is decided later, inside
  // the benchmark, so the list of names does not depend on the CPU.
  for (const BenchmarkedSet& set : kBenchmarkedSets) {
    // For example "M4xM4/geometry_avx2", which puts the result next to "M4xM4/geometry" under the
    // same operation.
    const std::string name = std::string(op) + "/" + set.suffix;
    // This only registers; the lambda runs from main, long after RegisterSets has returned. It
    // therefore captures by value and owns copies of the set entry, the loop and the input arrays.
    // Capturing by reference would leave it with parameters that no longer exist.
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
      if (!Runs(set.loops)) {
        // Puts the message in the report under this name. The return after it is needed, because
        // SkipWithError does not leave the function, and the loops must not be reached.
        state.SkipWithError("this CPU does not run these loops");
        return;
      }
      // Allocated before the timed loop and sized at once, since the loops write through a bare
      // pointer and cannot grow it.
      std::vector<Out> out(kItems);
      Escape(in..., out);
      for (auto _ : state) {
        // For two inputs this expands to loop(table, a.data(), b.data(), out.data()). No length is
        // passed, so the loop lambdas given at registration add kItems themselves.
        loop(*set.loops, in.data()..., out.data());
        benchmark::ClobberMemory();
      }
      state.SetItemsProcessed(state.iterations() * kItems);
      benchmark::DoNotOptimize(out.data());
    });
  }
}

// The same for a loop of two arrays, a[i] = a_of(i) and b[i] = b_of(i).
template <typename Out, typename AOf, typename BOf, typename Loop>
void RegisterOf2(const char* op, AOf a_of, BOf b_of, Loop loop) {
  // decltype takes the element type from the maker without calling it: a lambda that returns a
  // Matrix4 yields a std::vector<Matrix4>. RegisterSets then deduces its input types from these
  // vectors, and only Out has to be named.
  RegisterSets<Out>(op, loop, Make<decltype(a_of(0))>(a_of),
                    Make<decltype(b_of(0))>(b_of));
}

// Initialising this constant performs the registration, before main starts to run benchmarks. The
// input arrays are made at that moment too. In(), Angles() and Parameters() are function-local
// statics built on first use, so they are ready whatever the order in which other globals are
// initialised.
const bool kSetsRegistered = [] {
  using geometry::detail::Loops;
  // In the loop lambda, x... stands for the two input pointers followed by the output pointer, so
  // the call becomes matrix4_product(a, b, out, kItems). The makers repeat the column offsets of
  // M4xM4/geometry and have to change with them.
  RegisterOf2<geometry::Matrix4>(
      "M4xM4", [](int i) { return In().M4(i); },
      [](int i) { return In().M4(i, 5); },
      [](const Loops& l, auto... x) { l.matrix4_product(x..., kItems); });
  // The inputs differ in type here, a matrix and a vector for each item, which the two separate
  // makers allow.
  RegisterOf2<geometry::Vector4>(
      "M4xV4", [](int i) { return In().M4(i); },
      [](int i) { return In().V4(i); },
      [](const Loops& l, auto... x) { l.matrix4_transform(x..., kItems); });
  RegisterOf2<geometry::Matrix3>(
      "M3xM3", [](int i) { return In().M3(i); },
      [](int i) { return In().M3(i, 5); },
      [](const Loops& l, auto... x) { l.matrix3_product(x..., kItems); });
  RegisterOf2<geometry::Vector3>(
      "M3xV3", [](int i) { return In().M3(i); },
      [](int i) { return In().V3(i); },
      [](const Loops& l, auto... x) { l.matrix3_transform(x..., kItems); });
  // The second quaternion starts at column 4, right after the four columns of the first.
  RegisterOf2<geometry::Quaternion>(
      "QxQ", [](int i) { return In().Q(i); },
      [](int i) { return In().Q(i, 4); },
      [](const Loops& l, auto... x) { l.quaternion_product(x..., kItems); });
  // A quaternion array and a vector array; the result has the vector's type, hence Out.
  RegisterOf2<geometry::Vector3>(
      "QuatTurn", [](int i) { return In().Q(i); },
      [](int i) { return In().V3(i, 4); },
      [](const Loops& l, auto... x) { l.turn(x..., kItems); });
  // The points take one matrix, In().M4(0).
  RegisterSets<geometry::Vector3>(
      "TransformPoints",
      [](const Loops& l, const geometry::Vector3* p, geometry::Vector3* out) {
        // Built on the first call and kept. Both sets share it, because the same lambda is
        // registered for each.
        static const geometry::Matrix4 m = In().M4(0);
        l.matrix4_place(m, p, 1.0f, out, kItems);
      },
      Make<geometry::Vector3>([](int i) { return In().V3(i); }));
  // Out is float although the inputs are vectors, which is why it cannot be deduced from them and
  // is spelled out.
  RegisterOf2<float>(
      "Dot3", [](int i) { return In().V3(i); },
      [](int i) { return In().V3(i, 3); },
      [](const Loops& l, auto... x) { l.dot(x..., kItems); });
  RegisterOf2<geometry::Vector3>(
      "Cross", [](int i) { return In().V3(i); },
      [](int i) { return In().V3(i, 3); },
      [](const Loops& l, auto... x) { l.cross(x..., kItems); });
  // The one-array loops; the in-place ones work on a copy made in each
  // iteration, as their <Op>/geometry do.
  RegisterSets<float>(
      "Length3",
      [](const Loops& l, const geometry::Vector3* v, float* out) {
        l.length(v, out, kItems);
      },
      Make<geometry::Vector3>([](int i) { return In().V3(i); }));
  RegisterSets<geometry::Vector3>(
      "Normalize3",
      [](const Loops& l, const geometry::Vector3* v, geometry::Vector3* out) {
        // out has room for kItems vectors because RegisterSets sized it; std::copy relies on that.
        // The source v has to stay unchanged, as the next iteration starts from it again.
        std::copy(v, v + kItems, out);
        l.normalize(out, kItems);
      },
      Make<geometry::Vector3>([](int i) { return In().V3(i); }));
  RegisterSets<geometry::Matrix3>(
      "QuatToMatrix",
      [](const Loops& l, const geometry::Quaternion* q,
         geometry::Matrix3* out) { l.to_matrix(q, out, kItems); },
      Make<geometry::Quaternion>([](int i) { return In().Q(i); }));
  RegisterSets<geometry::Matrix3>(
      "Orthonormalize3",
      [](const Loops& l, const geometry::Matrix3* m, geometry::Matrix3* out) {
        // As for Normalize3, the fresh copy gives each iteration the original matrices and not the
        // result of the last one.
        std::copy(m, m + kItems, out);
        l.orthonormalize(out, kItems);
      },
      Make<geometry::Matrix3>([](int i) { return In().M3(i); }));
  // On the inputs of QuatRotate/geometry and Slerp/geometry.
  RegisterSets<geometry::Vector3>(
      "QuatRotate", [](const Loops& l, auto... x) { l.rotate(x..., kItems); },
      Angles(),
      Make<geometry::Vector3>([](int i) { return In().V3(i, 3).Normalize(); }),
      Make<geometry::Vector3>([](int i) { return In().V3(i); }));
  // The arrays are listed in the order in which the loop takes them: both ends, the parameters,
  // then the output added by RegisterSets. Parameters() is copied here, since the pack is taken by
  // value.
  RegisterSets<geometry::Quaternion>(
      "Slerp", [](const Loops& l, auto... x) { l.slerp(x..., kItems); },
      Make<geometry::Quaternion>([](int i) { return In().Q(i); }),
      Make<geometry::Quaternion>([](int i) { return In().Q(i, 4); }),
      Parameters());
  // The value only gives the constant something to be initialised with; the calls above are what
  // matters.
  return true;
}();
#endif

// Matrix products.
GEOMETRY_CHAIN(M4xM4, geometry, auto m = Make<geometry::Matrix4>(Rotation4),
               m[1], x* m[i]);
// x starts as m[1] and is multiplied on the right by m[0], m[1], m[2] and so on. A product of
// rotations is a rotation, so the elements stay within 1 in size, and each iteration begins again
// at m[1], which limits the rounding error to 1024 steps.
GEOMETRY_CHAIN(M4xM4, glm, auto m = Make<glm::mat4>([](int i) {
                             return ToGlm(Rotation4(i));
                           }),
               m[1], x* m[i]);
// Eigen's product is an expression that refers to its operands. Constructing a Matrix4f evaluates
// it inside the step, so the lambda returns a finished matrix.
GEOMETRY_CHAIN(M4xM4, eigen, auto m = Make<Eigen::Matrix4f>([](int i) {
                               return ToEigen(Rotation4(i));
                             }),
               m[1], Eigen::Matrix4f(x* m[i]));
// The running vector is the right operand here, and the matrices change from step to step. As pure
// rotations they keep the length of x, y, z and leave w alone.
GEOMETRY_CHAIN(M4xV4, geometry, auto m = Make<geometry::Matrix4>(Rotation4),
               In().V4(0), m[i] * x);
GEOMETRY_CHAIN(M4xV4, glm, auto m = Make<glm::mat4>([](int i) {
                             return ToGlm(Rotation4(i));
                           }),
               ToGlm(In().V4(0)), m[i] * x);
GEOMETRY_CHAIN(M4xV4, eigen, auto m = Make<Eigen::Matrix4f>([](int i) {
                               return ToEigen(Rotation4(i));
                             }),
               ToEigen(In().V4(0)), Eigen::Vector4f(m[i] * x));
// Only x depends on the step before. m[i] is known in advance, so the wait for x is what the chain
// measures.
GEOMETRY_CHAIN(M3xM3, geometry, auto m = Make<geometry::Matrix3>(Rotation3),
               m[1], x* m[i]);
GEOMETRY_CHAIN(M3xM3, glm, auto m = Make<glm::mat3>([](int i) {
                             return ToGlm(Rotation3(i));
                           }),
               m[1], x* m[i]);
GEOMETRY_CHAIN(M3xM3, eigen, auto m = Make<Eigen::Matrix3f>([](int i) {
                               return ToEigen(Rotation3(i));
                             }),
               m[1], Eigen::Matrix3f(x* m[i]));
// Turning a vector by 1024 rotations keeps its length but for rounding, so neither overflow nor
// tiny values slow the steps.
GEOMETRY_CHAIN(M3xV3, geometry, auto m = Make<geometry::Matrix3>(Rotation3),
               In().V3(0), m[i] * x);
GEOMETRY_CHAIN(M3xV3, glm, auto m = Make<glm::mat3>([](int i) {
                             return ToGlm(Rotation3(i));
                           }),
               ToGlm(In().V3(0)), m[i] * x);
GEOMETRY_CHAIN(M3xV3, eigen, auto m = Make<Eigen::Matrix3f>([](int i) {
                               return ToEigen(Rotation3(i));
                             }),
               ToEigen(In().V3(0)), Eigen::Vector3f(m[i] * x));

// Quaternions.
GEOMETRY_CHAIN(QxQ, geometry, auto r = Make<geometry::Quaternion>([](int i) {
                                return In().Q(i, 4);
                              }),
               In().Q(0), x* r[i]);
// The product of unit quaternions is again of unit length, so x needs no normalisation along the
// chain, which would add to the time per step.
GEOMETRY_CHAIN(QxQ, glm, auto r = Make<glm::quat>([](int i) {
                           return ToGlm(In().Q(i, 4));
                         }),
               ToGlm(In().Q(0)), x* r[i]);
GEOMETRY_CHAIN(QxQ, eigen, auto r = Make<Eigen::Quaternionf>([](int i) {
                             return ToEigen(In().Q(i, 4));
                           }),
               ToEigen(In().Q(0)), Eigen::Quaternionf(x* r[i]));
// Only the vector is carried from step to step. The quaternion of step i depends on angle[i] and
// axis[i] alone, so a processor can work it out ahead of time, and the chain is bound by the turn
// more than by the sine and cosine. The QuatFromAxisAngle chain is the one that passes through the
// angle.
GEOMETRY_CHAIN(QuatRotate, geometry,
               auto axis = Make<geometry::Vector3>([](int i) {
                 return Unit3(i, 3);
               });
               const std::vector<float>& angle = Angles(), In().V3(0),
               geometry::Quaternion().Rotate(angle[i], axis[i].x, axis[i].y,
                                             axis[i].z, x));
GEOMETRY_CHAIN(QuatRotate, glm, auto axis = Make<glm::vec3>([](int i) {
                                  return ToGlm(Unit3(i, 3));
                                });
               const std::vector<float>& angle = Angles(), ToGlm(In().V3(0)),
               glm::angleAxis(angle[i], axis[i]) * x);
// The outer Vector3f gives the step the type of x, and the inner Quaternionf keeps the route
// through a quaternion.
GEOMETRY_CHAIN(QuatRotate, eigen, auto axis = Make<Eigen::Vector3f>([](int i) {
                                    return ToEigen(Unit3(i, 3));
                                  });
               const std::vector<float>& angle = Angles(), ToEigen(In().V3(0)),
               Eigen::Vector3f(Eigen::Quaternionf(Eigen::AngleAxisf(angle[i],
                                                                    axis[i])) *
                               x));
// q[i] is ready beforehand, so each step waits for the previous vector only. The start reads
// columns 4 to 6, like the vectors of the QuatTurn throughput.
GEOMETRY_CHAIN(QuatTurn, geometry,
               auto q = Make<geometry::Quaternion>([](int i) {
                 return In().Q(i);
               }),
               In().V3(0, 4), q[i].Turn(x));
GEOMETRY_CHAIN(QuatTurn, glm,
               auto q = Make<glm::quat>([](int i) { return ToGlm(In().Q(i)); }),
               ToGlm(In().V3(0, 4)), q[i] * x);
GEOMETRY_CHAIN(QuatTurn, eigen, auto q = Make<Eigen::Quaternionf>([](int i) {
                                  return ToEigen(In().Q(i));
                                }),
               ToEigen(In().V3(0, 4)), Eigen::Vector3f(q[i] * x));
// x is the end that is carried on, and b[i] the one it moves towards. With both ends of unit
// length the result has unit length too, so it can serve as the next input directly.
GEOMETRY_CHAIN(Slerp, geometry, auto b = Make<geometry::Quaternion>([](int i) {
                                  return In().Q(i, 4);
                                });
               const std::vector<float>& t = Parameters(), In().Q(0),
               geometry::Slerp(x, b[i], t[i]));
GEOMETRY_CHAIN(Slerp, glm, auto b = Make<glm::quat>([](int i) {
                             return ToGlm(In().Q(i, 4));
                           });
               const std::vector<float>& t = Parameters(), ToGlm(In().Q(0)),
               glm::slerp(x, b[i], t[i]));
// No conversion is wrapped around this one: slerp returns a quaternion and not an expression.
GEOMETRY_CHAIN(Slerp, eigen, auto b = Make<Eigen::Quaternionf>([](int i) {
                               return ToEigen(In().Q(i, 4));
                             });
               const std::vector<float>& t = Parameters(), ToEigen(In().Q(0)),
               x.slerp(t[i], b[i]));
// The previous x part goes into the angle, which makes the sine and cosine part of the dependent
// path. With angles from -3 to 3 and a part of at most 1 in size, the sum stays within 4 radians.
GEOMETRY_CHAIN(QuatFromAxisAngle, geometry,
               auto axis = Make<geometry::Vector3>([](int i) {
                 return Unit3(i, 3);
               });
               const std::vector<float>& angle = Angles(),
               geometry::Quaternion(),
               geometry::Quaternion::FromAxisAngle(angle[i] + x.x, axis[i]));
// The arguments are w first, so this is the identity. Its x part is 0, and the first step
// therefore uses angle[0] unchanged.
GEOMETRY_CHAIN(QuatFromAxisAngle, glm, auto axis = Make<glm::vec3>([](int i) {
                                         return ToGlm(Unit3(i, 3));
                                       });
               const std::vector<float>& angle = Angles(),
               glm::quat(1, 0, 0, 0), glm::angleAxis(angle[i] + x.x, axis[i]));
GEOMETRY_CHAIN(
    QuatFromAxisAngle, eigen, auto axis = Make<Eigen::Vector3f>([](int i) {
                                return ToEigen(Unit3(i, 3));
                              });
    const std::vector<float>& angle = Angles(), Eigen::Quaternionf::Identity(),
    Eigen::Quaternionf(Eigen::AngleAxisf(angle[i] + x.x(), axis[i])));

// The last result is added to the next angle. Sine times cosine is half the sine of the doubled
// angle and so at most 0.5 in size, which keeps the sum within 3.5 radians.
GEOMETRY_CHAIN(SinCos, geometry, const std::vector<float>& angle = Angles(),
               0.0f, [&] {
                 const auto both =
                     geometry::detail::SingleSineAndCosine(angle[i] + x);
                 return both.sine * both.cosine;
               }());
// The sum is written out twice because GLM has two separate calls; both wait for x, and the
// product waits for both.
GEOMETRY_CHAIN(SinCos, glm, const std::vector<float>& angle = Angles(), 0.0f,
               glm::sin(angle[i] + x) * glm::cos(angle[i] + x));

// Vectors. Normalize3: normalise, then scale by 3, so that the next step has
// work to do; Length3 and Dot3 feed their result back as the x component;
// Cross adds a vector so that the result neither grows nor vanishes.
GEOMETRY_CHAIN(Normalize3, geometry, , In().V3(0),
               (geometry::Vector3(x).Normalize() * 3.0f));
GEOMETRY_CHAIN(Normalize3, glm, , ToGlm(In().V3(0)), glm::normalize(x) * 3.0f);
// normalized() returns a temporary, and the scaled expression refers to it. Constructing the
// Vector3f evaluates everything before that temporary is gone; returning the bare expression would
// leave it referring to a dead object.
GEOMETRY_CHAIN(Normalize3, eigen, , ToEigen(In().V3(0)),
               Eigen::Vector3f(x.normalized() * 3.0f));
// Each step takes the previous length as x and fresh y and z. The square of x grows by y * y + z *
// z, at most 2, so from 0.25 it reaches at most 2048.25 after 1024 steps, and the length stays
// below 46.
GEOMETRY_CHAIN(Length3, geometry, auto v = Make<geometry::Vector3>([](int i) {
                                    return In().V3(i);
                                  }),
               0.5f, geometry::Vector3(x, v[i].y, v[i].z).Length());
GEOMETRY_CHAIN(Length3, glm, auto v = Make<glm::vec3>([](int i) {
                               return ToGlm(In().V3(i));
                             }),
               0.5f, glm::length(glm::vec3(x, v[i].y, v[i].z)));
GEOMETRY_CHAIN(Length3, eigen, auto v = Make<Eigen::Vector3f>([](int i) {
                                 return ToEigen(In().V3(i));
                               }),
               0.5f, Eigen::Vector3f(x, v[i].y(), v[i].z()).norm());
// The previous result is multiplied by b[i].x, which is at most 1 in size, and the other two
// products add at most 2. The value thus cannot run away within 1024 steps.
GEOMETRY_CHAIN(Dot3, geometry, auto v = Make<geometry::Vector3>([](int i) {
                                 return In().V3(i);
                               });
               auto b = Make<geometry::Vector3>([](int i) {
                 return In().V3(i, 3);
               }),
               0.5f, geometry::Vector3(x, v[i].y, v[i].z).Dot(b[i]));
GEOMETRY_CHAIN(Dot3, glm, auto v = Make<glm::vec3>([](int i) {
                            return ToGlm(In().V3(i));
                          });
               auto b = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i, 3));
               }),
               0.5f, glm::dot(glm::vec3(x, v[i].y, v[i].z), b[i]));
GEOMETRY_CHAIN(Dot3, eigen, auto v = Make<Eigen::Vector3f>([](int i) {
                              return ToEigen(In().V3(i));
                            });
               auto b = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i, 3));
               }),
               0.5f, Eigen::Vector3f(x, v[i].y(), v[i].z()).dot(b[i]));
// Without the added a[i] the chain would be a bare repeated cross product, whose size is scaled by
// b[i] at each step. The addition brings in a value of ordinary size each time.
GEOMETRY_CHAIN(Cross, geometry, auto a = Make<geometry::Vector3>([](int i) {
                                  return In().V3(i);
                                });
               auto b = Make<geometry::Vector3>([](int i) {
                 return In().V3(i, 3);
               }),
               In().V3(0), geometry::Cross(x, b[i]) + a[i]);
GEOMETRY_CHAIN(Cross, glm, auto a = Make<glm::vec3>([](int i) {
                             return ToGlm(In().V3(i));
                           });
               auto b = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i, 3));
               }),
               ToGlm(In().V3(0)), glm::cross(x, b[i]) + a[i]);
// The Vector3f evaluates the sum inside the step, because the cross product it refers to does not
// outlive the expression.
GEOMETRY_CHAIN(Cross, eigen, auto a = Make<Eigen::Vector3f>([](int i) {
                               return ToEigen(In().V3(i));
                             });
               auto b = Make<Eigen::Vector3f>([](int i) {
                 return ToEigen(In().V3(i, 3));
               }),
               ToEigen(In().V3(0)), Eigen::Vector3f(x.cross(b[i]) + a[i]));

// Inverses, the determinant (its result replaces element 0 of the next
// matrix), look-at (the translation of one view is the next eye) and points.
GEOMETRY_CHAIN(Inverse4, geometry, , Rigid4(1), x.Inverse());
// The start has determinant 1, and so has its inverse. x switches between the two from step to
// step and stays invertible throughout.
GEOMETRY_CHAIN(Inverse4, glm, , ToGlm(Rigid4(1)), glm::inverse(x));
GEOMETRY_CHAIN(Inverse4, eigen, , ToEigen(Rigid4(1)),
               Eigen::Matrix4f(x.inverse()));
// For a rotation the inverse equals the transpose, but the call is still the general one, as the
// function is not told what kind of matrix it gets.
GEOMETRY_CHAIN(Inverse3, geometry, , Rotation3(1), x.Inverse());
GEOMETRY_CHAIN(Inverse3, glm, , ToGlm(Rotation3(1)), glm::inverse(x));
GEOMETRY_CHAIN(Inverse3, eigen, , ToEigen(Rotation3(1)),
               Eigen::Matrix3f(x.inverse()));
// With r the matrix's own element 0, replacing it by x makes the determinant x * r + 1 - r * r, as
// r is also its own cofactor in a rotation. For x = 0.5 and r = 0.6 that is 0.3 + 0.64 = 0.94.
// Since r is at most 1 in size, values starting at 0.5 never leave the range -2 to 2.
GEOMETRY_CHAIN(Determinant4, geometry,
               auto m = Make<geometry::Matrix4>(Rotation4), 0.5f, [&] {
                 // The element is replaced in a copy. Writing to m[i] would lose the rotation, and
                 // the next iteration would start from altered matrices.
                 geometry::Matrix4 a = m[i];
                 a.m[0] = x;
                 return a.Determinant();
               }());
GEOMETRY_CHAIN(Determinant4, glm, auto m = Make<glm::mat4>([](int i) {
                                    return ToGlm(Rotation4(i));
                                  }),
               0.5f, [&] {
                 glm::mat4 a = m[i];
                 // Column 0, row 0: the same element as a.m[0] above.
                 a[0][0] = x;
                 return glm::determinant(a);
               }());
GEOMETRY_CHAIN(Determinant4, eigen, auto m = Make<Eigen::Matrix4f>([](int i) {
                                      return ToEigen(Rotation4(i));
                                    }),
               0.5f, [&] {
                 Eigen::Matrix4f a = m[i];
                 a(0, 0) = x;
                 return a.determinant();
               }());
// Elements 12 to 14 of the last view are its translation and become the next eye. In a view matrix
// the translation is the negated eye expressed in an orthonormal basis, so its length equals the
// eye's and the chain does not drift away. The start is a translation so that the first step finds
// an eye in the same place.
GEOMETRY_CHAIN(
    LookAt, geometry,
    auto target = Make<geometry::Vector3>([](int i) { return In().V3(i, 3); });
    auto up = Make<geometry::Vector3>([](int i) { return In().V3(i, 6); }),
    geometry::Matrix4::Translation(In().V3(0)),
    geometry::Matrix4::LookAt({x.m[12], x.m[13], x.m[14]}, target[i], up[i]));
// x[3] is the whole fourth column, and glm::vec3 keeps its first three parts, the elements that
// the step above reads as 12 to 14.
GEOMETRY_CHAIN(LookAt, glm, auto target = Make<glm::vec3>([](int i) {
                              return ToGlm(In().V3(i, 3));
                            });
               auto up = Make<glm::vec3>([](int i) {
                 return ToGlm(In().V3(i, 6));
               }),
               glm::translate(glm::mat4(1.0f), ToGlm(In().V3(0))),
               glm::lookAtRH(glm::vec3(x[3]), target[i], up[i]));
// The same rigid matrix is applied over and over. The rotation keeps the point's length and the
// translation adds at most its own, so growth is at most linear in the number of steps.
GEOMETRY_CHAIN(TransformPoints, geometry, const geometry::Matrix4 m = Rigid4(0),
               In().V3(0), m.TransformPoint(x));
// The last row of a rigid matrix is 0, 0, 0, 1, so w stays 1 and dropping it loses nothing, unlike
// with the arbitrary matrix of the throughput benchmark.
GEOMETRY_CHAIN(TransformPoints, glm, const glm::mat4 m = ToGlm(Rigid4(0)),
               ToGlm(In().V3(0)), glm::vec3(m* glm::vec4(x, 1.0f)));
// x is a const auto& parameter, so the product's type depends on a template argument, and the word
// template is needed for head<3> to be read as a member template. The throughput version above has
// concrete types and does without it.
GEOMETRY_CHAIN(TransformPoints, eigen,
               const Eigen::Matrix4f m = ToEigen(Rigid4(0)),
               ToEigen(In().V3(0)),
               Eigen::Vector3f((m * x.homogeneous()).template head<3>()));

}  // namespace

// Supplies main, which reads the command-line flags and runs the benchmarks that were registered
// during static initialisation.
BENCHMARK_MAIN();
