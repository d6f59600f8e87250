#!/bin/sh
# Compiles tools/kernels_vs_glm.cpp (one operation per function, this library
# and GLM) at the default flags and prints, per function, how many
# instructions it runs and how many of them are conversions between float and
# double, multiplications, additions and subtractions, shuffles, and
# divisions or square roots: the work that double evaluation adds to a single
# operation, against GLM's float code.
#
# Usage: tools/kernel-instructions.sh [compiler] [flags...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
compiler=${1:-g++}
[ $# -gt 0 ] && shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$compiler" -std=c++20 -O3 "$@" -I"$here" -c "$here/tools/kernels_vs_glm.cpp" \
  -o "$work/kernels.o"
objdump -d --no-show-raw-insn "$work/kernels.o" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    name = $2; gsub(/[<>:]/, "", name); names[++n] = name; next
  }
  /^ +[0-9a-f]+:\t/ && n > 0 {
    op = $2
    total[name]++
    if (op ~ /^v?cvt/) cvt[name]++
    else if (op ~ /^v?mul/ || op ~ /^v?fn?m(add|sub)/) mul[name]++
    else if (op ~ /^v?(add|sub|hadd)/) add[name]++
    else if (op ~ /^v?(unpck|shuf|movhlps|movlhps|insertps|perm|blend|pshufd|movshdup|movsldup|broadcast)/) shuf[name]++
    else if (op ~ /^v?(div|sqrt|rsqrt)/) div[name]++
  }
  END {
    printf "%-24s %6s %6s %6s %6s %6s %6s\n", "function", "instr", "cvt", "mul", "add", "shuf", "div"
    for (i = 1; i <= n; i++) {
      f = names[i]
      printf "%-24s %6d %6d %6d %6d %6d %6d\n", f, total[f], cvt[f], mul[f], add[f], shuf[f], div[f]
    }
  }'
