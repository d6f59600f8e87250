// The matrices' operations that are out of line: the orthonormalisations,
// the cross-product matrix and the projections.
#include "geometry/matrix.h"

#include "geometry/numeric.h"
#include "geometry/trigonometry.h"

namespace geometry {

using detail::Kept;

void Matrix3::Orthonormalize() { detail::Orthonormalized<Kept>(m); }

void Matrix3::SkewSymmetric(const Vector3& v) {
  m[0] = 0.0f, m[1] = -v.z, m[2] = v.y;
  m[3] = v.z, m[4] = 0.0f, m[5] = -v.x;
  m[6] = -v.y, m[7] = v.x, m[8] = 0.0f;
}

void Matrix4::Orthonormalize() {
  Vector3 a(m[0], m[1], m[2]);
  Vector3 b(m[4], m[5], m[6]);
  Vector3 c;
  detail::OrthonormalizeGroups<Kept>(a, b, c);
  m[0] = a.x, m[1] = a.y, m[2] = a.z;
  m[4] = b.x, m[5] = b.y, m[6] = b.z;
  m[8] = c.x, m[9] = c.y, m[10] = c.z;
}

namespace {

// cot / aspect and cot from the half angle in double, its correctly rounded
// sine and cosine, and cot = cosine / sine.
[[gnu::noinline]] void CotangentScales(float fovy, float aspect, float& scale_x,
                                       float& scale_y) {
  const double half = ((Wide(fovy) / 2.0) * 3.141592653589793) / 180.0;
  double sine, cosine;
  detail::SineAndCosine(half, sine, cosine);
  const double cot = cosine / sine;
  scale_x = Rounded(cot / Wide(aspect));
  scale_y = Rounded(cot);
}

}  // namespace

void Matrix4::Perspective(float fovy, float aspect, float near_plane,
                          float far_plane, bool fixedDepthTerms) {
  // The half angle, its sine and cosine (each correctly rounded) and its
  // cotangent stay in double; only the depth range is rounded to float before
  // it divides. An estimate of the cotangent settles both scales for all but
  // about one field of view in 10^4 (geometry/trigonometry.h).
  float scale_x, scale_y;
  double estimate, x_estimate;
  const bool estimated =
      detail::EstimatedCotangents(fovy, aspect, estimate, x_estimate);
  const detail::Rounding x_rounding = detail::CertainRounding<Kept>(x_estimate);
  const detail::Rounding y_rounding = detail::CertainRounding<Kept>(estimate);
  if (estimated & x_rounding.certain & y_rounding.certain) {
    scale_x = x_rounding.value;
    scale_y = y_rounding.value;
  } else {
    CotangentScales(fovy, aspect, scale_x, scale_y);
  }
  const float d = Rounded(Wide(far_plane) - Wide(near_plane));
  const double n = Wide(near_plane), f = Wide(far_plane);
  // clang-format off
  *this = Matrix4{{
      scale_x, 0, 0, 0,
      0, scale_y, 0, 0,
      0, 0, Rounded(-(f + n) / Wide(d)), -1,
      0, 0, Rounded(((n * -2.0) * f) / Wide(d)), 0}};
  // clang-format on
  if (fixedDepthTerms) {
    m[10] = -1.0f;
    m[14] = -2.0f;
  }
}

void Matrix4::Orthographic(float left, float right, float bottom, float top,
                           float near_plane, float far_plane) {
  const double l = Wide(left), r = Wide(right);
  const double b = Wide(bottom), t = Wide(top);
  const double n = Wide(near_plane), f = Wide(far_plane);
  // clang-format off
  *this = Matrix4{{
      Rounded(2.0 / (r - l)), 0, 0, 0,
      0, Rounded(2.0 / (t - b)), 0, 0,
      0, 0, Rounded(-2.0 / (f - n)), 0,
      Rounded(-(r + l) / (r - l)), Rounded(-(t + b) / (t - b)),
          Rounded(-(f + n) / (f - n)), 1}};
  // clang-format on
}

Matrix4 Matrix4::PerspectiveProjection(float fovy, float aspect,
                                       float near_plane, float far_plane,
                                       bool fixedDepthTerms) {
  Matrix4 r;
  r.Perspective(fovy, aspect, near_plane, far_plane, fixedDepthTerms);
  return r;
}

Matrix4 Matrix4::OrthographicProjection(float left, float right, float bottom,
                                        float top, float near_plane,
                                        float far_plane) {
  Matrix4 r;
  r.Orthographic(left, right, bottom, top, near_plane, far_plane);
  return r;
}

}  // namespace geometry
