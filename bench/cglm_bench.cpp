// The operations that cglm has, on the same inputs as the other libraries'
// (in a file of their own: cglm's C names and GLM's would meet in one), in
// cglm's aligned types. Names: <Op>/cglm and <Op>Chain/cglm.
#include <cglm/cglm.h>

#include <vector>

#include "bench_inputs.h"

namespace {

using namespace bench;

// cglm's types are arrays; these hold one each, with its alignment, so that
// std::vector can store them. The matrices' memory is this library's: group
// k (cglm's column k) is the image of the k-th unit vector. cglm's
// quaternion is (x, y, z, w).
struct M4 {
  // One matrix in cglm's own layout, m[column][row]. The struct around the array gives it value
  // semantics: the Times overloads below can take and return it, and a chain can assign one step's
  // result to the next, neither of which a bare C array allows.
  mat4 m;
};
struct M3 {
  mat3 m;
};
struct V4 {
  vec4 v;
};
struct V3 {
  vec3 v;
};
struct Q {
  versor q;
};

// k walks the source in memory order, with k / 4 choosing the column and k % 4 the row inside it.
// Element 13, the y part of a translation, lands in r.m[3][1]. Swapping the two indices would hand
// cglm the transposed matrix, and its results would no longer correspond to the other libraries'.
M4 ToCglm(const geometry::Matrix4& a) {
  M4 r;
  for (int k = 0; k < 16; ++k) r.m[k / 4][k % 4] = a.m[k];
  return r;
}
// The same mapping in groups of three: a.m[5] goes to r.m[1][2], since 5 / 3 is 1 and 5 % 3 is 2.
M3 ToCglm(const geometry::Matrix3& a) {
  M3 r;
  for (int k = 0; k < 9; ++k) r.m[k / 3][k % 3] = a.m[k];
  return r;
}
// The outer braces open the struct and the inner ones its array.
V4 ToCglm(const geometry::Vector4& a) { return {{a.x, a.y, a.z, a.w}}; }
V3 ToCglm(const geometry::Vector3& a) { return {{a.x, a.y, a.z}}; }
// The parts keep their order with w last, because this fills an array; the GLM and Eigen
// conversions in geometry_bench.cpp call constructors that take w first.
Q ToCglm(const geometry::Quaternion& a) { return {{a.x, a.y, a.z, a.w}}; }

// Value forms of cglm's functions, for the chains (cglm takes non-const
// arrays, so each operand is a copy).
M4 Times(M4 a, M4 b) {
  // The product goes into a matrix of its own, never into an operand. The wrapper types of the
  // parameters pick the overload, so one name serves the matrix, vector and quaternion chains.
  M4 r;
  glm_mat4_mul(a.m, b.m, r.m);
  return r;
}
V4 Times(M4 a, V4 v) {
  V4 r;
  glm_mat4_mulv(a.m, v.v, r.v);
  return r;
}
M3 Times(M3 a, M3 b) {
  M3 r;
  glm_mat3_mul(a.m, b.m, r.m);
  return r;
}
V3 Times(M3 a, V3 v) {
  V3 r;
  glm_mat3_mulv(a.m, v.v, r.v);
  return r;
}
Q Times(Q a, Q b) {
  // As rotations, b acts first and then a. The QxQ chain calls this with the running value on the
  // left, which matches x * r[i] in the other libraries' chains.
  Q r;
  glm_quat_mul(a.q, b.q, r.q);
  return r;
}

// Matrix products.
GEOMETRY_BENCH(M4xM4, cglm,
               auto a = Make<M4>([](int i) { return ToCglm(In().M4(i)); });
               auto b = Make<M4>([](int i) { return ToCglm(In().M4(i, 5)); });
               std::vector<M4> out(kItems);
               Escape(a, b, out), glm_mat4_mul(a[i].m, b[i].m, out[i].m));
// Matrix i is read from input columns 0 to 15 and vector i from columns 0 to 3. The other
// libraries convert from the same two calls, so item i is the same problem in each of them.
GEOMETRY_BENCH(M4xV4, cglm,
               auto a = Make<M4>([](int i) { return ToCglm(In().M4(i)); });
               auto v = Make<V4>([](int i) { return ToCglm(In().V4(i)); });
               std::vector<V4> out(kItems);
               Escape(a, v, out), glm_mat4_mulv(a[i].m, v[i].v, out[i].v));
// b starts at column 5, so its nine elements come from columns 5 to 13 where a's come from 0 to 8.
// Neither operand is a rotation or has any other special structure.
GEOMETRY_BENCH(M3xM3, cglm,
               auto a = Make<M3>([](int i) { return ToCglm(In().M3(i)); });
               auto b = Make<M3>([](int i) { return ToCglm(In().M3(i, 5)); });
               std::vector<M3> out(kItems);
               Escape(a, b, out), glm_mat3_mul(a[i].m, b[i].m, out[i].m));
GEOMETRY_BENCH(M3xV3, cglm,
               auto a = Make<M3>([](int i) { return ToCglm(In().M3(i)); });
               auto v = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               std::vector<V3> out(kItems);
               Escape(a, v, out), glm_mat3_mulv(a[i].m, v[i].v, out[i].v));

// Quaternions.
GEOMETRY_BENCH(QxQ, cglm,
               auto a = Make<Q>([](int i) { return ToCglm(In().Q(i)); });
               auto b = Make<Q>([](int i) { return ToCglm(In().Q(i, 4)); });
               std::vector<Q> out(kItems);
               Escape(a, b, out), glm_quat_mul(a[i].q, b[i].q, out[i].q));
// Fills a 3x3 matrix only. Rotation4 further down measures the 4x4 form, whose last row and column
// have to be written as well.
GEOMETRY_BENCH(QuatToMatrix, cglm,
               auto a = Make<Q>([](int i) { return ToCglm(In().Q(i)); });
               std::vector<M3> out(kItems);
               Escape(a, out), glm_quat_mat3(a[i].q, out[i].m));
// The last macro argument holds three statements here: a local quaternion, its construction from
// angle and axis, and the turn. Building the quaternion is therefore timed for each item, which
// sets this benchmark apart from QuatTurn, where it is ready beforehand. The angles run from -3 to
// 3 radians.
GEOMETRY_BENCH(QuatRotate, cglm, auto axis = Make<V3>([](int i) {
                                   return ToCglm(In().V3(i, 3).Normalize());
                                 });
               auto v = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               std::vector<V3> out(kItems); Escape(axis, v, out), Q q;
               glm_quatv(q.q, Angles()[i], axis[i].v);
               glm_quat_rotatev(q.q, v[i].v, out[i].v));
// The two quaternions come from columns 0 to 3 and 4 to 7 and the parameter from column 8, so the
// three share no values. Parameters() maps the range -1 to 1 onto 0 to 1: an input of -0.5 becomes
// 0.25.
GEOMETRY_BENCH(Slerp, cglm,
               auto a = Make<Q>([](int i) { return ToCglm(In().Q(i)); });
               auto b = Make<Q>([](int i) { return ToCglm(In().Q(i, 4)); });
               std::vector<Q> out(kItems);
               Escape(a, b, out),
               glm_quat_slerp(a[i].q, b[i].q, Parameters()[i], out[i].q));
GEOMETRY_BENCH(QuatFromAxisAngle, cglm,
               auto axis = Make<V3>([](int i) {
                 return ToCglm(In().V3(i, 3).ExactUnit());
               });
               const std::vector<float>& angle = Angles();
               std::vector<Q> out(kItems);
               Escape(angle, axis, out),
               glm_quatv(out[i].q, angle[i], axis[i].v));

// Vectors.
GEOMETRY_BENCH(Normalize3, cglm,
               auto v = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               std::vector<V3> out(kItems);
               Escape(v, out), glm_vec3_normalize_to(v[i].v, out[i].v));
// The result is a plain float, so out holds floats; the macro asks nothing of out but data().
GEOMETRY_BENCH(Length3, cglm,
               auto v = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               std::vector<float> out(kItems);
               Escape(v, out), out[i] = glm_vec3_norm(v[i].v));
GEOMETRY_BENCH(Cross, cglm,
               auto a = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               auto b = Make<V3>([](int i) { return ToCglm(In().V3(i, 3)); });
               std::vector<V3> out(kItems);
               Escape(a, b, out), glm_vec3_cross(a[i].v, b[i].v, out[i].v));
GEOMETRY_BENCH(Dot3, cglm,
               auto a = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               auto b = Make<V3>([](int i) { return ToCglm(In().V3(i, 3)); });
               std::vector<float> out(kItems);
               Escape(a, b, out), out[i] = glm_vec3_dot(a[i].v, b[i].v));

// Projections and the remaining matrix operations.
GEOMETRY_BENCH(Perspective, cglm, std::vector<M4> out(kItems);
               Escape(out),
               glm_perspective(glm_rad(In().F(9, i) * 40 + 60),
                               In().F(10, i) + 2, In().F(11, i) + 1.5f,
                               In().F(12, i) * 50 + 100, out[i].m));
// The _to form writes to a second matrix and leaves a[i] alone, so each iteration transposes the
// same input.
GEOMETRY_BENCH(Transpose4, cglm,
               auto a = Make<M4>([](int i) { return ToCglm(In().M4(i)); });
               std::vector<M4> out(kItems);
               Escape(a, out), glm_mat4_transpose_to(a[i].m, out[i].m));
GEOMETRY_BENCH(Rotation4, cglm,
               auto a = Make<Q>([](int i) { return ToCglm(In().Q(i)); });
               std::vector<M4> out(kItems);
               Escape(a, out), glm_quat_mat4(a[i].q, out[i].m));
GEOMETRY_BENCH(QuatTurn, cglm,
               auto q = Make<Q>([](int i) { return ToCglm(In().Q(i)); });
               auto v = Make<V3>([](int i) { return ToCglm(In().V3(i, 4)); });
               std::vector<V3> out(kItems);
               Escape(q, v, out), glm_quat_rotatev(q[i].q, v[i].v, out[i].v));
// These matrices are arbitrary, with a last row other than 0, 0, 0, 1, so a general inversion is
// needed. The chain further down starts from a rigid matrix instead, because it feeds each inverse
// back in.
GEOMETRY_BENCH(Inverse4, cglm,
               auto a = Make<M4>([](int i) { return ToCglm(In().M4(i)); });
               std::vector<M4> out(kItems);
               Escape(a, out), glm_mat4_inv(a[i].m, out[i].m));
GEOMETRY_BENCH(Inverse3, cglm,
               auto a = Make<M3>([](int i) { return ToCglm(In().M3(i)); });
               std::vector<M3> out(kItems);
               Escape(a, out), glm_mat3_inv(a[i].m, out[i].m));
GEOMETRY_BENCH(Determinant4, cglm,
               auto a = Make<M4>([](int i) { return ToCglm(In().M4(i)); });
               std::vector<float> out(kItems);
               Escape(a, out), out[i] = glm_mat4_det(a[i].m));
// eye, target and up come from columns 0 to 2, 3 to 5 and 6 to 8. up is neither of unit length nor
// perpendicular to the view direction, so deriving an orthonormal basis is part of the timed work.
GEOMETRY_BENCH(LookAt, cglm,
               auto eye = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               auto target = Make<V3>([](int i) {
                 return ToCglm(In().V3(i, 3));
               });
               auto up = Make<V3>([](int i) { return ToCglm(In().V3(i, 6)); });
               std::vector<M4> out(kItems);
               Escape(eye, target, up, out),
               glm_lookat(eye[i].v, target[i].v, up[i].v, out[i].m));
// One matrix serves all the points. The 1.0f is the fourth coordinate given to each point, which
// lets the translation column take part; with 0 it would drop out. Only x, y and z are stored,
// with no division by w.
GEOMETRY_BENCH(TransformPoints, cglm, M4 m = ToCglm(In().M4(0));
               auto p = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               std::vector<V3> out(kItems);
               Escape(p, out), glm_mat4_mulv3(m.m, p[i].v, 1.0f, out[i].v));

// Dependent chains, with the inputs of the other libraries' chains.
GEOMETRY_CHAIN(M4xM4, cglm,
               auto m = Make<M4>([](int i) { return ToCglm(Rotation4(i)); }),
               m[1], Times(x, m[i]));
GEOMETRY_CHAIN(M4xV4, cglm,
               auto m = Make<M4>([](int i) { return ToCglm(Rotation4(i)); }),
               ToCglm(In().V4(0)), Times(m[i], x));
GEOMETRY_CHAIN(M3xM3, cglm,
               auto m = Make<M3>([](int i) { return ToCglm(Rotation3(i)); }),
               m[1], Times(x, m[i]));
GEOMETRY_CHAIN(M3xV3, cglm,
               auto m = Make<M3>([](int i) { return ToCglm(Rotation3(i)); }),
               ToCglm(In().V3(0)), Times(m[i], x));
GEOMETRY_CHAIN(QxQ, cglm,
               auto r = Make<Q>([](int i) { return ToCglm(In().Q(i, 4)); }),
               ToCglm(In().Q(0)), Times(x, r[i]));
GEOMETRY_CHAIN(QuatTurn, cglm,
               auto q = Make<Q>([](int i) { return ToCglm(In().Q(i)); }),
               ToCglm(In().V3(0, 4)), [&] {
                 // The statements sit in a lambda that is called at once, because the macro needs
                 // one expression to return. A comma in a declaration such as V3 v = x, r splits
                 // the macro's arguments, and __VA_ARGS__ joins them again. x is const here, so it
                 // is copied before cglm gets it.
                 Q turn = q[i];
                 V3 v = x, r;
                 glm_quat_rotatev(turn.q, v.v, r.v);
                 return r;
               }());
GEOMETRY_CHAIN(QuatRotate, cglm,
               auto axis = Make<V3>([](int i) { return ToCglm(Unit3(i, 3)); });
               const std::vector<float>& angle = Angles(), ToCglm(In().V3(0)),
               [&] {
                 Q q;
                 V3 v = x, r;
                 glm_quatv(q.q, angle[i], axis[i].v);
                 glm_quat_rotatev(q.q, v.v, r.v);
                 return r;
               }());
GEOMETRY_CHAIN(Slerp, cglm,
               auto b = Make<Q>([](int i) { return ToCglm(In().Q(i, 4)); });
               const std::vector<float>& t = Parameters(), ToCglm(In().Q(0)),
               [&] {
                 Q from = x, r;
                 glm_quat_slerp(from.q, b[i].q, t[i], r.q);
                 return r;
               }());
GEOMETRY_CHAIN(QuatFromAxisAngle, cglm,
               auto axis = Make<V3>([](int i) { return ToCglm(Unit3(i, 3)); });
               const std::vector<float>& angle = Angles(),
               ToCglm(geometry::Quaternion()), [&] {
                 Q r;
                 // Adding the previous x part to the angle is what links the steps. A unit
                 // quaternion's part is at most 1 in size, so the angle stays within about 4
                 // radians.
                 glm_quatv(r.q, angle[i] + x.q[0], axis[i].v);
                 return r;
               }());
// The third argument is empty because the chain needs no arrays; it leaves an empty statement in
// the function.
GEOMETRY_CHAIN(Normalize3, cglm, , ToCglm(In().V3(0)), [&] {
  V3 r;
  V3 v = x;
  glm_vec3_normalize_to(v.v, r.v);
  glm_vec3_scale(r.v, 3.0f, r.v);
  return r;
}());
GEOMETRY_CHAIN(Length3, cglm,
               auto v = Make<V3>([](int i) { return ToCglm(In().V3(i)); }),
               0.5f, [&] {
                 vec3 a = {x, v[i].v[1], v[i].v[2]};
                 return glm_vec3_norm(a);
               }());
GEOMETRY_CHAIN(Dot3, cglm,
               auto v = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               auto b = Make<V3>([](int i) { return ToCglm(In().V3(i, 3)); }),
               0.5f, [&] {
                 vec3 a = {x, v[i].v[1], v[i].v[2]};
                 return glm_vec3_dot(a, b[i].v);
               }());
GEOMETRY_CHAIN(Cross, cglm,
               auto a = Make<V3>([](int i) { return ToCglm(In().V3(i)); });
               auto b = Make<V3>([](int i) { return ToCglm(In().V3(i, 3)); }),
               ToCglm(In().V3(0)), [&] {
                 V3 c = x, r;
                 glm_vec3_cross(c.v, b[i].v, r.v);
                 glm_vec3_add(r.v, a[i].v, r.v);
                 return r;
               }());
// Each step undoes the one before, so x alternates between the start and its inverse. After 1024
// steps, an even number, it is back at the start but for rounding.
GEOMETRY_CHAIN(Inverse4, cglm, , ToCglm(Rigid4(1)), [&] {
  M4 a = x, r;
  glm_mat4_inv(a.m, r.m);
  return r;
}());
GEOMETRY_CHAIN(Inverse3, cglm, , ToCglm(Rotation3(1)), [&] {
  M3 a = x, r;
  glm_mat3_inv(a.m, r.m);
  return r;
}());
GEOMETRY_CHAIN(Determinant4, cglm,
               auto m = Make<M4>([](int i) { return ToCglm(Rotation4(i)); }),
               0.5f, [&] {
                 // A copy, since the next line overwrites an element; writing into m would change
                 // the input of later iterations.
                 M4 a = m[i];
                 a.m[0][0] = x;
                 return glm_mat4_det(a.m);
               }());
GEOMETRY_CHAIN(LookAt, cglm, auto target = Make<V3>([](int i) {
                               return ToCglm(In().V3(i, 3));
                             });
               auto up = Make<V3>([](int i) { return ToCglm(In().V3(i, 6)); }),
               ToCglm(geometry::Matrix4::Translation(In().V3(0))), [&] {
                 M4 r;
                 // Column 3 of the previous view holds its translation, which becomes the next
                 // eye.
                 vec3 eye = {x.m[3][0], x.m[3][1], x.m[3][2]};
                 glm_lookat(eye, target[i].v, up[i].v, r.m);
                 return r;
               }());
GEOMETRY_CHAIN(TransformPoints, cglm, M4 m = ToCglm(Rigid4(0)),
               ToCglm(In().V3(0)), [&] {
                 V3 p = x, r;
                 glm_mat4_mulv3(m.m, p.v, 1.0f, r.v);
                 return r;
               }());

}  // namespace
