#!/usr/bin/env bash
# The determinism matrix: builds the library, the demo and the corpus program
# from scratch under every compiler, flag set and CPU this machine can run
# (foreign CPUs under qemu-user) and requires every cell to reproduce the
# golden corpus digests and the golden transcript exactly. Negative controls
# build with the library's protections defeated and must differ; guard cells
# must refuse to compile. Ends with a table of cells and results and exits
# non-zero if any cell did not do what it must.
#
# Usage: tools/determinism-matrix.sh [work-directory]
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the cells change directory, and wine needs an absolute prefix.
work=$(realpath -m "${1:-$root/build-matrix}")
golden_corpus=$root/tests/golden/corpus.txt
golden_transcript=$root/tests/golden/transcript.txt
jobs=$(nproc 2>/dev/null || echo 2)

cross_arches=(aarch64 powerpc64le riscv64 s390x)
declare -A qemu_of=([aarch64]=qemu-aarch64 [powerpc64le]=qemu-ppc64le
  [riscv64]=qemu-riscv64 [s390x]=qemu-s390x [i686]=qemu-i386)

install_missing() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v ninja >/dev/null || need+=(ninja-build)
  command -v g++ >/dev/null || need+=(g++)
  command -v clang++ >/dev/null || need+=(clang)
  command -v i686-linux-gnu-g++ >/dev/null || need+=(g++-i686-linux-gnu)
  for arch in "${cross_arches[@]}"; do
    command -v "$arch-linux-gnu-g++" >/dev/null || need+=("g++-$arch-linux-gnu")
  done
  command -v qemu-aarch64 >/dev/null || need+=(qemu-user)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    need+=(g++-mingw-w64-x86-64-posix)
  command -v wine >/dev/null || need+=(wine wine64)
  if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q "${need[@]}"
  fi
}

cells=()
results=()
failed=0

record() {  # name, result, ok(0/1)
  cells+=("$1")
  results+=("$2")
  [ "$3" = 1 ] || failed=1
  printf '%-58s %s\n' "$1" "$2"
}

# configure_and_build dir compiler flags [extra cmake arguments...]
configure_and_build() {
  local dir=$1 cxx=$2 flags=$3
  shift 3
  rm -rf "$dir"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    -DGEOMETRY_BUILD_TESTS=OFF -DGEOMETRY_BUILD_DEMO=ON -DGEOMETRY_BUILD_BENCH=OFF \
    -DGEOMETRY_BUILD_TOOLS=ON "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j "$jobs" --target geometry-demo geometry-corpus \
      >>"$dir.log" 2>&1
}

# compare dir runner...: runs the corpus and the demo (through the runner, for
# foreign CPUs) and prints how they compare with the golden output.
compare() {
  local dir=$1 exe=""
  shift
  # Windows programs, run under wine, end their lines with CR LF.
  [ -e "$dir/geometry-demo.exe" ] && exe=.exe
  "$@" "$dir/tools/geometry-corpus$exe" 2>"$dir/corpus.err" | tr -d '\r' \
    >"$dir/corpus.txt" && [ "${PIPESTATUS[0]}" = 0 ] || {
    echo "corpus failed to run"
    return
  }
  "$@" "$dir/geometry-demo$exe" 2>"$dir/demo.err" | tr -d '\r' \
    >"$dir/transcript.txt" && [ "${PIPESTATUS[0]}" = 0 ] || {
    echo "demo exited non-zero"
    return
  }
  local differing
  differing=$(diff "$golden_corpus" "$dir/corpus.txt" | grep -c '^>')
  if [ "$differing" = 0 ] && cmp -s "$golden_transcript" "$dir/transcript.txt"; then
    echo "match"
  elif [ "$differing" = 0 ]; then
    echo "transcript differs"
  else
    echo "differs in $differing operations: $(diff "$golden_corpus" \
      "$dir/corpus.txt" | grep '^>' | awk '{print $2}' | paste -sd, -)"
  fi
}

# build_and_compare expectation name compiler flags runner [cmake arguments...]:
# builds a cell and records whether it matched (expectation "match") or was
# caught differing (expectation "differ").
build_and_compare() {
  local expectation=$1 name=$2 cxx=$3 flags=$4 runner=$5
  shift 5
  local dir=$work/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_')
  if ! configure_and_build "$dir" "$cxx" "$flags" "$@"; then
    record "$name" "BUILD FAILED (see $dir.log)" 0
    return
  fi
  local outcome
  # shellcheck disable=SC2086
  outcome=$(compare "$dir" $runner)
  case "$expectation:$outcome" in
    match:match) record "$name" "match" 1 ;;
    match:*) record "$name" "FAILED: $outcome" 0 ;;
    "differ:differs in"*) record "$name" "caught: $outcome" 1 ;;
    differ:*) record "$name" "NOT CAUGHT: $outcome" 0 ;;
  esac
}

# rerun name built-cell-name runner: runs a cell's programs again, through the
# runner, and records whether they still match.
rerun() {
  local name=$1 dir=$work/$(echo "$2" | tr -c 'A-Za-z0-9\n' '_') runner=$3
  local outcome
  # shellcheck disable=SC2086
  outcome=$(compare "$dir" $runner)
  if [ "$outcome" = match ]; then
    record "$name" "match" 1
  else
    record "$name" "FAILED: $outcome" 0
  fi
}

# A cell must reproduce the golden output; a negative control must not.
cell() { build_and_compare match "$@"; }
control() { build_and_compare differ "$@"; }

# groupings_seen dir: how the corpus's grouping lines (the witnesses of the
# order of every sum) compare with the golden ones: "all N differ", or which
# still match.
groupings_seen() {
  local dir=$1 same total
  total=$(grep -c '/grouping ' "$golden_corpus")
  same=$(grep '/grouping ' "$golden_corpus" | grep -Fxf - "$dir/corpus.txt" |
    awk '{print $1}' | paste -sd, -)
  if [ -z "$same" ]; then
    echo "all $total differ"
  else
    echo "still matching: $same"
  fi
}

# regrouped name compiler flags runner [cmake arguments...]: a build whose
# every sum adds in another order (-DGEOMETRY_REGROUPED=ON) must change every
# grouping line; which set of loops runs depends on the CPU (runner).
regrouped() {
  local name=$1 cxx=$2 flags=$3 runner=$4
  shift 4
  local dir=$work/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_')
  if ! configure_and_build "$dir" "$cxx" "$flags" -DGEOMETRY_REGROUPED=ON "$@"; then
    record "$name" "BUILD FAILED (see $dir.log)" 0
    return
  fi
  rerun_regrouped "$name" "$name" "$runner"
}

# rerun_regrouped name built-cell-name runner: the regrouped cell's corpus
# again, on another CPU.
rerun_regrouped() {
  local name=$1 dir=$work/$(echo "$2" | tr -c 'A-Za-z0-9\n' '_') runner=$3
  # shellcheck disable=SC2086
  $runner "$dir/tools/geometry-corpus" >"$dir/corpus.txt" 2>"$dir/corpus.err" || {
    record "$name" "FAILED: corpus failed to run" 0
    return
  }
  local seen
  seen=$(groupings_seen "$dir")
  case "$seen" in
    all*) record "$name" "caught: grouping lines $seen" 1 ;;
    *) record "$name" "NOT CAUGHT: $seen" 0 ;;
  esac
}

# reassociated name compiler flags: the library built as usual, the corpus
# compiled with reassociation allowed; its inline operations must show it in
# the grouping lines.
reassociated() {
  local name=$1 cxx=$2 flags=$3
  local dir=$work/$(echo "$name" | tr -c 'A-Za-z0-9\n' '_')
  if ! configure_and_build "$dir" "$cxx" "-O2" -DGEOMETRY_CORPUS_FLAGS="$flags"; then
    record "$name" "BUILD FAILED (see $dir.log)" 0
    return
  fi
  "$dir/tools/geometry-corpus" >"$dir/corpus.txt" 2>"$dir/corpus.err" || {
    record "$name" "FAILED: corpus failed to run" 0
    return
  }
  local differing
  differing=$(grep '/grouping ' "$dir/corpus.txt" | grep -vFxf "$golden_corpus" |
    awk '{print $1}' | paste -sd, -)
  if [ -n "$differing" ]; then
    record "$name" "caught: $differing" 1
  else
    record "$name" "NOT CAUGHT: every grouping line matches" 0
  fi
}

# guard name compiler flags: compiling a user of the headers must be refused.
guard() {
  local name=$1 cxx=$2 flags=$3
  # shellcheck disable=SC2086
  if echo '#include "geometry/matrix.h"' |
    "$cxx" -std=c++20 $flags -I"$root" -x c++ -fsyntax-only - 2>"$work/guard.err"; then
    record "$name" "NOT REFUSED" 0
  elif grep -q '#error' "$work/guard.err"; then
    record "$name" "refused: $(grep -o 'geometry: [^;]*' "$work/guard.err" | head -1)" 1
  else
    record "$name" "FAILED for another reason: $(head -1 "$work/guard.err")" 0
  fi
}

# mixed_flags name library: a program of two files built for different
# instruction sets, the one with -mavx2 -mfma linked first, at -O0 (where
# inline functions get out-of-line copies if anything does). Its baseline file
# must run on a CPU without AVX and give the bits of the program built for
# the baseline throughout, and the wide file must define no copy of the
# library's inline functions.
mixed_flags() {
  local name=$1 library=$2 dir=$work/mixed_flags
  local src=$root/tests/consumers/mixed_flags
  local compile="g++ -std=c++20 -O0 -Wall -Wextra -I$root"
  rm -rf "$dir" && mkdir -p "$dir"
  # shellcheck disable=SC2086
  if ! { $compile -mavx2 -mfma -c "$src/wide_loop.cpp" -o "$dir/wide.o" &&
    $compile -c "$src/wide_loop.cpp" -o "$dir/wide_baseline.o" &&
    $compile -c "$src/main.cpp" -o "$dir/main.o" &&
    g++ "$dir/wide.o" "$dir/main.o" "$library" -o "$dir/mixed" &&
    g++ "$dir/wide_baseline.o" "$dir/main.o" "$library" -o "$dir/baseline"; } \
    >"$dir.log" 2>&1; then
    record "$name" "BUILD FAILED (see $dir.log)" 0
    return
  fi
  local copies expected got
  copies=$(nm -C "$dir/wide.o" | grep ' [WV] .*geometry::' | head -3 | paste -sd, -)
  expected=$("$dir/baseline")
  got=$(qemu-x86_64 -cpu qemu64 "$dir/mixed" 2>&1)
  if [ -n "$copies" ]; then
    record "$name" "FAILED: the wide file defines $copies" 0
  elif [ "$got" = "$expected" ]; then
    record "$name" "match (digest $got)" 1
  else
    record "$name" "FAILED: $got, not $expected" 0
  fi
}

install_missing
mkdir -p "$work"
start=$SECONDS
native="-march=native"

for cxx in g++ clang++; do
  for flags in -O0 -O2 -O3 "-O3 $native"; do
    cell "x86-64 $cxx $flags" "$cxx" "$flags" ""
  done
  # The baseline loops alone, which this CPU would not choose.
  cell "x86-64 $cxx -O2, baseline loops only" "$cxx" "-O2" "" \
    -DGEOMETRY_CPU_DISPATCH=OFF
  # Link-time optimisation inlines the library into its callers, under the
  # callers' flags.
  cell "x86-64 $cxx -O3 -flto" "$cxx" "-O3 -flto" ""
  cell "x86-64 $cxx -O3 $native -ffp-contract=fast -flto" "$cxx" \
    "-O3 $native -ffp-contract=fast -flto" ""
  # The same -O2 programs on emulated CPUs without AVX-512 (the loops built
  # for AVX2) and without anything beyond SSE2 (the baseline loops).
  for cpu in Haswell qemu64; do
    rerun "x86-64 $cxx -O2 on a $cpu CPU (qemu)" "x86-64 $cxx -O2" \
      "qemu-x86_64 -cpu $cpu"
  done
done

for flags in -O0 -O2; do
  cell "i686 g++ -m32 -msse2 -mfpmath=sse $flags" i686-linux-gnu-g++ \
    "-m32 -msse2 -mfpmath=sse $flags" "qemu-i386 -L /usr/i686-linux-gnu"
done
# The build adds SSE2 arithmetic to 32-bit x86 by itself.
cell "i686 g++ -O2 (SSE2 added by the build)" i686-linux-gnu-g++ "-O2" \
  "qemu-i386 -L /usr/i686-linux-gnu"

for arch in "${cross_arches[@]}"; do
  for flags in -O0 -O2 -O3; do
    cell "$arch g++ $flags" "$arch-linux-gnu-g++" "$flags" \
      "${qemu_of[$arch]} -L /usr/$arch-linux-gnu"
  done
done
# Windows, built with Debian's mingw-w64 g++ and run under wine: its C
# library's sin and cos differ from glibc's, which the library no longer
# calls; the control calls them and must differ.
export WINEDEBUG=-all WINEPREFIX="$work/wine"
windows=(x86_64-w64-mingw32-g++-posix "-O2" wine
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_EXE_LINKER_FLAGS=-static)
cell "x86-64 Windows (mingw-w64 g++ -O2, under wine)" "${windows[@]}"
control "control: Windows, the C library's sin, cos and acos" "${windows[@]}" \
  -DGEOMETRY_PLATFORM_TRIGONOMETRY=ON

for flags in -O0 -O2; do
  cell "aarch64 clang++ $flags" clang++ "--target=aarch64-linux-gnu $flags" \
    "qemu-aarch64 -L /usr/aarch64-linux-gnu"
done

# One program, files built for different instruction sets, on a CPU without
# AVX: no inline function has a second body.
mixed_flags "x86-64 g++ -O0, one file -mavx2, on a qemu64 CPU (qemu)" \
  "$work/$(echo "x86-64 g++ -O0" | tr -c 'A-Za-z0-9\n' '_')/libgeometry.a"

# Consumer cells: the library built as usual, the corpus (a user of the
# headers) compiled with aggressive flags of its own.
for cxx in g++ clang++; do
  cell "consumer $cxx -O3 $native -ffp-contract=fast" "$cxx" "-O2" "" \
    -DGEOMETRY_CORPUS_FLAGS="-O3 $native -ffp-contract=fast"
done

# Negative controls: the library's protections switched off must show.
for cxx in g++ clang++; do
  control "control: $cxx unprotected -O2 $native -ffp-contract=fast" "$cxx" \
    "-O2 $native -ffp-contract=fast" "" -DGEOMETRY_UNPROTECTED=ON
done
control "control: g++ unprotected -O3 -flto (vectoriser)" g++ "-O3 -flto" "" \
  -DGEOMETRY_UNPROTECTED=ON
control "control: i686 x87 arithmetic -mfpmath=387" i686-linux-gnu-g++ \
  "-O2 -mfpmath=387 -DGEOMETRY_ALLOW_INEXACT_MATH" \
  "qemu-i386 -L /usr/i686-linux-gnu" -DGEOMETRY_X86_SSE2_FIXUP=OFF

# Every sum added in another order, in the library and in the inline code:
# the grouping witnesses must catch it in every set of loops (the AVX-512
# kernels, the loops built for AVX2 and the baseline loops, chosen by the CPU)
# and in inline code compiled for this CPU (a consumer built with -march).
for cxx in g++ clang++; do
  regrouped "regrouped: $cxx -O2, every sum in another order" "$cxx" "-O2" ""
done
for cpu in Haswell qemu64; do
  rerun_regrouped "regrouped: g++ -O2 on a $cpu CPU (qemu)" \
    "regrouped: g++ -O2, every sum in another order" "qemu-x86_64 -cpu $cpu"
done
regrouped "regrouped: consumer g++ -O3 $native" g++ "-O2" "" \
  -DGEOMETRY_CORPUS_FLAGS="-O3 $native"

# Reassociation in the consumer's inline code, which clang does not reveal to
# the headers, and which GCC does (so that it must be allowed explicitly).
reassociation="-fassociative-math -fno-signed-zeros -fno-trapping-math"
reassociated "control: consumer clang++ -O3 $native $reassociation" clang++ \
  "-O3 $native $reassociation"
reassociated "control: consumer g++ -O3 $native $reassociation, allowed" g++ \
  "-O3 $native $reassociation -DGEOMETRY_ALLOW_INEXACT_MATH"

# Guards: modes that break the model are refused at compile time, each flag
# that the compiler reveals.
guard "guard: g++ -ffast-math" g++ "-ffast-math"
guard "guard: g++ -ffinite-math-only" g++ "-ffinite-math-only"
guard "guard: g++ -fassociative-math" g++ "$reassociation"
guard "guard: g++ -funsafe-math-optimizations" g++ "-funsafe-math-optimizations"
guard "guard: g++ -freciprocal-math" g++ "-freciprocal-math"
guard "guard: g++ -fno-signed-zeros" g++ "-fno-signed-zeros"
guard "guard: clang++ -ffast-math" clang++ "-ffast-math"
guard "guard: clang++ -ffinite-math-only" clang++ "-ffinite-math-only"
guard "guard: i686 x87 arithmetic" i686-linux-gnu-g++ "-mfpmath=387"

echo
echo "| cell | result |"
echo "|---|---|"
for i in "${!cells[@]}"; do
  echo "| ${cells[$i]} | ${results[$i]} |"
done
echo
echo "matrix: ${#cells[@]} cells in $((SECONDS - start)) s, $([ $failed = 0 ] && echo 'all as required' || echo 'FAILURES')"
exit $failed
