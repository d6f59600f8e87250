// The latencies, in this CPU's cycles, of the SSE2 instructions on the paths
// of the single operations' dependent chains at the default flags: each runs
// 64 times in a row on one register, each waiting for the one before, and a
// cycle is the time of an integer addition so chained. The llvm-mca model
// that tools/chain-latency.py follows may be of an older core than this one;
// `tools/chain-latency.py --latencies FILE` takes this program's output in
// its latencies' place. x86-64 only, not built by the project:
//
//   g++ -O2 tools/fp_latency.cpp -o fp-latency && ./fp-latency > latencies
//
// It prints, for each instruction, the median of five rounds: "latency
// <instruction> <cycles>".
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

const long kPasses = 4000000;

// Nanoseconds per step of 64 dependent steps a pass, x carried from each pass
// to the next (so that no two passes overlap; the compiler may carry it
// through an integer register, which over 64 steps adds a tenth of a cycle
// or so).
template <typename T, typename Body>
double NanosecondsEach(T x, T other, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < kPasses; ++i) body(x, other);
  const auto end = std::chrono::steady_clock::now();
  asm volatile("" ::"g"(x));
  return std::chrono::duration<double, std::nano>(end - start).count() /
         (static_cast<double>(kPasses) * 64);
}

}  // namespace

#define GEOMETRY_EIGHT(step)                                                 \
  step "\n" step "\n" step "\n" step "\n" step "\n" step "\n" step "\n" step \
       "\n"

// 64 steps of `step` on register %0, which starts as `start` of `type`, %1
// being a second operand, `other`. The arithmetic keeps normal numbers (1.5
// plus 0, times 1, over 1; square roots of 2.25 tend to 1); a conversion
// alone reads the other width's bits, so it starts from 0, which stays 0
// (the two conversions in a row, from 1.5, show that 0 takes no other time),
// and the shuffles and integer steps move zeros.
#define GEOMETRY_CHAINED(type, start, other, step)                         \
  NanosecondsEach<type>(start, other, [](type& x, type y) {                \
    asm volatile(GEOMETRY_EIGHT(GEOMETRY_EIGHT(step)) : "+x"(x) : "x"(y)); \
  })

int main() {
  struct Row {
    const char* name;
    double (*run)();
  };
  Row rows[] = {
      {"addsd",
       [] { return GEOMETRY_CHAINED(double, 1.5, 0.0, "addsd %1, %0"); }},
      {"addss",
       [] { return GEOMETRY_CHAINED(float, 1.5f, 0.0f, "addss %1, %0"); }},
      {"mulsd",
       [] { return GEOMETRY_CHAINED(double, 1.5, 1.0, "mulsd %1, %0"); }},
      {"mulss",
       [] { return GEOMETRY_CHAINED(float, 1.5f, 1.0f, "mulss %1, %0"); }},
      {"cvtss2sd",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "cvtss2sd %0, %0"); }},
      {"cvtsd2ss",
       [] { return GEOMETRY_CHAINED(double, 0.0, 0.0, "cvtsd2ss %0, %0"); }},
      {"cvtps2pd",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "cvtps2pd %0, %0"); }},
      {"cvtpd2ps",
       [] { return GEOMETRY_CHAINED(double, 0.0, 0.0, "cvtpd2ps %0, %0"); }},
      {"cvtss2sd+cvtsd2ss",
       [] {
         return GEOMETRY_CHAINED(float, 1.5f, 0.0f,
                                 "cvtss2sd %0, %0\ncvtsd2ss %0, %0");
       }},
      {"unpcklpd",
       [] { return GEOMETRY_CHAINED(double, 0.0, 0.0, "unpcklpd %1, %0"); }},
      {"unpcklps",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "unpcklps %1, %0"); }},
      {"shufps",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "shufps $0, %1, %0"); }},
      {"movlhps",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "movlhps %1, %0"); }},
      {"pshufd",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "pshufd $0, %0, %0"); }},
      {"psubd",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "psubd %1, %0"); }},
      {"psrad",
       [] { return GEOMETRY_CHAINED(float, 0.0f, 0.0f, "psrad $1, %0"); }},
      {"divss",
       [] { return GEOMETRY_CHAINED(float, 1.5f, 1.0f, "divss %1, %0"); }},
      {"divsd",
       [] { return GEOMETRY_CHAINED(double, 1.5, 1.0, "divsd %1, %0"); }},
      {"sqrtss",
       [] { return GEOMETRY_CHAINED(float, 2.25f, 0.0f, "sqrtss %0, %0"); }},
      {"sqrtsd",
       [] { return GEOMETRY_CHAINED(double, 2.25, 0.0, "sqrtsd %0, %0"); }},
  };
  constexpr int kRows = sizeof rows / sizeof rows[0], kRounds = 5;
  double cycles[kRows][kRounds];
  for (int round = 0; round < kRounds; ++round) {
    // Each row against a cycle measured right before it.
    for (int r = 0; r < kRows; ++r) {
      const double cycle = NanosecondsEach<long>(0, 0, [](long& x, long) {
        asm volatile(GEOMETRY_EIGHT(GEOMETRY_EIGHT("add $1, %0")) : "+r"(x));
      });
      cycles[r][round] = rows[r].run() / cycle;
    }
  }
  for (int r = 0; r < kRows; ++r) {
    std::sort(cycles[r], cycles[r] + kRounds);
    std::printf("latency %s %.2f\n", rows[r].name, cycles[r][kRounds / 2]);
  }
}
