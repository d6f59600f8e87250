#include "geometry/print.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <system_error>

namespace geometry {

namespace {

// "(a, b, ...)" of the n floats at f, each in its shortest round-trip form.
std::ostream& Components(std::ostream& out, const float* f, std::size_t n) {
  out << '(';
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0) out << ", ";
    char text[32];
    if (std::isnan(f[i])) {
      // The sign and payload of a NaN are not part of any result.
      out << "nan";
      continue;
    }
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, f[i]);
    out.write(text, r.ptr - text);
  }
  return out << ')';
}

// "(group 0, group 1, ...)" of a matrix of n groups of n.
std::ostream& Groups(std::ostream& out, const float* m, std::size_t n) {
  out << '(';
  for (std::size_t k = 0; k < n; ++k) {
    if (k != 0) out << ", ";
    Components(out, m + n * k, n);
  }
  return out << ')';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Vector2& v) {
  const float f[2] = {v.x, v.y};
  return Components(out, f, 2);
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
  const float f[3] = {v.x, v.y, v.z};
  return Components(out, f, 3);
}

std::ostream& operator<<(std::ostream& out, const Vector4& v) {
  const float f[4] = {v.x, v.y, v.z, v.w};
  return Components(out, f, 4);
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
  const float f[4] = {q.w, q.x, q.y, q.z};
  return Components(out, f, 4);
}

std::ostream& operator<<(std::ostream& out, const Matrix3& m) {
  return Groups(out, m.m, 3);
}

std::ostream& operator<<(std::ostream& out, const Matrix4& m) {
  return Groups(out, m.m, 4);
}

}  // namespace geometry
