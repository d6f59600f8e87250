#!/usr/bin/env bash
# Installs the library (static, then shared) into temporary prefixes chosen at
# install time and builds and runs a small consumer each way a user would take
# it: find_package, pkg-config (also with a newer -std), add_subdirectory and
# FetchContent inside a parent with targets of the common names. Checks the
# shared library's SONAME and exported symbols, the TGZ and DEB packages (their
# files, and the .pc file inside the .deb), the README's demo command on a
# machine without GoogleTest, that an ignored count of an array operation is
# warned about, and the API documentation (warnings are errors).
#
# Usage: tools/check-package.sh [work-directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build-package}
consumers=$root/tests/consumers
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)  # install prefixes and package paths must be absolute

need=()
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v doxygen >/dev/null || need+=(doxygen)
command -v dpkg-deb >/dev/null || need+=(dpkg)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q "${need[@]}"
fi

step() { printf '\n== %s\n' "$*"; }

for kind in static shared; do
  shared=$([ $kind = shared ] && echo ON || echo OFF)
  build=$work/$kind-build
  prefix=$work/$kind-prefix
  step "install ($kind)"
  # The prefix is chosen at install time, as users and packagers do.
  cmake -S "$root" -B "$build" -DBUILD_SHARED_LIBS=$shared \
    -DGEOMETRY_BUILD_TESTS=OFF -DGEOMETRY_BUILD_TOOLS=OFF -DGEOMETRY_BUILD_BENCH=OFF \
    >/dev/null
  cmake --build "$build" -j "$(nproc)" >/dev/null
  cmake --install "$build" --prefix "$prefix" >/dev/null
  test -f "$prefix/include/geometry/vector.h"
  test -f "$prefix/include/geometry/determinism.h"
  # The -dev install holds the library, headers and package files only.
  test ! -e "$prefix/bin/geometry-demo"

  step "find_package ($kind)"
  cmake -S "$consumers/find_package" -B "$work/$kind-find_package" \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/$kind-find_package" >/dev/null
  LD_LIBRARY_PATH="$prefix/lib" "$work/$kind-find_package/consumer"

  step "pkg-config ($kind)"
  pc_dir=$prefix/lib/pkgconfig
  [ -d "$pc_dir" ] || pc_dir=$(dirname "$(find "$prefix" -name geometry.pc)")
  # shellcheck disable=SC2046
  c++ -std=c++20 -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror \
    "$consumers/main.cpp" -o "$work/$kind-pkg-config" \
    $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs geometry)
  LD_LIBRARY_PATH="$prefix/lib" "$work/$kind-pkg-config"
  # The .pc file leaves the language level to the consumer.
  echo 'int main() { return __cplusplus > 202002L ? 0 : 1; }' >"$work/std.cpp"
  # shellcheck disable=SC2046
  c++ -std=c++2b "$work/std.cpp" -o "$work/$kind-std" \
    $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags geometry)
  "$work/$kind-std"
done

step "shared library: SONAME and exported symbols"
so=$(find "$work/shared-prefix" -name 'libgeometry.so.0.1.0')
readelf -d "$so" | grep -q 'SONAME.*libgeometry.so.0\]'
nm -D --defined-only "$so" | awk '{print $3}' | c++filt >"$work/symbols.txt"
foreign=$(grep -v '^geometry::' "$work/symbols.txt" || true)
if [ -n "$foreign" ]; then
  echo "symbols outside namespace geometry are exported:"
  echo "$foreign"
  exit 1
fi
echo "SONAME libgeometry.so.0; $(wc -l <"$work/symbols.txt") symbols, all in geometry::"

for fetch in OFF ON; do
  way=$([ $fetch = ON ] && echo FetchContent || echo add_subdirectory)
  step "$way"
  cmake -S "$consumers/subproject" -B "$work/$way" -DGEOMETRY_SOURCE_DIR="$root" \
    -DGEOMETRY_VIA_FETCHCONTENT=$fetch >/dev/null
  cmake --build "$work/$way" >/dev/null
  "$work/$way/consumer"
done

step "packages"
(cd "$work/static-build" && cpack -G TGZ >/dev/null && cpack -G DEB >/dev/null)
tar -tzf "$work"/static-build/geometry-*.tar.gz >"$work/tgz.txt"
grep -q 'include/geometry/matrix.h' "$work/tgz.txt"
dpkg-deb -c "$work"/static-build/libgeometry-dev_*.deb >"$work/deb.txt"
grep -q './usr/lib/cmake/geometry/geometryConfig.cmake' "$work/deb.txt"
grep -q './usr/include/geometry/arrays.h' "$work/deb.txt"
if grep -q '/bin/' "$work/deb.txt"; then
  echo "the -dev package holds programs"
  exit 1
fi
# Its .pc file, unpacked anywhere, points at the unpacked files.
dpkg-deb -x "$work"/static-build/libgeometry-dev_*.deb "$work/deb-root"
pc=$(find "$work/deb-root" -name geometry.pc)
if grep -q '/usr/local' "$pc"; then
  echo "the package's .pc file names /usr/local"
  exit 1
fi
[ "$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=includedir geometry |
  xargs realpath)" = "$work/deb-root/usr/include" ]
ls "$work"/static-build/*.tar.gz "$work"/static-build/*.deb

step "the README's demo command, without GoogleTest"
# A copy of the sources, where the command's build directory goes.
mkdir -p "$work/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$work/src")
echo 'set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)' >"$work/no-gtest.cmake"
demo_command=$(awk '/^```sh/ { getline; print; exit }' "$root/README.md")
(cd "$work/src" && CMAKE_TOOLCHAIN_FILE="$work/no-gtest.cmake" bash -c "$demo_command") \
  >"$work/demo-transcript.txt" 2>"$work/demo-build.log" || {
  cat "$work/demo-build.log"
  exit 1
}
tail -n 32 "$work/demo-transcript.txt" | cmp - "$root/tests/golden/transcript.txt"
grep -q 'the test suites are not built: GoogleTest was not found' \
  "$work/demo-transcript.txt"
test ! -e "$work/src/build/tests/geometry-tests"
test ! -e "$work/src/build/tools/geometry-corpus"
echo "the demo built alone and printed the transcript"

step "an ignored count of an array operation"
cat >"$work/ignored.cpp" <<'CPP'
#include <vector>
#include "geometry/arrays.h"
void Forgotten(const std::vector<geometry::Vector3>& a, std::vector<float>& out) {
  geometry::Dot(a, a, out);
}
CPP
if c++ -std=c++20 -Werror -I"$root" -c "$work/ignored.cpp" -o /dev/null 2>"$work/ignored.log"; then
  echo "ignoring the count of Dot compiled without a warning"
  exit 1
fi
grep -q 'nodiscard\|unused-result' "$work/ignored.log"
echo "warned: $(grep -m1 -o 'ignoring return value[^,]*' "$work/ignored.log")"

step "API documentation"
cmake -S "$root" -B "$work/docs" -DGEOMETRY_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/docs" --target geometry-docs
test -f "$work/docs/html/index.html"
echo "package checks: all passed"
