#!/usr/bin/env bash
# Regenerates docs/fast_inv_sqrt_error.svg from the library's own output.
# Usage: tools/plot-fast-inv-sqrt-error.sh [build-directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cd "$root"
command -v gnuplot >/dev/null || {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q gnuplot-nox
}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target geometry-fast-inv-sqrt-error >/dev/null
{ cat docs/fast_inv_sqrt_error.gp; "$build/geometry-fast-inv-sqrt-error"; echo e; } | gnuplot
echo "wrote docs/fast_inv_sqrt_error.svg"
