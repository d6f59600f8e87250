// What a program ported from GLM gets: this library's operations against
// GLM's, within a float tolerance (the bits are this library's own). The
// memory is the same: group k of a matrix is GLM's column k. A product acts
// left factor first here, so GLM's a * b is this library's b * a.
#include <gtest/gtest.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"
#include "tools/splitmix64.h"

namespace {

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector3;

// About 168 float steps at 1 (2^-23 each), which leaves room for sums and products rounded in
// another order.
constexpr float kTolerance = 2e-5f;

class Values {
 public:
  // In [-1, 1).
  float Next() {
    // The top 53 bits fit a double exactly. Times 2^-52 they span [0, 2), so 0 gives -1 and 2^52
    // gives 0.
    return static_cast<float>(
        static_cast<double>(generator_.Next() >> 11) * 0x1p-52 - 1.0);
  }
  Vector3 NextVector3() {
    const float x = Next(), y = Next(), z = Next();
    return {x, y, z};
  }
  Quaternion NextUnitQuaternion() {
    // Drawn in a declaration, which runs left to right; as constructor arguments in parentheses,
    // the order of the calls would be up to the compiler.
    const float w = Next(), x = Next(), y = Next(), z = Next();
    Quaternion q(w, x, y, z);
    return q.Normalize();
  }

 private:
  // The seed is fixed and each test makes its own Values, so a test sees the same numbers on every
  // run.
  SplitMix64 generator_{1234};
};

glm::vec3 Glm(const Vector3& v) { return {v.x, v.y, v.z}; }
glm::quat Glm(const Quaternion& q) { return {q.w, q.x, q.y, q.z}; }

// Relative to the size of the values compared.
void ExpectClose(const float* ours, const float* theirs, int n,
                 float scale = 1.0f) {
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(ours[i], theirs[i], kTolerance * scale) << "element " << i;
  }
}

void ExpectClose(const Matrix4& ours, const glm::mat4& theirs,
                 float scale = 1.0f) {
  ExpectClose(ours.m, glm::value_ptr(theirs), 16, scale);
}

void ExpectClose(const Matrix3& ours, const glm::mat3& theirs) {
  ExpectClose(ours.m, glm::value_ptr(theirs), 9);
}

void ExpectClose(const Vector3& ours, const glm::vec3& theirs) {
  const float a[3] = {ours.x, ours.y, ours.z};
  ExpectClose(a, glm::value_ptr(theirs), 3);
}

void ExpectClose(const Quaternion& ours, const glm::quat& theirs) {
  const float a[4] = {ours.w, ours.x, ours.y, ours.z};
  // Copied by name, since glm::quat by default keeps x, y, z, w in memory and a raw pointer would
  // pair our w with its x.
  const float b[4] = {theirs.w, theirs.x, theirs.y, theirs.z};
  ExpectClose(a, b, 4);
}

TEST(AgainstGlm, Builders) {
  Values values;
  for (int i = 0; i < 100; ++i) {
    const Vector3 t = values.NextVector3();
    const Quaternion q = values.NextUnitQuaternion();
    ExpectClose(Matrix4::Translation(t),
                glm::translate(glm::mat4(1.0f), Glm(t)));
    ExpectClose(Matrix4::Scaling(t), glm::scale(glm::mat4(1.0f), Glm(t)));
    ExpectClose(Matrix3::Rotation(q), glm::mat3_cast(Glm(q)));
    ExpectClose(Matrix4::Rotation(q), glm::mat4_cast(Glm(q)));
    // Scale, then rotate, then translate.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), Glm(t)) *
                            glm::mat4_cast(Glm(q)) *
                            glm::scale(glm::mat4(1.0f), Glm(t));
    ExpectClose(
        Matrix4::Scaling(t) * Matrix4::Rotation(q) * Matrix4::Translation(t),
        model);
  }
}

TEST(AgainstGlm, LookAtInverseDeterminant) {
  Values values;
  for (int i = 0; i < 100; ++i) {
    const Vector3 eye = values.NextVector3() * 10.0f;
    const Vector3 target = values.NextVector3();
    const Vector3 up = values.NextVector3();
    // The eye can be about 17 from the origin, and that distance enters the translation, so the
    // tolerance is ten times wider, 2e-4.
    ExpectClose(Matrix4::LookAt(eye, target, up),
                glm::lookAtRH(Glm(eye), Glm(target), Glm(up)), 10.0f);
    Matrix4 m;
    for (float& x : m.m) x = values.Next();
    // Index 5 * k is the diagonal. It ends up between 3 and 5, while the other entries stay within
    // 1 of zero.
    for (int k = 0; k < 4; ++k) m.m[5 * k] += 4.0f;  // well conditioned
    const glm::mat4 g = glm::make_mat4(m.m);
    ExpectClose(m.Inverse(), glm::inverse(g));
    // The tolerance is relative because the determinant is around 4^4 = 256, where neighbouring
    // floats are already 3e-5 apart, more than kTolerance itself.
    EXPECT_NEAR(m.Determinant(), glm::determinant(g),
                kTolerance * std::abs(glm::determinant(g)));
    const Matrix3 n = m.UpperLeft();
    const glm::mat3 h = glm::make_mat3(n.m);
    ExpectClose(n.Inverse(), glm::inverse(h));
    EXPECT_NEAR(n.Determinant(), glm::determinant(h),
                kTolerance * std::abs(glm::determinant(h)));
  }
}

TEST(AgainstGlm, Quaternions) {
  Values values;
  for (int i = 0; i < 100; ++i) {
    const float angle = values.Next() * 3.0f;
    // glm::angleAxis uses the axis as given, so the axis must have length 1 for the result to be a
    // unit quaternion.
    const Vector3 axis = values.NextVector3().ExactUnit();
    const Quaternion q = Quaternion::FromAxisAngle(angle, axis);
    ExpectClose(q, glm::angleAxis(angle, Glm(axis)));
    const Vector3 v = values.NextVector3();
    ExpectClose(q.Turn(v), Glm(q) * Glm(v));
    const Quaternion r = values.NextUnitQuaternion();
    EXPECT_NEAR(q.Dot(r), glm::dot(Glm(q), Glm(r)), kTolerance);
    ExpectClose(r.Inverse(), glm::inverse(Glm(r)));
    // GLM's slerp takes the shorter arc.
    const float t = (values.Next() + 1.0f) * 0.5f;
    // A quaternion and its negative are the same rotation but differ in this comparison, so when
    // the dot product is negative both sides must negate the same end; GLM negates the second.
    ExpectClose(ShortestSlerp(q, r, t), glm::slerp(Glm(q), Glm(r), t));
    // The angle goes in as degrees here and as radians in GLM. RH_NO is right-handed with depth
    // from -1 to 1, and the scale of 100 allows 2e-3.
    ExpectClose(Matrix4::PerspectiveProjection(60.0f, 1.5f, 0.1f, 100.0f),
                glm::perspectiveRH_NO(glm::radians(60.0f), 1.5f, 0.1f, 100.0f),
                100.0f);
  }
}

}  // namespace
