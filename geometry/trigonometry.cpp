// The library's sine, cosine and arc cosine. For every float argument each
// gives the float of the correctly rounded double of the true value, which
// is what glibc's double-precision functions, rounded to float, give on
// every float argument (tools/exhaustive_trigonometry.cpp compares all 2^32);
// for Matrix4::Perspective, the correctly rounded sine and cosine of a
// double. No function of the platform's C library is called, so the results
// are the same on every platform.
//
// Each function evaluates fast first (geometry/trigonometry.h, or a table for
// the doubles), which settles all but about one argument in a thousand; the
// rest, and the arguments the fast evaluation does not cover, are evaluated
// in double-double arithmetic after an argument reduction exact for every
// argument (the bits of 2/pi, Payne and Hanek's method), to a relative error
// near 2^-100, then rounded to double and to float.
#include "geometry/trigonometry.h"

#include <cstdint>
#include <limits>

#if defined(GEOMETRY_PLATFORM_TRIGONOMETRY_FOR_TESTING)
#include <cmath>
#endif

#include "geometry/numeric.h"

namespace geometry {
namespace detail {
namespace {

// A value hi + lo, |lo| at most half a unit in the last place of hi.
struct DoubleDouble {
  double hi, lo;
};

struct SineCosine {
  DoubleDouble sine, cosine;
};

// sin and cos of a point of the table, each as a leading part of 27 bits and
// the rest.
struct TableEntry {
  double sine, sine_rest, cosine, cosine_rest;
};

// The tables, from exact rational arithmetic.

// The bits of 2/pi after the point, 32 to a word, the first word's top bit
// being the first bit.
constexpr std::uint32_t kTwoOverPi[] = {
    0xA2F9836Eu, 0x4E441529u, 0xFC2757D1u, 0xF534DDC0u, 0xDB629599u,
    0x3C439041u, 0xFE5163ABu, 0xDEBBC561u, 0xB7246E3Au, 0x424DD2E0u,
    0x06492EEAu, 0x09D1921Cu, 0xFE1DEB1Cu, 0xB129A73Eu, 0xE88235F5u,
    0x2EBB4484u, 0xE99C7026u, 0xB45F7E41u, 0x3991D639u, 0x835339F4u,
    0x9C845F8Bu, 0xBDF9283Bu, 0x1FF897FFu, 0xDE05980Fu, 0xEF2F118Bu,
    0x5A0A6D1Fu, 0x6D367ECFu, 0x27CB09B7u, 0x4F463F66u, 0x9E5FEA2Du,
    0x7527BAC7u, 0xEBE5F17Bu, 0x3D0739F7u, 0x8A5292EAu, 0x6BFB5FB1u,
    0x1F8D5D08u, 0x56033046u, 0xFC7B6BABu,
};
// pi / 2 as a double-double.
constexpr DoubleDouble kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
// 1 / n!, as double-doubles.
constexpr DoubleDouble kInverseFactorial[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
    {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},
    {0x1.434d2e783f5bcp-113, 0x1.0b87b91be9affp-167},
};
// The coefficients of asin t = t (1 + a1 z + a2 z^2 + ...), z = t^2:
// a_n = (2n)! / (4^n (n!)^2 (2n + 1)), as double-doubles.
constexpr DoubleDouble kArcSineSeries[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.3333333333333p-4, 0x1.999999999999ap-59},
    {0x1.6db6db6db6db7p-5, -0x1.2492492492492p-60},
    {0x1.f1c71c71c71c7p-6, 0x1.c71c71c71c71cp-62},
    {0x1.6e8ba2e8ba2e9p-6, -0x1.1745d1745d174p-60},
    {0x1.1c4ec4ec4ec4fp-6, -0x1.d89d89d89d89ep-61},
    {0x1.c99999999999ap-7, -0x1.999999999999ap-61},
    {0x1.7a87878787878p-7, 0x1.e1e1e1e1e1e1ep-61},
    {0x1.3fde50d79435ep-7, 0x1.435e50d79435ep-61},
    {0x1.12ef3cf3cf3cfp-7, 0x1.e79e79e79e79ep-62},
    {0x1.df3bd37a6f4dfp-8, -0x1.90b21642c8591p-62},
    {0x1.a6863d70a3d71p-8, -0x1.70a3d70a3d70ap-62},
    {0x1.782dda12f684cp-8, -0x1.2f684bda12f68p-63},
    {0x1.51ba308d3dcb1p-8, -0x1.cb08d3dcb08d4p-62},
    {0x1.31683bdef7bdfp-8, -0x1.0842108421084p-65},
    {0x1.15ee9d45d1746p-8, -0x1.745d1745d1746p-63},
    {0x1.fcaf8fb6db6dbp-9, 0x1.b6db6db6db6dbp-63},
    {0x1.d3d2a8e0dd67dp-9, -0x1.d67c8a60dd67dp-63},
    {0x1.b026f57b13b14p-9, -0x1.3b13b13b13b14p-63},
    {0x1.90cb77f60c7cep-9, 0x1.8f9c18f9c18fap-66},
    {0x1.750de64d7d05fp-9, 0x1.05f417d05f418p-63},
    {0x1.5c5f56efaaaabp-9, -0x1.5555555555555p-63},
    {0x1.464c0950f7d47p-9, -0x1.882b931057262p-64},
    {0x1.3275586c5f2f0p-9, 0x1.4e5e0a72f0539p-63},
    {0x1.208d3570ae5a6p-9, -0x1.6969696969697p-63},
    {0x1.1052bc5fa960ap-9, -0x1.5bc609a90e7d9p-63},
    {0x1.018f963c229bfp-9, -0x1.4f2094f2094f2p-64},
    {0x1.e82be60d9127ep-10, -0x1.f7047dc11f704p-65},
    {0x1.cf7dea5b6e830p-10, -0x1.15b1e5f75270dp-64},
    {0x1.b8d2e5667ce6cp-10, 0x1.0c9714fbcda3bp-66},
    {0x1.a3f1ef82137eep-10, 0x1.c71c71c71c71cp-65},
    {0x1.90a9f747db95dp-10, -0x1.6a56a56a56a57p-65},
    {0x1.7ed079ed4c037p-10, -0x1.03d226357e16fp-66},
    {0x1.6e40790442038p-10, 0x1.a6f4de9bd37a7p-67},
    {0x1.5ed9a0bd901b6p-10, -0x1.040e6c2b4481dp-64},
    {0x1.507f94c2470bdp-10, 0x1.56070381c0e07p-65},
    {0x1.43195bf54e5d7p-10, -0x1.b9e4b17e4b17ep-64},
    {0x1.3690e51f04536p-10, 0x1.9d9745d1745d1p-64},
    {0x1.2ad29fcd49d54p-10, 0x1.82fbf309b8b57p-64},
    {0x1.1fcd25ae4a26ep-10, 0x1.ca730fcd6e9e0p-65},
    {0x1.1570f16ece10ap-10, 0x1.a9e4bf3a9a378p-64},
    {0x1.0bb020bc1eaa0p-10, 0x1.8c4b078787878p-64},
    {0x1.027e3f7fcd8bfp-10, 0x1.67f632c234f73p-64},
    {0x1.f3a03591c2915p-11, 0x1.22b2be05c0b81p-65},
    {0x1.e337343f5c1f5p-11, 0x1.ef13d589d89d9p-65},
    {0x1.d3af3c78ce2e4p-11, 0x1.8eec64a5294a5p-68},
    {0x1.c4f7c88f08b5ep-11, 0x1.4d45526bca1afp-66},
    {0x1.b701d9e1f038ep-11, -0x1.2bb23e09fab8cp-65},
    {0x1.a9bfcd93a26fdp-11, 0x1.437ecd445d174p-67},
    {0x1.9d2536c99619ap-11, -0x1.fd25b093f5dc8p-70},
    {0x1.9126bdad380c3p-11, -0x1.b9945c5ec813ep-65},
};
// sin and cos of j / 64, j = 0 ... 51: each a part of 27 bits, so that its
// product with 26 bits is exact, and the rest.
constexpr TableEntry kSineCosineTable[] = {
    {0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.fffaaac000000p-7, -0x1.11112b12ab63ap-35, 0x1.fff0000000000p-1,
     0x1.55549f4a28a28p-29},
    {0x1.ffeaab0000000p-6, -0x1.11179173501bfp-34, 0x1.ffc0014000000p-1,
     0x1.5527d2b12aedbp-29},
    {0x1.7fdc010000000p-5, 0x1.97dd454cc8417p-36, 0x1.ff7006c000000p-1,
     -0x1.033098b3b5606p-36},
    {0x1.ffaaaf0000000p-5, -0x1.12b1254b45b4dp-33, 0x1.ff00154000000p-1,
     0x1.49f4d34ca0e1fp-29},
    {0x1.3facb14000000p-4, -0x1.2e8aa56486455p-32, 0x1.fe70340000000p-1,
     0x1.29ef6ee340bcdp-29},
    {0x1.7f70104000000p-4, -0x1.b55e37ca07a5dp-33, 0x1.fdc06c0000000p-1,
     -0x1.0328c96737ea5p-30},
    {0x1.bf1b784000000p-4, 0x1.68391d7a46107p-32, 0x1.fcf0c80000000p-1,
     0x1.d33623d47af0ep-34},
    {0x1.feaaef0000000p-4, -0x1.7911ca35f9658p-32, 0x1.fc01554000000p-1,
     -0x1.82a42c925c32cp-29},
    {0x1.1f0d3d8000000p-3, -0x1.40c5456ef950ap-33, 0x1.faf2228000000p-1,
     -0x1.c3b42d0a95671p-29},
    {0x1.3eb312c000000p-3, 0x1.759b2d47d666bp-33, 0x1.f9c340c000000p-1,
     -0x1.833bd78e9253ep-29},
    {0x1.5e44fd0000000p-3, -0x1.7b64356f44306p-33, 0x1.f874c30000000p-1,
     -0x1.e1130a7194538p-29},
    {0x1.7dc1030000000p-3, -0x1.14352ba952bc7p-33, 0x1.f706be0000000p-1,
     -0x1.84c791698c80cp-31},
    {0x1.9d252d0000000p-3, 0x1.9d86246710f60p-32, 0x1.f57948c000000p-1,
     0x1.fecf2e3c741a8p-30},
    {0x1.bc6f850000000p-3, -0x1.239e6698f96a5p-31, 0x1.f3cc7c4000000p-1,
     -0x1.30ba484868eb5p-31},
    {0x1.db9e160000000p-3, -0x1.2968c132e20d7p-33, 0x1.f200730000000p-1,
     0x1.0cc93e6e50106p-30},
    {0x1.faaeed4000000p-3, 0x1.e62aed7513bd8p-32, 0x1.f0154a0000000p-1,
     -0x1.0422bd161f0b3p-30},
    {0x1.0cd00d0000000p-2, -0x1.0c9bca67ec283p-30, 0x1.ee0b1fc000000p-1,
     -0x1.f8772037fa470p-32},
    {0x1.1c37d64000000p-2, 0x1.8d70eca303b7fp-31, 0x1.ebe2150000000p-1,
     -0x1.1220b0817cf89p-30},
    {0x1.2b8ddc4000000p-2, 0x1.f5a4f9155389ap-33, 0x1.e99a4c4000000p-1,
     -0x1.60c9f52264b1cp-31},
    {0x1.3ad1298000000p-2, -0x1.2c584ffefc2abp-31, 0x1.e733ea0000000p-1,
     0x1.93d3fa6f5d32bp-33},
    {0x1.4a00c9c000000p-2, -0x1.e185bf3ee22cap-31, 0x1.e4af14c000000p-1,
     -0x1.ab76c8b465017p-30},
    {0x1.591bca0000000p-2, -0x1.7429a341c5a2ap-32, 0x1.e20bf48000000p-1,
     0x1.acd6c0f4cfa8ap-29},
    {0x1.682138c000000p-2, -0x1.c728097622481p-30, 0x1.df4ab40000000p-1,
     -0x1.4278a278b62a0p-29},
    {0x1.7710254000000p-2, 0x1.764213d22a51ap-30, 0x1.dc6b7ec000000p-1,
     -0x1.9a9bb7d699371p-31},
    {0x1.85e7a14000000p-2, -0x1.7d96b69d6fc59p-30, 0x1.d96e830000000p-1,
     -0x1.1cac47004f215p-30},
    {0x1.94a6be8000000p-2, 0x1.f546c4a58c7b0p-30, 0x1.d653f08000000p-1,
     -0x1.837f80bb11b22p-30},
    {0x1.a34c91c000000p-2, 0x1.8a1993cb9de39p-31, 0x1.d31bf8c000000p-1,
     0x1.8d7c063cc1ba6p-29},
    {0x1.b1d8304000000p-2, 0x1.3216169476f4dp-30, 0x1.cfc6cfc000000p-1,
     -0x1.ad52609d292acp-29},
    {0x1.c048b18000000p-2, -0x1.3afd737300cc5p-32, 0x1.cc54aa4000000p-1,
     -0x1.4d68d1eb11e9dp-29},
    {0x1.ce9d2e4000000p-2, -0x1.5ad7092fc8a13p-33, 0x1.c8c5bf8000000p-1,
     0x1.9c35086acf468p-30},
    {0x1.dcd4c14000000p-2, 0x1.329c9a43531b8p-30, 0x1.c51a48c000000p-1,
     -0x1.d3a28846eed0fp-31},
    {0x1.eaee874000000p-2, 0x1.2c17bfa1d92f1p-32, 0x1.c152808000000p-1,
     -0x1.a482b06248445p-29},
    {0x1.f8e99e8000000p-2, -0x1.2a86d1cc4d5eap-31, 0x1.bd6ea30000000p-1,
     0x1.0294f52637799p-29},
    {0x1.0362938000000p-1, 0x1.c69954b49cca2p-29, 0x1.b96eef0000000p-1,
     -0x1.4ef7e3eba5c34p-30},
    {0x1.0a40220000000p-1, -0x1.61efff5bd90e8p-29, 0x1.b553a40000000p-1,
     0x1.0c104e0c7fbcap-29},
    {0x1.110d0c4000000p-1, 0x1.6d3876ec8c4ccp-30, 0x1.b11d040000000p-1,
     0x1.62a4c623baac4p-29},
    {0x1.17c8e60000000p-1, -0x1.a2249fd94351ep-30, 0x1.accb528000000p-1,
     -0x1.09621a9c1255dp-29},
    {0x1.1e73434000000p-1, -0x1.c9a8b3dbab80bp-29, 0x1.a85ed44000000p-1,
     -0x1.183fa5cc83f39p-30},
    {0x1.250bb94000000p-1, -0x1.0ee8898570bf7p-30, 0x1.a3d7d04000000p-1,
     -0x1.5a8462b46dd76p-30},
    {0x1.2b91dec000000p-1, -0x1.77bde27e8dc77p-29, 0x1.9f368ec000000p-1,
     0x1.912f84b8b7fcfp-29},
    {0x1.32054b0000000p-1, 0x1.48bc4f7dad082p-29, 0x1.9a7b5a4000000p-1,
     -0x1.2b35d746e981ap-30},
    {0x1.3865974000000p-1, 0x1.58a0ab778292bp-31, 0x1.95a67e0000000p-1,
     0x1.963f97a0812efp-34},
    {0x1.3eb25d4000000p-1, -0x1.26558c1be570ep-30, 0x1.90b8478000000p-1,
     0x1.376bdb780a77bp-31},
    {0x1.44eb380000000p-1, 0x1.cf386ab04a4f8p-29, 0x1.8bb105c000000p-1,
     -0x1.a236ff9e707f0p-29},
    {0x1.4b0fc48000000p-1, -0x1.55489efef25fbp-29, 0x1.869108c000000p-1,
     0x1.77a6c62671ffcp-29},
    {0x1.511f9fc000000p-1, 0x1.7b351ba8fc5e8p-29, 0x1.8158a30000000p-1,
     0x1.916d5ce21746fp-29},
    {0x1.571a698000000p-1, -0x1.92a64cf1bde26p-29, 0x1.7c08280000000p-1,
     -0x1.ec356238e7adbp-30},
    {0x1.5cffc18000000p-1, -0x1.4070f29a4d324p-29, 0x1.769fec8000000p-1,
     -0x1.aadee11827d5dp-29},
    {0x1.62cf498000000p-1, 0x1.21ac7884899ebp-29, 0x1.7120470000000p-1,
     -0x1.62261ebda4f5bp-31},
    {0x1.6888a50000000p-1, -0x1.ecb4d15adf4dep-29, 0x1.6b898fc000000p-1,
     -0x1.6104a2dd4a70fp-29},
    {0x1.6e2b77c000000p-1, 0x1.02f78378c6b3dp-31, 0x1.65dc1fc000000p-1,
     0x1.eb8cb9f341f26p-29},
};

// pi / 2 in three doubles, the first two of 33 bits, so that their products
// with an integer below 2^20 are exact; and pi.
constexpr double kHalfPiParts[3] = {0x1.921fb54400000p+0, 0x1.0b4611a600000p-34,
                                    0x1.3198a2e037073p-69};
constexpr DoubleDouble kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

// The error-free transformations, exact in IEEE double arithmetic as the
// library is compiled (no contraction into multiply-adds).

// a + b exactly.
GEOMETRY_ALWAYS_INLINE inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly, for |a| >= |b|.
GEOMETRY_ALWAYS_INLINE inline DoubleDouble FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a = high + low, high of 26 bits (Veltkamp's splitting).
void Split(double a, double& high, double& low) {
  const double c = 134217729.0 * a;
  high = c - (c - a);
  low = a - high;
}

// a * b exactly (Dekker's product).
DoubleDouble TwoProduct(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

GEOMETRY_ALWAYS_INLINE inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = TwoSum(a.hi, b.hi);
  return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

GEOMETRY_ALWAYS_INLINE inline DoubleDouble Add(DoubleDouble a, double b) {
  const DoubleDouble s = TwoSum(a.hi, b);
  return FastTwoSum(s.hi, s.lo + a.lo);
}

DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = TwoProduct(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DoubleDouble Negated(DoubleDouble a) { return {-a.hi, -a.lo}; }

// The square root of w >= 0 as a double-double.
DoubleDouble SquareRoot(double w) {
  const double s = StandardSqrt(w);
  if (s == 0.0) return {0.0, 0.0};
  const DoubleDouble square = TwoProduct(s, s);
  return FastTwoSum(s, ((w - square.hi) - square.lo) / (2.0 * s));
}

// Whether v, within e of its value, rounds to one double (then v.hi).
GEOMETRY_ALWAYS_INLINE inline bool Settled(DoubleDouble v, double e) {
  return v.hi + (v.lo - e) == v.hi + (v.lo + e);
}

// x = r + quadrant * pi / 2 for a positive finite double x, |r| <= pi / 4,
// r = x itself for x <= pi / 4 (the window below needs x above it),
// r within 2^-137 whatever the size of x (Payne and Hanek): x = m 2^e, m an
// integer below 2^53, meets a window of 192 bits of 2/pi that starts where
// the bits before it can give only multiples of 4, and the product's bits
// after its point are the fraction of x 2/pi.
struct Reduced {
  DoubleDouble r;
  unsigned quadrant;
};

// 32 bits of 2/pi from bit `first` (the first after the point is bit 1).
std::uint32_t TwoOverPiBits(int first) {
  const int word = (first - 1) / 32, offset = (first - 1) % 32;
  if (offset == 0) return kTwoOverPi[word];
  return (kTwoOverPi[word] << offset) | (kTwoOverPi[word + 1] >> (32 - offset));
}

// Bits lowest .. lowest + 31 of the eight-word number p, least significant
// word first.
std::uint32_t Chunk(const std::uint32_t (&p)[8], int lowest) {
  const int word = lowest >> 5, offset = lowest & 31;
  const std::uint64_t pair =
      static_cast<std::uint64_t>(p[word]) |
      (word + 1 < 8 ? static_cast<std::uint64_t>(p[word + 1]) << 32 : 0u);
  return static_cast<std::uint32_t>(pair >> offset);
}

[[gnu::noinline]] Reduced ReduceLarge(double x) {
  if (x <= 0x1.921fb54442d18p-1) return {{x, 0.0}, 0};  // within pi/4
  const std::uint64_t bits = BitCast<std::uint64_t>(x);
  const int exponent = static_cast<int>(bits >> 52);
  const std::uint64_t m =
      (bits & 0xFFFFFFFFFFFFFu) | (exponent != 0 ? 0x10000000000000u : 0u);
  const int e = (exponent != 0 ? exponent : 1) - 1075;  // x = m 2^e
  const int first = e - 1 > 1 ? e - 1 : 1;
  std::uint32_t window[6];  // least significant word first
  for (int k = 0; k < 6; ++k) window[5 - k] = TwoOverPiBits(first + 32 * k);
  const std::uint64_t factor[2] = {m & 0xFFFFFFFFu, m >> 32};
  std::uint32_t product[8] = {};
  for (int i = 0; i < 6; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      const std::uint64_t t =
          static_cast<std::uint64_t>(window[i]) * factor[j] + product[i + j] +
          carry;
      product[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    for (int k = i + 2; k < 8 && carry != 0; ++k) {
      const std::uint64_t t = product[k] + carry;
      product[k] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
  }
  // product 2^(e - first - 191) is x 2/pi less a multiple of 4: its point
  // lies below bit `point`.
  const int point = first + 191 - e;
  unsigned quadrant = Chunk(product, point) & 3u;
  std::uint32_t fraction[4];  // most significant first
  for (int k = 0; k < 4; ++k)
    fraction[k] = Chunk(product, point - 32 * (k + 1));
  double sign = 1.0;
  if ((fraction[0] >> 31) != 0) {
    // Past one half: r is negative, measured from the next quadrant.
    quadrant = (quadrant + 1) & 3u;
    sign = -1.0;
    std::uint64_t carry = 1;
    for (int k = 3; k >= 0; --k) {
      const std::uint64_t t = static_cast<std::uint64_t>(~fraction[k]) + carry;
      fraction[k] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
  }
  DoubleDouble f = {fraction[0] * 0x1p-32, 0.0};
  f = Add(f, fraction[1] * 0x1p-64);
  f = Add(f, fraction[2] * 0x1p-96);
  f = Add(f, fraction[3] * 0x1p-128);
  const DoubleDouble r = Multiply(f, kHalfPi);
  return {{sign * r.hi, sign * r.lo}, quadrant};
}

// sin r and cos r, |r| <= pi / 4, by their Taylor series to r^27 and r^28,
// in double-double arithmetic.
SineCosine AccurateSineCosine(DoubleDouble r) {
  const DoubleDouble z = Multiply(r, r);
  const auto term = [](int n) {
    return (n / 2) % 2 == 0 ? kInverseFactorial[n]
                            : Negated(kInverseFactorial[n]);
  };
  DoubleDouble s = term(27), c = term(28);
  for (int k = 12; k >= 0; --k) s = Add(Multiply(s, z), term(2 * k + 1));
  for (int k = 13; k >= 0; --k) c = Add(Multiply(c, z), term(2 * k));
  return {Multiply(s, r), c};
}

// sin(r + quadrant * pi / 2) from sin r and cos r.
DoubleDouble InQuadrant(const SineCosine& sc, unsigned quadrant) {
  const DoubleDouble v = (quadrant & 1u) != 0 ? sc.cosine : sc.sine;
  return (quadrant & 2u) != 0 ? Negated(v) : v;
}

// The float of the correctly rounded double of a value known to about 2^-100.
float ToFloat(DoubleDouble v) { return Kept::Rounded(v.hi + v.lo); }

// sin(x + quarter_turns * pi / 2) for a float x, |x| >= 2^-12. Out of line,
// as every path that the fast evaluation leaves open: the fast path then
// needs no registers saved and no frame of its own.
template <unsigned quarter_turns>
[[gnu::noinline]] float AccurateShiftedSine(float x) {
  const Reduced reduced = ReduceLarge(x < 0.0f ? -Wide(x) : Wide(x));
  const float y = ToFloat(InQuadrant(AccurateSineCosine(reduced.r),
                                     reduced.quadrant + quarter_turns));
  return quarter_turns == 0 && x < 0.0f ? -y : y;
}

// ShiftedSine for |x| = a > 2^20.
template <unsigned quarter_turns>
[[gnu::noinline]] float LargeShiftedSine(float x, double a) {
  if (!(a < 0x1p128)) return x - x;  // infinite or NaN: NaN
  const Reduced reduced = ReduceLarge(a);
  const unsigned quadrant = reduced.quadrant + quarter_turns;
  const Rounding fast = SineRounding<Kept>(reduced.r.hi, quadrant);
  const float y =
      fast.certain
          ? fast.value
          : ToFloat(InQuadrant(AccurateSineCosine(reduced.r), quadrant));
  return quarter_turns == 0 && x < 0.0f ? -y : y;
}

template <unsigned quarter_turns>
float ShiftedSine(float x) {
  const double w = Wide(x);
  const double a = w < 0.0 ? -w : w;
  if (a < kSmallestFastAngle) return quarter_turns == 0 ? x : 1.0f;
  if (a <= kLargestFastAngle) {
    const Reduction reduced = Reduce<quarter_turns>(w, a);
    const Rounding y = SineRounding<Kept>(reduced.r, reduced.quadrant);
    return y.certain ? y.value : AccurateShiftedSine<quarter_turns>(x);
  }
  return LargeShiftedSine<quarter_turns>(x, a);
}

// asin t = t + t z P(z) for |t| <= 1/2, z = t^2: P the degree-9 polynomial
// that meets the series at nodes near Chebyshev's on [0, 1/4] (relative
// error of asin below 2^-46), in Estrin's scheme.
double ArcSinePolynomial(double z) {
  constexpr double p[10] = {0x1.5555555554f05p-3,  0x1.33333335a9cd6p-4,
                            0x1.6db6d8e71341bp-5,  0x1.f1c81c59ea537p-6,
                            0x1.6e72146fda298p-6,  0x1.1dc2ef64004a1p-6,
                            0x1.b02442413f51bp-7,  0x1.00d47e7966efep-6,
                            -0x1.815314c8647d6p-9, 0x1.c93a92d53b1e7p-6};
  const double z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const double q0 = p[0] + z * p[1], q1 = p[2] + z * p[3];
  const double q2 = p[4] + z * p[5], q3 = p[6] + z * p[7];
  const double q4 = p[8] + z * p[9];
  return ((q0 + z2 * q1) + z4 * (q2 + z2 * q3)) + z8 * q4;
}

// The arc sine of t, |t| <= 1/2, z = t^2, by its series to z^51, in
// double-double arithmetic.
DoubleDouble AccurateArcSine(DoubleDouble t, double z) {
  DoubleDouble sum = kArcSineSeries[51];
  for (int n = 50; n >= 0; --n) {
    sum = Add(Multiply(sum, DoubleDouble{z, 0.0}), kArcSineSeries[n]);
  }
  return Multiply(sum, t);
}

// acos w, -1 <= w <= 1, accurately.
[[gnu::noinline]] float AccurateArcCosine(double w) {
  DoubleDouble v;
  if (w >= -0.5 && w <= 0.5) {
    v = Add(kHalfPi, Negated(AccurateArcSine({w, 0.0}, w * w)));
  } else {
    const double z = ((w > 0.0 ? 1.0 - w : 1.0 + w) * 0.5);
    const DoubleDouble asin = AccurateArcSine(SquareRoot(z), z);
    const DoubleDouble twice = {2.0 * asin.hi, 2.0 * asin.lo};
    v = w > 0.0 ? twice : Add(kPi, Negated(twice));
  }
  return ToFloat(v);
}

// The arc cosine of w, -1 <= w <= 1: pi/2 - asin(w) for |w| <= 1/2, else
// 2 asin(sqrt(z)) or pi - 2 asin(sqrt(z)) with z = (1 - |w|) / 2, exact;
// each as base + factor (t z P(z)), within a relative 2^-45.
[[maybe_unused]] float ArcCosine(double w) {
  double t, z, base, factor;
  if (w >= -0.5 && w <= 0.5) {
    t = w;
    z = w * w;
    base = (kHalfPi.hi - w) + kHalfPi.lo;
    factor = -1.0;
  } else {
    z = (w > 0.0 ? 1.0 - w : 1.0 + w) * 0.5;
    t = StandardSqrt(z);
    if (w > 0.0) {
      base = 2.0 * t;
      factor = 2.0;
    } else {
      base = (kPi.hi - 2.0 * t) + kPi.lo;
      factor = -2.0;
    }
  }
  const Rounding y =
      CertainRounding<Kept>(base + factor * ((t * z) * ArcSinePolynomial(z)));
  return y.certain ? y.value : AccurateArcCosine(w);
}

// sin r and cos r, r = t + tl, 0 <= t <= pi / 4 + 2^-20, each correctly
// rounded to double, from the table of sin and cos at j / 64: with
// b = t - j / 64, |b| <= 1/128, sin r = S cos b' + C sin b' and
// cos r = C cos b' - S sin b', b' = b + tl. The leading parts S' and C' of the
// table have 27 bits, and the part bh of b on the grid of 2^-32 has 26, so
// that S' + C' bh and C' - S' bh are exact double-doubles; the rest,
// sin b' - b and cos b' - 1 included, needs only double precision. The error
// is below 2^-64 of each value; false where that leaves a rounding to double
// in doubt.
GEOMETRY_ALWAYS_INLINE inline bool TableSineCosine(double t, double tl,
                                                   double& sine,
                                                   double& cosine) {
  // Adding 1.5 * 2^52 rounds t * 64 to the integer j, adding 1.5 * 2^20
  // rounds t to the grid of 2^-32.
  const double shifted = t * 64.0 + 0x1.8p52;
  const double point = (shifted - 0x1.8p52) * 0x1p-6;
  const double on_grid = (t + 0x1.8p20) - 0x1.8p20;
  const double bh = on_grid - point, bl = t - on_grid;  // exact
  const double b = t - point;                           // exact
  const double b2 = b * b;
  // sin b' - b and cos b' - 1, to far below 2^-64.
  const double sine_tail =
      tl + b * b2 *
               (-0x1.5555555555555p-3 +
                b2 * (0x1.1111111111111p-7 - b2 * 0x1.a01a01a01a01ap-13));
  const double cosine_tail =
      b2 * (-0.5 + b2 * (0x1.5555555555555p-5 - b2 * 0x1.6c16c16c16c17p-10)) -
      tl * b;
  const TableEntry& e = kSineCosineTable[BitCast<std::uint64_t>(shifted) & 63u];
  const double sine_all = e.sine + e.sine_rest;
  const double cosine_all = e.cosine + e.cosine_rest;
  const double sine_small =
      e.sine_rest +
      (e.cosine * bl +
       (e.cosine_rest * b + (sine_all * cosine_tail + cosine_all * sine_tail)));
  const double cosine_small =
      e.cosine_rest -
      (e.sine * bl +
       (e.sine_rest * b - (cosine_all * cosine_tail - sine_all * sine_tail)));
  const DoubleDouble s0 = FastTwoSum(e.sine, e.cosine * bh);
  const DoubleDouble s = FastTwoSum(s0.hi, s0.lo + sine_small);
  const DoubleDouble c0 = FastTwoSum(e.cosine, -(e.sine * bh));
  const DoubleDouble c = FastTwoSum(c0.hi, c0.lo + cosine_small);
  sine = s.hi + s.lo;
  cosine = c.hi + c.lo;
  const bool sine_settled = Settled(s, s.hi * 0x1p-64);
  const bool cosine_settled = Settled(c, c.hi * 0x1p-64);
  return sine_settled & cosine_settled;
}

// sin x and cos x from s = sin r and c = cos r, |x| = r + quadrant * pi/2.
GEOMETRY_ALWAYS_INLINE inline void Place(double s, double c, unsigned quadrant,
                                         double x, double& sine,
                                         double& cosine) {
  const double odd_s = (quadrant & 1u) != 0 ? c : s;
  const double odd_c = (quadrant & 1u) != 0 ? -s : c;
  const double placed = (quadrant & 2u) != 0 ? -odd_s : odd_s;
  sine = x < 0.0 ? -placed : placed;
  cosine = (quadrant & 2u) != 0 ? -odd_c : odd_c;
}

// sin x and cos x for |x| the double a, accurately.
[[maybe_unused, gnu::noinline]] void AccurateSineAndCosine(double a,
                                                           double& sine,
                                                           double& cosine) {
  const Reduced reduced = ReduceLarge(a);
  const SineCosine sc = AccurateSineCosine(reduced.r);
  const DoubleDouble s = InQuadrant(sc, reduced.quadrant);
  const DoubleDouble c = InQuadrant(sc, reduced.quadrant + 1);
  sine = s.hi + s.lo;
  cosine = c.hi + c.lo;
}

}  // namespace

#if defined(GEOMETRY_PLATFORM_TRIGONOMETRY_FOR_TESTING)
// Only for showing that the determinism matrix catches a platform's own
// functions: the C library's, as the library once called them.
void SineAndCosine(double x, double& sine, double& cosine) {
  sine = std::sin(x);
  cosine = std::cos(x);
}
SingleSineCosine SeparateSineAndCosine(float x) {
  return {SingleSin(x), SingleCos(x)};
}
}  // namespace detail
float SingleSin(float x) { return static_cast<float>(std::sin(Wide(x))); }
float SingleCos(float x) { return static_cast<float>(std::cos(Wide(x))); }
float SingleAcos(float x) { return static_cast<float>(std::acos(Wide(x))); }
#else

void SineAndCosine(double x, double& sine, double& cosine) {
  const double a = x < 0.0 ? -x : x;
  if (a < 0x1p-27) {
    // sin x rounds to x and cos x to 1.
    sine = x;
    cosine = 1.0;
    return;
  }
  if (!(a <= std::numeric_limits<double>::max())) {
    sine = cosine = x - x;  // NaN
    return;
  }
  double s, c;
  if (a <= 0x1p20) {
    // a less k times pi/2 in three parts, the first two products exact (no
    // work at all for k = 0, a <= pi/4).
    const double shifted = a * 0x1.45f306dc9c883p-1 + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const DoubleDouble r =
        Add(TwoSum(a - k * kHalfPiParts[0], -(k * kHalfPiParts[1])),
            -(k * kHalfPiParts[2]));
    // Near a multiple of pi/2, where r has cancelled too many bits, the
    // accurate evaluation reduces with more of them.
    const double sign = r.hi < 0.0 ? -1.0 : 1.0;
    const double t = sign * r.hi;
    if (t > 0x1p-30 && TableSineCosine(t, sign * r.lo, s, c)) {
      Place(sign * s, c, BitCast<std::uint64_t>(shifted) & 3u, x, sine, cosine);
      return;
    }
  } else {
    const Reduced reduced = ReduceLarge(a);
    const double sign = reduced.r.hi < 0.0 ? -1.0 : 1.0;
    if (TableSineCosine(sign * reduced.r.hi, sign * reduced.r.lo, s, c)) {
      Place(sign * s, c, reduced.quadrant, x, sine, cosine);
      return;
    }
  }
  AccurateSineAndCosine(a, s, c);
  Place(s, c, 0, x, sine, cosine);
}

// The sine and cosine one at a time, where the fast evaluation of both
// leaves either open; out of line, as AccurateShiftedSine.
[[gnu::noinline]] SingleSineCosine SeparateSineAndCosine(float x) {
  return {ShiftedSine<0>(x), ShiftedSine<1>(x)};
}

}  // namespace detail

float SingleSin(float x) { return detail::ShiftedSine<0>(x); }

float SingleCos(float x) { return detail::ShiftedSine<1>(x); }

float SingleAcos(float x) {
  const double w = Wide(x);
  if (!(w >= -1.0 && w <= 1.0)) return std::numeric_limits<float>::quiet_NaN();
  return detail::ArcCosine(w);
}
#endif

}  // namespace geometry
