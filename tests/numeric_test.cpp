#include "geometry/numeric.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/trigonometry.h"
#include "tests/bits.h"

namespace {

using geometry::LeftToRight;
using geometry::Pairwise;
using geometry::SingleAcos;
using geometry::SingleCos;
using geometry::SingleSin;
using geometry_test::kInf;
using geometry_test::kNaN;

// Terms on which each named order gives its own sum: 2^60 and -2^60 cancel
// only where they are added first.
TEST(Orders, AddInTheOrderTheirNamesSay) {
  const double big = 0x1p60, one = 1.0;
  EXPECT_EQ(LeftToRight(big, -big, one), 1.0);
  EXPECT_EQ(LeftToRight(one, big, -big), 0.0);
  EXPECT_EQ(LeftToRight(big, -big, one, one), 2.0);
  EXPECT_EQ(LeftToRight(one, big, -big, one), 1.0);
  EXPECT_EQ(Pairwise(one, big, -big, one), 0.0);
  EXPECT_EQ(Pairwise(big, -big, one, one), 2.0);
}

struct TrigonometryCase {
  const char* name;
  float x, sine, cosine, arc_cosine;
};

// Values worked out independently: sin and cos of a float near pi or pi/2
// are the distance to it, the arc cosines of 0, 1/2 and -1 are pi/2, pi/3 and
// pi rounded to float, the tiny arguments follow from the series; the values
// at 1e38 are those of glibc, which the exhaustive comparison matches on
// every float.
TEST(SingleSinCosAcos, KnownValuesAndSpecialArguments) {
  const TrigonometryCase cases[] = {
      {"zero", 0.0f, 0.0f, 1.0f, 1.57079637f},
      {"minus zero keeps its sign in the sine", -0.0f, -0.0f, 1.0f,
       1.57079637f},
      {"pi as a float: sin is pi less the float", 3.14159274f, -8.74227766e-08f,
       -1.0f, kNaN},
      {"pi/2 as a float", 1.57079637f, 1.0f, -4.37113883e-08f, kNaN},
      {"one half", 0.5f, 0.47942555f, 0.87758255f, 1.04719758f},
      {"minus one half", -0.5f, -0.47942555f, 0.87758255f, 2.09439516f},
      {"one, where the arc cosine is exactly 0", 1.0f, 0.841470957f,
       0.540302277f, 0.0f},
      {"minus one", -1.0f, -0.841470957f, 0.540302277f, 3.14159274f},
      // Below 2^-12 the sine rounds to the argument and the cosine to 1.
      {"just below 2^-12", 0x1.fffffep-13f, 0x1.fffffep-13f, 1.0f, 1.57055223f},
      {"a subnormal", 1e-40f, 1e-40f, 1.0f, 1.57079637f},
      // Beyond 2^20 the reduction takes 1,216 bits of 2/pi.
      {"1e38", 1e38f, 0x1.fa73c4p-1f, 0x1.2cab9ap-3f, kNaN},
      {"-1e38", -1e38f, -0x1.fa73c4p-1f, 0x1.2cab9ap-3f, kNaN},
      {"infinity", kInf, kNaN, kNaN, kNaN},
      {"NaN", kNaN, kNaN, kNaN, kNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_SAME(SingleSin(c.x), c.sine);
    EXPECT_SAME(SingleCos(c.x), c.cosine);
    EXPECT_SAME(SingleAcos(c.x), c.arc_cosine);
    const auto both = geometry::detail::SingleSineAndCosine(c.x);
    EXPECT_SAME(both.sine, c.sine);
    EXPECT_SAME(both.cosine, c.cosine);
  }
}

// The sine and cosine of doubles for the projection, correctly rounded:
// each expected value is the nearest double to the exact value, from exact
// rational arithmetic. The C library's differ on about 0.14 % of angles.
TEST(SineAndCosineOfDoubles, AreCorrectlyRounded) {
  struct Case {
    double x, sine, cosine;
  };
  const Case cases[] = {
      {0x1.39850a2563442p-1, 0x1.264a6849aabd3p-1, 0x1.a2f8abe06bf5p-1},
      {0x1.6be017bc7ec13p-1, 0x1.4e02202d74badp-1, 0x1.840caf4dd82f6p-1},
      {0x1.afe8607fde992p-3, 0x1.acb6991b1487fp-3, 0x1.f4a808568850ep-1},
      {0x1.c3cd7f43c661cp-15, 0x1.c3cd7f401c39bp-15, 0x1.fffffff38a893p-1},
      {-0x1.8bc9d37209b0ep-17, -0x1.8bc9d371e245dp-17, 0x1.ffffffff6705ep-1},
      {0x1.b339439e8bc8p-31, 0x1.b339439e8bc8p-31, 0x1p+0},
      {-0x1.aeb70673e29cbp+587, -0x1.f1c41148c9457p-1, 0x1.df8d422aeed0bp-3},
      {0x1.cd6513d02befep+443, -0x1.d716d6ab6f139p-1, -0x1.9117e0b414f01p-2},
      {-0.0, -0.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    double sine, cosine;
    geometry::detail::SineAndCosine(c.x, sine, cosine);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sine),
              std::bit_cast<std::uint64_t>(c.sine));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(cosine),
              std::bit_cast<std::uint64_t>(c.cosine));
  }
  double sine, cosine;
  geometry::detail::SineAndCosine(std::numeric_limits<double>::infinity(), sine,
                                  cosine);
  EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine));
}

}  // namespace

namespace geometry_rounding_test {

using geometry::detail::CertainRounding;
using geometry::detail::Kept;

double WithLowBits(double y, std::uint64_t low) {
  return std::bit_cast<double>(
      (std::bit_cast<std::uint64_t>(y) & ~std::uint64_t{0x1FFFFFFF}) | low);
}

// The fast evaluations trust a rounding only where every double within
// 2^10 units of y rounds to the same float: the edges of the band around a
// tie (bits 0x10000000 below a float's precision), and the ends of the range
// of normal floats.
TEST(CertainRounding, TrustsOnlyRoundingsFarFromATie) {
  struct Case {
    double y;
    bool certain;
  };
  const double y = 1.2345;
  const Case cases[] = {{WithLowBits(y, 0x0FFFEFFF), true},
                        {WithLowBits(y, 0x0FFFF000), false},
                        {WithLowBits(y, 0x10000000), false},
                        {WithLowBits(y, 0x10000FFF), false},
                        {WithLowBits(y, 0x10001000), true},
                        {WithLowBits(-y, 0x10000800), false},
                        {WithLowBits(y, 0), true},
                        {0x1p-126, true},
                        {0x1.fffffep-127, false},
                        {0.0, false},
                        {WithLowBits(0x1.fffffep127, 0x0FFFF800), false},
                        {0x1.fffffep127, true},
                        {0x1p128, false},
                        {std::numeric_limits<double>::infinity(), false},
                        {kNaN, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(CertainRounding<Kept>(c.y).certain, c.certain) << c.y;
  }
  // Where it is trusted, every double within 2^10 units on either side gives
  // the same float.
  std::uint64_t state = 12345;
  for (int i = 0; i < 100000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double v =
        std::bit_cast<double>((state >> 12) | (std::uint64_t{0x3FF} << 52));
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(
        WithLowBits(v, 0x0FFFE000 + (state >> 50) % 0x4000));
    const auto rounding = CertainRounding<Kept>(std::bit_cast<double>(bits));
    if (!rounding.certain) continue;
    EXPECT_EQ(static_cast<float>(std::bit_cast<double>(bits - 1024)),
              rounding.value);
    EXPECT_EQ(static_cast<float>(std::bit_cast<double>(bits + 1024)),
              rounding.value);
  }
}

}  // namespace geometry_rounding_test
