#!/usr/bin/env bash
# Installs the library (static, then shared) into temporary prefixes and builds
# and runs a small consumer each way a user would take it: find_package,
# pkg-config, add_subdirectory and FetchContent. Checks the shared library's
# SONAME and exported symbols, builds the TGZ and DEB packages and the API
# documentation (warnings are errors).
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
  cmake -S "$root" -B "$build" -DBUILD_SHARED_LIBS=$shared \
    -DGEOMETRY_BUILD_TESTS=OFF -DGEOMETRY_BUILD_TOOLS=OFF -DGEOMETRY_BUILD_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$build" -j "$(nproc)" >/dev/null
  cmake --install "$build" >/dev/null
  test -f "$prefix/include/geometry/vector.h"
  test -x "$prefix/bin/geometry-demo"

  step "find_package ($kind)"
  cmake -S "$consumers/find_package" -B "$work/$kind-find_package" \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/$kind-find_package" >/dev/null
  LD_LIBRARY_PATH="$prefix/lib" "$work/$kind-find_package/consumer"

  step "pkg-config ($kind)"
  pc_dir=$prefix/lib/pkgconfig
  [ -d "$pc_dir" ] || pc_dir=$(dirname "$(find "$prefix" -name geometry.pc)")
  # shellcheck disable=SC2046
  c++ -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror \
    "$consumers/main.cpp" -o "$work/$kind-pkg-config" \
    $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs geometry)
  LD_LIBRARY_PATH="$prefix/lib" "$work/$kind-pkg-config"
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
grep -q 'lib/cmake/geometry/geometryConfig.cmake' "$work/deb.txt"
ls "$work"/static-build/*.tar.gz "$work"/static-build/*.deb

step "API documentation"
cmake -S "$root" -B "$work/docs" -DGEOMETRY_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/docs" --target docs
test -f "$work/docs/html/index.html"
echo "package checks: all passed"
