#!/usr/bin/env bash
# What including the library costs a file that uses it, against GLM's
# equivalent headers (glm.hpp with its quaternion and matrix-transform
# headers): preprocessed lines, and the median of several compiles of each,
# taken in turns so that the machine's changes of speed fall on both alike.
# Prints the ratio of the times (at most 1.0 means no costlier than GLM).
#
# Usage: tools/header-cost.sh [compiler] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${1:-g++}
rounds=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/geometry.cpp" <<'CPP'
#include "geometry/arrays.h"
#include "geometry/determinism.h"
#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"
int main() { return 0; }
CPP
cat >"$work/glm.cpp" <<'CPP'
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
int main() { return 0; }
CPP

compile() { "$cxx" -std=c++20 -O2 -I"$root" -c "$work/$1.cpp" -o "$work/$1.o"; }
seconds() {  # the time one compile of $1 takes
  local start end
  start=$(date +%s.%N)
  compile "$1"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for name in geometry glm; do
  lines=$("$cxx" -std=c++20 -O2 -I"$root" -E "$work/$name.cpp" | wc -l)
  echo "$name: $lines preprocessed lines"
  compile "$name"  # warm the caches
done
for _ in $(seq "$rounds"); do
  seconds geometry >>"$work/geometry.times"
  seconds glm >>"$work/glm.times"
done
ours=$(median <"$work/geometry.times")
theirs=$(median <"$work/glm.times")
awk -v n="$rounds" -v a="$ours" -v b="$theirs" 'BEGIN {
  printf "compile time, median of %d: geometry %.3f s, GLM %.3f s, ratio %.2f\n",
    n, a, b, a / b }'
