// The rest of the program, built for the baseline: its own inline operations
// must run on a CPU without AVX, whatever flags wide_loop.cpp was built with,
// and give the same bits. Prints the digest of its results.
#include <cstdio>

#include "geometry/determinism.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

float WideLoop(const geometry::Matrix4& m, const geometry::Matrix3& r,
               geometry::Quaternion q, geometry::Vector4 v);

int main(int argc, char**) {
  geometry::Matrix4 m{};
  geometry::Matrix3 r{};
  for (int i = 0; i < 16; ++i) m.m[i] = 0.25f * static_cast<float>(i % 7 - 3);
  for (int i = 0; i < 9; ++i) r.m[i] = 0.5f * static_cast<float>(i % 5 - 2);
  geometry::Quaternion q(0.5f, -0.25f, 0.75f, 0.125f);
  geometry::Vector4 v(1, -2, 3, 1);
  float values[8 * 12];
  for (int i = 0; i < 8; ++i) {
    v = m * v;
    geometry::Vector3 w = r * geometry::Vector3(v.x, v.y, v.z);
    q *= q * w;
    w.Normalize();
    v.Normalize();
    const float more[12] = {
        v.x, v.y, v.z, v.w,        w.x,        w.y,
        w.z, q.w, q.x, w.Length(), v.Length(), geometry::FastInvSqrt(w.Dot(w))};
    for (int k = 0; k < 12; ++k) values[12 * i + k] = more[k];
  }
  // The wide loop only where asked to (never on the CPU without AVX).
  if (argc > 1) values[0] = WideLoop(m, r, q, v);
  std::printf("%016llx\n", static_cast<unsigned long long>(geometry::Digest(
                               std::span<const float>(values))));
  return 0;
}
