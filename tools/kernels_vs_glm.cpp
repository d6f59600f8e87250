// One operation per function, in this library and in GLM, each writing its
// result through a pointer, for tools/kernel-instructions.sh to disassemble
// and count: what each library's one-at-a-time operation costs in
// instructions at the flags it is compiled with.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector3;
using geometry::Vector4;

// The macro ends at the function's name, so the parameter list and body follow each use. C linkage
// keeps that name unmangled in the symbol table, where a script can find it, but it also rules out
// overloads, so each name has to be unique. With noinline, a call from this file could not fold
// the body into its caller.
#define KERNEL(name) extern "C" [[gnu::noinline]] void name

// The definitions below keep their own layout, which clang-format does not
// settle on with the macro.
// clang-format off

KERNEL(geometry_M4xM4)(const Matrix4& a, const Matrix4& b, Matrix4* r) {
  *r = a * b;
}
KERNEL(glm_M4xM4)(const glm::mat4& a, const glm::mat4& b, glm::mat4* r) {
  *r = a * b;
}
KERNEL(geometry_M4xV4)(const Matrix4& a, const Vector4& v, Vector4* r) {
  *r = a * v;
}
KERNEL(glm_M4xV4)(const glm::mat4& a, const glm::vec4& v, glm::vec4* r) {
  *r = a * v;
}
KERNEL(geometry_M3xM3)(const Matrix3& a, const Matrix3& b, Matrix3* r) {
  *r = a * b;
}
KERNEL(glm_M3xM3)(const glm::mat3& a, const glm::mat3& b, glm::mat3* r) {
  *r = a * b;
}
KERNEL(geometry_M3xV3)(const Matrix3& a, const Vector3& v, Vector3* r) {
  *r = a * v;
}
KERNEL(glm_M3xV3)(const glm::mat3& a, const glm::vec3& v, glm::vec3* r) {
  *r = a * v;
}
KERNEL(geometry_QxQ)(const Quaternion& a, const Quaternion& b, Quaternion* r) {
  *r = a * b;
}
KERNEL(glm_QxQ)(const glm::quat& a, const glm::quat& b, glm::quat* r) {
  *r = a * b;
}
KERNEL(geometry_Length3)(const Vector3& v, float* r) { *r = v.Length(); }
KERNEL(glm_Length3)(const glm::vec3& v, float* r) { *r = glm::length(v); }
KERNEL(geometry_Normalize3)(const Vector3& v, Vector3* r) {
  *r = v;
  // Normalize works in place and the input is const, so v is copied into r first and the copy is
  // part of what gets counted.
  r->Normalize();
}
// There is no zero check here: glm multiplies v by 1/sqrt(dot(v, v)), so a zero vector gives 0
// times infinity, which is NaN in each component.
KERNEL(glm_Normalize3)(const glm::vec3& v, glm::vec3* r) {
  *r = glm::normalize(v);
}
KERNEL(geometry_Cross)(const Vector3& a, const Vector3& b, Vector3* r) {
  *r = geometry::Cross(a, b);
}
KERNEL(glm_Cross)(const glm::vec3& a, const glm::vec3& b, glm::vec3* r) {
  *r = glm::cross(a, b);
}
KERNEL(geometry_Dot3)(const Vector3& a, const Vector3& b, float* r) {
  *r = a.Dot(b);
}
KERNEL(glm_Dot3)(const glm::vec3& a, const glm::vec3& b, float* r) {
  *r = glm::dot(a, b);
}
KERNEL(geometry_Determinant4)(const Matrix4& a, float* r) {
  *r = a.Determinant();
}
KERNEL(glm_Determinant4)(const glm::mat4& a, float* r) {
  *r = glm::determinant(a);
}
KERNEL(geometry_TransformPoint)
(const Matrix4& a, const Vector3& p, Vector3* r) {
  *r = a.TransformPoint(p);
}
// The point is widened with w = 1 so that the matrix's translation column is added; with w = 0 it
// would drop out. Under a translation by (5, 0, 0), (1, 2, 3) becomes (6, 2, 3). The outer vec3
// discards the resulting w without dividing by it, so a projective matrix would not give a
// projected point.
KERNEL(glm_TransformPoint)
(const glm::mat4& a, const glm::vec3& p, glm::vec3* r) {
  *r = glm::vec3(a * glm::vec4(p, 1.0f));
}
KERNEL(geometry_Rotation4)(const Quaternion& q, Matrix4* r) {
  *r = Matrix4::Rotation(q);
}
// mat4_cast does not normalize q, so the result is a pure rotation only for a unit quaternion.
KERNEL(glm_Rotation4)(const glm::quat& q, glm::mat4* r) {
  *r = glm::mat4_cast(q);
}
KERNEL(geometry_QuatNormalize)(const Quaternion& q, Quaternion* r) {
  *r = q;
  r->Normalize();
}
// Unlike the vec3 version, glm's quaternion normalize tests the length and returns the identity
// when it is zero, so its count includes that branch.
KERNEL(glm_QuatNormalize)(const glm::quat& q, glm::quat* r) {
  *r = glm::normalize(q);
}
KERNEL(geometry_QuatInverse)(const Quaternion& q, Quaternion* r) {
  *r = q.Inverse();
}
// glm divides the conjugate by dot(q, q), so non-unit input is handled too: a quaternion with w =
// 2 and no vector part gives w = 2/4 = 0.5.
KERNEL(glm_QuatInverse)(const glm::quat& q, glm::quat* r) {
  *r = glm::inverse(q);
}
KERNEL(geometry_QuatTurn)(const Quaternion& q, const Vector3& v, Vector3* r) {
  *r = q.Turn(v);
}
KERNEL(glm_QuatTurn)(const glm::quat& q, const glm::vec3& v, glm::vec3* r) {
  *r = q * v;
}
KERNEL(geometry_Determinant3)(const Matrix3& a, float* r) {
  *r = a.Determinant();
}
KERNEL(glm_Determinant3)(const glm::mat3& a, float* r) {
  *r = glm::determinant(a);
}
// clang-format on
