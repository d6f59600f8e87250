// The choice of the set of loops over arrays (geometry/loops.h), once, from
// the features of the CPU and of the operating system, which must save the
// wide registers across context switches.
#include "geometry/loops.h"

#if defined(GEOMETRY_CPU_DISPATCH) && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace geometry::detail {
namespace {

#if defined(GEOMETRY_CPU_DISPATCH)
#if defined(__GNUC__)
bool RunsAvx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
bool RunsAvx512() {
  return RunsAvx2() && __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512vl");
}
#else
// Bit `bit` of register `reg` (0 = EAX ... 3 = EDX) of CPUID leaf `leaf`.
bool Cpuid(int leaf, int reg, int bit) {
  int r[4];
  __cpuidex(r, leaf, 0);
  return (r[reg] >> bit) & 1;
}
// The state the operating system saves: all of `mask` in XCR0.
bool Saves(unsigned long long mask) {
  return Cpuid(1, 2, 27) && (_xgetbv(0) & mask) == mask;  // OSXSAVE
}
bool RunsAvx2() {
  return Cpuid(1, 2, 28) && Cpuid(1, 2, 12) && Cpuid(7, 1, 5) &&
         Saves(0x6);  // AVX, FMA, AVX2; XMM and YMM state
}
bool RunsAvx512() {
  return RunsAvx2() && Cpuid(7, 1, 16) && Cpuid(7, 1, 31) &&
         Saves(0xE6);  // AVX512F, AVX512VL; opmask and ZMM state
}
#endif
#endif

const Loops& Widest() {
#if defined(GEOMETRY_CPU_DISPATCH)
  if (RunsAvx512()) return kAvx512Loops;
  if (RunsAvx2()) return kAvx2Loops;
#endif
  return kBaselineLoops;
}

}  // namespace

const Loops& ChosenLoops() {
  static const Loops& chosen = Widest();
  return chosen;
}

LoopSets LoopSetsThisCpuRuns() {
  LoopSets sets = {{{"baseline", &kBaselineLoops}}, 1};
#if defined(GEOMETRY_CPU_DISPATCH)
  if (RunsAvx2()) sets.set[sets.count++] = {"AVX2", &kAvx2Loops};
  if (RunsAvx512()) sets.set[sets.count++] = {"AVX-512", &kAvx512Loops};
#endif
  return sets;
}

}  // namespace geometry::detail
