// The throughput of this CPU's AVX-512 instructions that double evaluation
// needs: multiply-adds of eight doubles, and conversions of eight floats to
// doubles and back, each run eight at a time on independent registers; then
// a multiply-add and a conversion side by side, to show whether they share
// the same execution units; and the same for the permutation that takes
// items apart into lanes and for the shuffle within 128-bit lanes that
// transposes them; a multiply-add, a conversion and a shuffle together; a
// permutation, and the extraction of a half, beside a multiply-add; a double
// loaded into all lanes, alone and beside a multiply-add and a conversion;
// floats widened to double by integer operations in place of a conversion,
// alone and beside conversions; and the divisions of floats and doubles, one
// lane and all lanes of a 128-bit register, that the single operations' true
// divisions run. Not built by the project (it needs AVX-512):
//
//   g++ -O2 -mavx512f tools/fp_throughput.cpp -o fp-throughput &&
//   ./fp-throughput
#include <immintrin.h>

#include <chrono>
#include <cstdio>

namespace {

// Nanoseconds per instruction of body, which runs `per_body` of them.
template <typename Body>
double NanosecondsEach(Body body, int per_body) {
  const long n = 25000000;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) body();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() /
         (static_cast<double>(n) * per_body);
}

}  // namespace

int main() {
  for (int round = 0; round < 3; ++round) {
    const double fma = NanosecondsEach(
        [] {
          asm volatile(
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm0\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm1\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm2\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm3\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm4\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm5\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm6\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm7\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7");
        },
        8);
    const double widen = NanosecondsEach(
        [] {
          asm volatile(
              "vcvtps2pd %%ymm30, %%zmm0\n"
              "vcvtps2pd %%ymm30, %%zmm1\n"
              "vcvtps2pd %%ymm30, %%zmm2\n"
              "vcvtps2pd %%ymm30, %%zmm3\n"
              "vcvtps2pd %%ymm30, %%zmm4\n"
              "vcvtps2pd %%ymm30, %%zmm5\n"
              "vcvtps2pd %%ymm30, %%zmm6\n"
              "vcvtps2pd %%ymm30, %%zmm7\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7");
        },
        8);
    const double narrow = NanosecondsEach(
        [] {
          asm volatile(
              "vcvtpd2ps %%zmm30, %%ymm0\n"
              "vcvtpd2ps %%zmm30, %%ymm1\n"
              "vcvtpd2ps %%zmm30, %%ymm2\n"
              "vcvtpd2ps %%zmm30, %%ymm3\n"
              "vcvtpd2ps %%zmm30, %%ymm4\n"
              "vcvtpd2ps %%zmm30, %%ymm5\n"
              "vcvtpd2ps %%zmm30, %%ymm6\n"
              "vcvtpd2ps %%zmm30, %%ymm7\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7");
        },
        8);
    // Eight of each, so that no multiply-add waits for the one before it
    // on the same register.
    const double both = NanosecondsEach(
        [] {
          asm volatile(
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm0\n"
              "vcvtps2pd %%ymm30, %%zmm8\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm1\n"
              "vcvtps2pd %%ymm30, %%zmm9\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm2\n"
              "vcvtps2pd %%ymm30, %%zmm10\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm3\n"
              "vcvtps2pd %%ymm30, %%zmm11\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm4\n"
              "vcvtpd2ps %%zmm30, %%ymm12\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm5\n"
              "vcvtpd2ps %%zmm30, %%ymm13\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm6\n"
              "vcvtpd2ps %%zmm30, %%ymm14\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm7\n"
              "vcvtpd2ps %%zmm30, %%ymm15\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
                    "xmm14", "xmm15");
        },
        8);
    // The two-table permutation that takes items of three or four floats
    // apart into lanes, alone and beside a conversion.
    const double permute = NanosecondsEach(
        [] {
          asm volatile(
              "vpermt2ps %%zmm30, %%zmm29, %%zmm0\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm1\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm2\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm3\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm4\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm5\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm6\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm7\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7");
        },
        8);
    const double permute_and_widen = NanosecondsEach(
        [] {
          asm volatile(
              "vpermt2ps %%zmm30, %%zmm29, %%zmm0\n"
              "vcvtps2pd %%ymm30, %%zmm8\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm1\n"
              "vcvtps2pd %%ymm30, %%zmm9\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm2\n"
              "vcvtps2pd %%ymm30, %%zmm10\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm3\n"
              "vcvtps2pd %%ymm30, %%zmm11\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm4\n"
              "vcvtpd2ps %%zmm30, %%ymm12\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm5\n"
              "vcvtpd2ps %%zmm30, %%ymm13\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm6\n"
              "vcvtpd2ps %%zmm30, %%ymm14\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm7\n"
              "vcvtpd2ps %%zmm30, %%ymm15\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
                    "xmm14", "xmm15");
        },
        8);
    // The shuffle within 128-bit lanes that transposes items of four floats
    // (and the 3x3 matrices' rows) lane by lane, alone and beside a
    // conversion.
    const double shuffle = NanosecondsEach(
        [] {
          asm volatile(
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm0\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm1\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm2\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm3\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm4\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm5\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm6\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm7\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7");
        },
        8);
    const double shuffle_and_widen = NanosecondsEach(
        [] {
          asm volatile(
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm0\n"
              "vcvtps2pd %%ymm30, %%zmm8\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm1\n"
              "vcvtps2pd %%ymm30, %%zmm9\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm2\n"
              "vcvtps2pd %%ymm30, %%zmm10\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm3\n"
              "vcvtps2pd %%ymm30, %%zmm11\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm4\n"
              "vcvtpd2ps %%zmm30, %%ymm12\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm5\n"
              "vcvtpd2ps %%zmm30, %%ymm13\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm6\n"
              "vcvtpd2ps %%zmm30, %%ymm14\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm7\n"
              "vcvtpd2ps %%zmm30, %%ymm15\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
                    "xmm14", "xmm15");
        },
        8);
    // The three side by side, eight of each: a kernel that transposes items
    // within lanes and widens them while it multiplies and adds.
    const double all_three = NanosecondsEach(
        [] {
          asm volatile(
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm16\n"
              "vcvtps2pd %%ymm30, %%zmm8\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm0\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm17\n"
              "vcvtps2pd %%ymm30, %%zmm9\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm1\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm18\n"
              "vcvtps2pd %%ymm30, %%zmm10\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm2\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm19\n"
              "vcvtps2pd %%ymm30, %%zmm11\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm3\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm20\n"
              "vcvtpd2ps %%zmm30, %%ymm12\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm4\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm21\n"
              "vcvtpd2ps %%zmm30, %%ymm13\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm5\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm22\n"
              "vcvtpd2ps %%zmm30, %%ymm14\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm6\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm23\n"
              "vcvtpd2ps %%zmm30, %%ymm15\n"
              "vshufps $0x44, %%zmm30, %%zmm29, %%zmm7\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
                    "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19",
                    "xmm20", "xmm21", "xmm22", "xmm23");
        },
        8);
    // A permutation across lanes beside a multiply-add.
    const double permute_and_fma = NanosecondsEach(
        [] {
          asm volatile(
              "vpermt2ps %%zmm30, %%zmm29, %%zmm0\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm8\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm1\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm9\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm2\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm10\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm3\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm11\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm4\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm12\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm5\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm13\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm6\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm14\n"
              "vpermt2ps %%zmm30, %%zmm29, %%zmm7\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm15\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
                    "xmm14", "xmm15");
        },
        8);
    // The extraction of a vector's high half (the quaternion kernels take
    // their items' halves apart with it), alone and beside a multiply-add.
    const double extract = NanosecondsEach(
        [] {
          asm volatile(
              "vextractf64x4 $1, %%zmm30, %%ymm0\n"
              "vextractf64x4 $1, %%zmm30, %%ymm1\n"
              "vextractf64x4 $1, %%zmm30, %%ymm2\n"
              "vextractf64x4 $1, %%zmm30, %%ymm3\n"
              "vextractf64x4 $1, %%zmm30, %%ymm4\n"
              "vextractf64x4 $1, %%zmm30, %%ymm5\n"
              "vextractf64x4 $1, %%zmm30, %%ymm6\n"
              "vextractf64x4 $1, %%zmm30, %%ymm7\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7");
        },
        8);
    const double extract_and_fma = NanosecondsEach(
        [] {
          asm volatile(
              "vextractf64x4 $1, %%zmm30, %%ymm0\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm8\n"
              "vextractf64x4 $1, %%zmm30, %%ymm1\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm9\n"
              "vextractf64x4 $1, %%zmm30, %%ymm2\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm10\n"
              "vextractf64x4 $1, %%zmm30, %%ymm3\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm11\n"
              "vextractf64x4 $1, %%zmm30, %%ymm4\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm12\n"
              "vextractf64x4 $1, %%zmm30, %%ymm5\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm13\n"
              "vextractf64x4 $1, %%zmm30, %%ymm6\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm14\n"
              "vextractf64x4 $1, %%zmm30, %%ymm7\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm15\n" ::
                  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6",
                    "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13",
                    "xmm14", "xmm15");
        },
        8);
    // A double loaded from memory into all eight lanes, as a factor of a
    // sum could be spread from a widened copy on the stack: alone, and beside
    // a multiply-add and a conversion. It needs no unit of the arithmetic,
    // only a load, and loads of any width run at about two per cycle.
    static double held[8] = {1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5};
    const double broadcast_load = NanosecondsEach(
        [] {
          asm volatile(
              "vbroadcastsd 0(%0), %%zmm0\n"
              "vbroadcastsd 8(%0), %%zmm1\n"
              "vbroadcastsd 16(%0), %%zmm2\n"
              "vbroadcastsd 24(%0), %%zmm3\n"
              "vbroadcastsd 32(%0), %%zmm4\n"
              "vbroadcastsd 40(%0), %%zmm5\n"
              "vbroadcastsd 48(%0), %%zmm6\n"
              "vbroadcastsd 56(%0), %%zmm7\n" ::"r"(held)
              : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
        },
        8);
    const double broadcast_fma_and_widen = NanosecondsEach(
        [] {
          asm volatile(
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm16\n"
              "vcvtps2pd %%ymm30, %%zmm8\n"
              "vbroadcastsd 0(%0), %%zmm0\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm17\n"
              "vcvtps2pd %%ymm30, %%zmm9\n"
              "vbroadcastsd 8(%0), %%zmm1\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm18\n"
              "vcvtps2pd %%ymm30, %%zmm10\n"
              "vbroadcastsd 16(%0), %%zmm2\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm19\n"
              "vcvtps2pd %%ymm30, %%zmm11\n"
              "vbroadcastsd 24(%0), %%zmm3\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm20\n"
              "vcvtpd2ps %%zmm30, %%ymm12\n"
              "vbroadcastsd 32(%0), %%zmm4\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm21\n"
              "vcvtpd2ps %%zmm30, %%ymm13\n"
              "vbroadcastsd 40(%0), %%zmm5\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm22\n"
              "vcvtpd2ps %%zmm30, %%ymm14\n"
              "vbroadcastsd 48(%0), %%zmm6\n"
              "vfmadd231pd %%zmm30, %%zmm31, %%zmm23\n"
              "vcvtpd2ps %%zmm30, %%ymm15\n"
              "vbroadcastsd 56(%0), %%zmm7\n" ::"r"(held)
              : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
                "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21",
                "xmm22", "xmm23");
        },
        8);
    // Floats widened without a conversion: each float's bits moved into a
    // double's places (shifted to the top of its 64-bit lane, the sign kept
    // by an arithmetic shift of 3 and its three copies below it cleared),
    // which reads as the float times 2^-896, then scaled by 2^896; exact for
    // every finite float, subnormals too, with the class test that finds the
    // infinities and NaNs it gets wrong. Alone, sixteen floats at a time, and
    // beside conversions of eight: whether another unit could take some of
    // the conversions' work.
    const __m512 floats = _mm512_set1_ps(1.5f);
    const __m512i high_half =
        _mm512_set1_epi64(static_cast<long long>(0xFFFFFFFF00000000ull));
    const __m512i kept_bits = _mm512_set1_epi64(0x8FFFFFFFFFFFFFFFll);
    const __m512d scale = _mm512_set1_pd(0x1p896);
    // The sixteen floats of %[f] widened so into the registers numbered low
    // and high, an instruction a line.
    // clang-format off
#define GEOMETRY_WIDENED_BY_INTEGERS(low, high)    \
  "vpsllq $32, %[f], %%zmm" low "\n"               \
  "vpandq %[h], %[f], %%zmm" high "\n"             \
  "vpsraq $3, %%zmm" low ", %%zmm" low "\n"        \
  "vpsraq $3, %%zmm" high ", %%zmm" high "\n"      \
  "vpandq %[k], %%zmm" low ", %%zmm" low "\n"      \
  "vpandq %[k], %%zmm" high ", %%zmm" high "\n"    \
  "vmulpd %[s], %%zmm" low ", %%zmm" low "\n"      \
  "vmulpd %[s], %%zmm" high ", %%zmm" high "\n"    \
  "vfpclassps $0x99, %[f], %%k1\n"
#define GEOMETRY_WIDENING_OPERANDS                                          \
  : [f] "v"(floats), [h] "v"(high_half), [k] "v"(kept_bits), [s] "v"(scale) \
  : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "k1"
    const double widen_by_integers = NanosecondsEach(
        [=] {
          asm volatile(GEOMETRY_WIDENED_BY_INTEGERS("0", "1")
                       GEOMETRY_WIDENED_BY_INTEGERS("2", "3")
                       : GEOMETRY_WIDENING_OPERANDS);
        },
        4);
    const double widen_by_integers_and_conversions = NanosecondsEach(
        [=] {
          asm volatile(GEOMETRY_WIDENED_BY_INTEGERS("0", "1")
                       "vcvtps2pd %%ymm30, %%zmm4\n"
                       "vcvtps2pd %%ymm30, %%zmm5\n"
                       GEOMETRY_WIDENED_BY_INTEGERS("2", "3")
                       "vcvtps2pd %%ymm30, %%zmm6\n"
                       "vcvtps2pd %%ymm30, %%zmm7\n"
                       : GEOMETRY_WIDENING_OPERANDS);
        },
        4);
#undef GEOMETRY_WIDENING_OPERANDS
#undef GEOMETRY_WIDENED_BY_INTEGERS
    // clang-format on
    // One float division at a time, as the single operations' true
    // divisions run (a double quotient of two floats rounded to float is the
    // float quotient, which the compiler computes so), four float lanes at a
    // time, and one and two double lanes: eight independent ones each, of
    // 1.5 by 1.
#define GEOMETRY_EIGHT_DIVISIONS(instruction, type)                    \
  NanosecondsEach(                                                     \
      [] {                                                             \
        type x[8] = {1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5};          \
        const type one = 1.0;                                          \
        asm volatile(instruction                                       \
                     " %8, %0\n" instruction " %8, %1\n" instruction   \
                     " %8, %2\n" instruction " %8, %3\n" instruction   \
                     " %8, %4\n" instruction " %8, %5\n" instruction   \
                     " %8, %6\n" instruction " %8, %7\n"               \
                     : "+x"(x[0]), "+x"(x[1]), "+x"(x[2]), "+x"(x[3]), \
                       "+x"(x[4]), "+x"(x[5]), "+x"(x[6]), "+x"(x[7])  \
                     : "x"(one));                                      \
      },                                                               \
      8)
    // (A scalar's upper lanes in the register are 0, so that divps and
    // divpd divide 0 by 0 there: a NaN, which takes no longer.)
    const double divide = GEOMETRY_EIGHT_DIVISIONS("divss", float);
    const double divide_four = GEOMETRY_EIGHT_DIVISIONS("divps", float);
    const double divide_double = GEOMETRY_EIGHT_DIVISIONS("divsd", double);
    const double divide_two = GEOMETRY_EIGHT_DIVISIONS("divpd", double);
#undef GEOMETRY_EIGHT_DIVISIONS
    std::printf(
        "ns each: multiply-add %.3f, float to double %.3f, double to float "
        "%.3f; a multiply-add and a conversion side by side %.3f per pair; "
        "permutation %.3f; a permutation and a conversion side by side %.3f "
        "per pair; shuffle within lanes %.3f; a shuffle within lanes and a "
        "conversion side by side %.3f per pair; a multiply-add, a conversion "
        "and a shuffle within lanes side by side %.3f per three; a "
        "permutation and a multiply-add side by side %.3f per pair; extraction "
        "of a half %.3f; an extraction and a multiply-add side by side %.3f "
        "per pair; a double loaded into all lanes %.3f; a multiply-add, a "
        "conversion and such a load side by side %.3f per three; eight floats "
        "widened by integer operations %.3f; eight so and eight by a "
        "conversion side by side %.3f per pair; division of "
        "a float %.3f, of four float lanes %.3f, of a double %.3f, of two "
        "double lanes %.3f\n",
        fma, widen, narrow, both, permute, permute_and_widen, shuffle,
        shuffle_and_widen, all_three, permute_and_fma, extract, extract_and_fma,
        broadcast_load, broadcast_fma_and_widen, widen_by_integers,
        widen_by_integers_and_conversions, divide, divide_four, divide_double,
        divide_two);
  }
}
