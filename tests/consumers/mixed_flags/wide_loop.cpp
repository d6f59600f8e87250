// A file of a user's program built for a wider instruction set (-mavx2
// -mfma) than the rest, for a hot loop the program calls only where the CPU
// runs it. It uses every inline operation, so that any out-of-line copy of
// one made here, with AVX instructions in it, would be in the program.
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

float WideLoop(const geometry::Matrix4& m, const geometry::Matrix3& r,
               geometry::Quaternion q, geometry::Vector4 v) {
  float sum = 0;
  for (int i = 0; i < 8; ++i) {
    v = m * v;
    geometry::Vector3 w = r * geometry::Vector3(v.x, v.y, v.z);
    q *= q * w;
    q = q * q;
    w.Normalize();
    v.Normalize();
    sum += w.Dot(geometry::Cross(w, w)) + w.Length() + v.Length() +
           geometry::FastInvSqrt(sum);
  }
  return sum + q.w;
}
