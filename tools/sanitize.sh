#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (any report is fatal) and runs it, then runs the demo under valgrind memcheck.
#
# Usage: tools/sanitize.sh [work-directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build-sanitize}

command -v valgrind >/dev/null || {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q valgrind
}

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$work/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DGEOMETRY_BUILD_BENCH=OFF
cmake --build "$work/asan" -j "$(nproc)"
ctest --test-dir "$work/asan" --output-on-failure

cmake -S "$root" -B "$work/plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGEOMETRY_BUILD_TESTS=OFF -DGEOMETRY_BUILD_TOOLS=OFF
cmake --build "$work/plain" -j "$(nproc)" --target geometry-demo
valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
  "$work/plain/geometry-demo" >"$work/valgrind-transcript.txt"
cmp "$root/tests/golden/transcript.txt" "$work/valgrind-transcript.txt"
echo "sanitizers and memcheck: clean"
