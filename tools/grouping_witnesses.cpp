// Finds and proves the grouping witnesses of the determinism corpus.
//
// The library fixes the order in which it adds the terms of every sum. Adding
// exact products of floats in another order changes the double result by
// about one unit in its last place, which moves the float result for well
// under one random input in a million, so random inputs cannot show a changed
// order. A grouping witness is an input on which every other order and
// grouping of one sum -- every binary tree over its terms, which includes
// each permutation added left to right and the pairwise trees -- gives
// another float than the library's order, and so another result of the
// operation.
//
// For every sum of three or more terms that an operation adds up, this
// program searches inputs of a constructed shape (terms of widely spread
// magnitude that cancel, or a float rounding midpoint that only the library's
// order of adding the small terms crosses), keeps those that separate the
// library's order from every alternative both in the sum and in the
// operation's results, and checks on each that the library, run on it, gives
// exactly what the library's order predicts. It prints, per sum, how many
// alternatives its witnesses separate.
//
//   geometry-grouping-witnesses               prints the table
//   geometry-grouping-witnesses --check FILE  requires FILE to be that table
//
// The table is tools/grouping_witnesses.h, which the corpus reads. The search
// is deterministic, so the table is the same wherever it is made.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/rotate_vector.h"
#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"
#include "tools/splitmix64.h"

namespace {

using geometry::Matrix3;
using geometry::Matrix4;
using geometry::Quaternion;
using geometry::Vector3;
using geometry::Vector4;

// A double rounded to float. Through a volatile, because GCC 12 has been seen
// to drop exactly this rounding when it vectorises the code around it.
float Narrow(double d) {
  volatile float f = static_cast<float>(d);
  return f;
}

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Results compare by bit pattern; any NaN equals any NaN.
using Results = std::vector<float>;
bool Same(const Results& a, const Results& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) != std::isnan(b[i])) return false;
    if (!std::isnan(a[i]) && Bits(a[i]) != Bits(b[i])) return false;
  }
  return true;
}

Results Of(const Vector3& v) { return {v.x, v.y, v.z}; }
Results Of(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }
Results Of(const Quaternion& q) { return {q.w, q.x, q.y, q.z}; }
Results Of(const Matrix3& m) { return Results(m.m, m.m + 9); }
Results Of(const Matrix4& m) { return Results(m.m, m.m + 16); }

// A binary tree of additions over terms 0 to n - 1, written like
// "((0+1)+2)". Two trees that differ only in the order of the two operands of
// one addition are the same order: IEEE addition is commutative.
class Order {
 public:
  explicit Order(const std::string& text) {
    std::size_t at = 0;
    root_ = Parse(text, at);
    key_ = KeyOf(root_);
  }

  double Sum(const std::vector<double>& terms) const {
    return Evaluate(root_, terms);
  }
  // The text with the operands of every addition in a fixed order, so that
  // equal orders have equal keys.
  const std::string& Key() const { return key_; }

  // Every order of n terms (3 of 3 terms, 15 of 4).
  static const std::vector<Order>& All(int n) {
    static std::map<int, std::vector<Order>> all;
    std::vector<Order>& orders = all[n];
    if (orders.empty()) {
      std::vector<std::string> leaves;
      for (int i = 0; i < n; ++i) leaves.push_back(std::to_string(i));
      std::set<std::string> keys;
      Combine(leaves, keys);
      for (const std::string& key : keys) orders.emplace_back(key);
    }
    return orders;
  }

 private:
  struct Node {
    int term;  // a term, or -1 for an addition of left and right
    int left, right;
  };

  int Parse(const std::string& text, std::size_t& at) {
    if (text[at] == '(') {
      ++at;
      const int left = Parse(text, at);
      ++at;  // '+'
      const int right = Parse(text, at);
      ++at;  // ')'
      nodes_.push_back({-1, left, right});
    } else {
      int term = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        term = term * 10 + (text[at++] - '0');
      nodes_.push_back({term, -1, -1});
    }
    return static_cast<int>(nodes_.size()) - 1;
  }

  double Evaluate(int node, const std::vector<double>& terms) const {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.term >= 0) return terms[static_cast<std::size_t>(n.term)];
    // Each partial sum is a double that exists as computed.
    volatile double left = Evaluate(n.left, terms);
    volatile double right = Evaluate(n.right, terms);
    return left + right;
  }

  std::string KeyOf(int node) const {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.term >= 0) return std::to_string(n.term);
    std::string a = KeyOf(n.left), b = KeyOf(n.right);
    if (b < a) std::swap(a, b);
    return "(" + a + "+" + b + ")";
  }

  // Every way of adding up the given subtrees, two at a time.
  static void Combine(const std::vector<std::string>& parts,
                      std::set<std::string>& keys) {
    if (parts.size() == 1) {
      keys.insert(Order(parts[0]).Key());
      return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        std::vector<std::string> next;
        for (std::size_t k = 0; k < parts.size(); ++k) {
          if (k != i && k != j) next.push_back(parts[k]);
        }
        next.push_back("(" + parts[i] + "+" + parts[j] + ")");
        Combine(next, keys);
      }
    }
  }

  std::vector<Node> nodes_;
  int root_ = 0;
  std::string key_;
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : generator_(seed) {}
  std::uint64_t Next() { return generator_.Next(); }
  int Below(int n) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(n));
  }
  bool Coin() { return (Next() & 1) != 0; }
  // A double in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  // A float of random significand and sign, in [2^e, 2^(e+1)).
  float Significand(int e) {
    const float m =
        Narrow(1.0 + static_cast<double>(Next() & 0x7FFFFF) * 0x1p-23);
    return std::ldexp(Coin() ? -m : m, e);
  }

 private:
  SplitMix64 generator_;
};

// Floats whose sum in the given order is to be a witness, for sums whose
// terms the input sets directly (each a product with 1, or a power of two).
//
// Two shapes: terms of widely spread magnitude of which one cancels another
// (found by search for most orders), and, for the pairwise order, a rounding
// midpoint M = t0 + t1 that only (t2 + t3) added as one value crosses: t2 is
// half a unit in the last place of M's double and t3 a sliver more.
std::vector<double> FreeTerms(Random& random, const std::string& order, int n) {
  std::vector<double> terms(static_cast<std::size_t>(n));
  if (order == "((0+1)+(2+3))" && random.Below(4) != 0) {
    // M: a float midpoint in [1, 2) whose lower neighbour is even, so that
    // M itself rounds down and anything above it rounds up.
    const double j = static_cast<double>((random.Next() & 0x3FFFFF) * 2);
    const double m = 1.0 + (j + 0.5) * 0x1p-23;
    const float a = Narrow(0.5 + random.Unit() * 0.5);
    const float b = Narrow(m - a);
    const float c = 0x1p-53f;
    const float sliver = Narrow(1.0 + random.Unit());
    const float d = std::ldexp(sliver, -55 - random.Below(16));
    double t[4] = {a, b, c, d};
    // The same sum with the pairs' operands, or the pairs, exchanged.
    if (random.Coin()) std::swap(t[0], t[1]);
    if (random.Coin()) std::swap(t[2], t[3]);
    if (random.Coin()) std::swap(t[0], t[2]), std::swap(t[1], t[3]);
    const double sign = random.Coin() ? -1.0 : 1.0;
    const int scale = random.Below(40) - 20;
    for (int i = 0; i < 4; ++i)
      terms[static_cast<std::size_t>(i)] = std::ldexp(sign * t[i], scale);
    return terms;
  }
  std::vector<float> f(static_cast<std::size_t>(n));
  for (float& x : f) x = random.Significand(random.Below(60) - 30);
  const std::size_t i = static_cast<std::size_t>(random.Below(n));
  const std::size_t j =
      (i + 1 + static_cast<std::size_t>(random.Below(n - 1))) %
      static_cast<std::size_t>(n);
  f[j] = random.Coin() ? -f[i] : std::nextafter(-f[i], 0.0f);
  for (std::size_t k = 0; k < f.size(); ++k) terms[k] = f[k];
  return terms;
}

// Floats of the terms, for placing them into inputs.
float F(double term) { return Narrow(term); }

// Free terms that already separate the order from every other one, as far
// as the sum goes (the search for each operation then checks its results).
std::vector<double> SeparatingTerms(Random& random, const std::string& order,
                                    int n) {
  const Order library(order);
  for (;;) {
    const auto terms = FreeTerms(random, order, n);
    const float sum = Narrow(library.Sum(terms));
    bool separates = true;
    for (const Order& other : Order::All(n)) {
      if (other.Key() != library.Key() && Narrow(other.Sum(terms)) == sum)
        separates = false;
    }
    if (separates) return terms;
  }
}

// Three terms whose sum is a witness for the order "((0+1)+2)" or
// "(0+(1+2))" and is about as large as its largest term, so that it still
// shows where a result combines it with other values. big = 2^e - 2^(e-24)
// and medium = 2^(e-23) add up, exactly, to the float rounding midpoint
// 2^e + 2^(e-24), whose lower neighbour 2^e is even; sliver = 2^(e-53) +
// 2^(e-76) lifts their sum over it. Added to the pair's exact sum the sliver
// counts whole; added to big first it rounds to 2^(e-53), big's granularity,
// and added to medium first it rounds to 2^(e-53) too, as a tie to even; so
// in every other order the sum lands on the double tie above the midpoint,
// which rounds to the midpoint, which rounds to 2^e.
std::vector<double> LiftedTerms(Random& random, const std::string& order) {
  const int e = random.Below(40) - 20;
  const double sign = random.Coin() ? -1.0 : 1.0;
  const double big = sign * (std::ldexp(1.0, e) - std::ldexp(1.0, e - 24));
  const double medium = sign * std::ldexp(1.0, e - 23);
  const double sliver =
      sign * (std::ldexp(1.0, e - 53) + std::ldexp(1.0, e - 76));
  if (order == "(0+(1+2))") return {sliver, big, medium};
  return {big, medium, sliver};
}

// The squares of x, y and z such that the library's ((x² + y²) + z²) is a
// witness: z² is a float rounding midpoint (z = 2^e (1 + k 2^-12), k odd),
// x² and y² are each at most half a unit in the last place of z²'s double,
// so added to z² one at a time they vanish, and together they exceed it.
Vector3 SquaresOfThree(Random& random) {
  const int e = random.Below(40) - 20;
  const float z = std::ldexp(
      Narrow(1.0 + static_cast<double>(2 * random.Below(2048) + 1) * 0x1p-12),
      e);
  const double zz = static_cast<double>(z) * z;
  const double half_unit = std::ldexp(1.0, std::ilogb(zz) - 53);
  const float x = Narrow(std::sqrt(half_unit * (0.52 + 0.46 * random.Unit())));
  const float y = Narrow(std::sqrt(half_unit * (0.52 + 0.46 * random.Unit())));
  return {random.Coin() ? -x : x, random.Coin() ? -y : y,
          random.Coin() ? -z : z};
}

// The squares of w, x, y and z such that the library's
// (((w² + x²) + y²) + z²) is a witness. In units u of z²'s double: z² is a
// float, and M = z² + 2^28 u the rounding midpoint above it; w² and x² add
// up to 2^28 + f, each with a fraction below 1/2, so that added to z² one
// at a time they round down to M; y² = 1/2 - f + 2^-25 and a sliver c below
// 2^-26. In the library's order w² + x² is exact and y² rounds up past the
// tie 2^28 + 1/2 + 2^-25 at the granularity 2^-24 of that sum, which then
// rounds z² + (w² + x² + y²) up past M; every other order either lets the
// terms vanish against z² one or two at a time, or adds y² to w² or x² alone,
// at the granularity 2^-25, dropping c, and the sum lands on the tie, which
// goes to the even 1/2, and then on M, which goes to the even float z². z is
// in [sqrt 2, 2), where the square roots of z² and the float after it differ,
// so that Magnitude shows the difference.
Quaternion SquaresOfFour(Random& random) {
  const double u = 0x1p-51;
  for (;;) {
    const float z = Narrow(
        1.0 + static_cast<double>(2 * (425 + random.Below(598))) * 0x1p-11);
    const float w = Narrow(0x1p-12 * (1.0 + 0.41 * random.Unit()));
    const double ww = static_cast<double>(w) * w;
    const float x =
        Narrow(std::sqrt((0x1p28 + 0.15 + 0.25 * random.Unit()) * u - ww));
    const double xx = static_cast<double>(x) * x;
    const double fw = ww / u - std::floor(ww / u),
                 fx = xx / u - std::floor(xx / u);
    const double f = fw + fx;
    if (std::floor(ww / u) + std::floor(xx / u) != 0x1p28) continue;
    if (!(fw > 0.05 && fx > 0.05 && f < 0.45)) continue;
    const double low = (0.5 - f + 0x1p-25) * u;
    const float y = Narrow(std::sqrt(low + 0x1p-27 * u));
    const double yy = static_cast<double>(y) * y;
    if (!(yy > low && yy < low + 0x1p-26 * u)) continue;
    // The same witness at another scale.
    const int scale = random.Below(40) - 20;
    const auto s = [&](float v) {
      const float scaled = std::ldexp(v, scale);
      return random.Coin() ? -scaled : scaled;
    };
    return {s(w), s(x), s(y), s(z)};
  }
}

// What a witness claims of one sum of an operation: its terms on this input,
// the library's order of adding them, and the operation's results had the
// sum come out as another float.
struct Claim {
  std::string sum;    // the operation and the result the sum goes into
  std::string order;  // the library's order
  std::vector<double> terms;
  std::function<Results(float)> results_with;
};

struct Candidate {
  std::vector<float> input;
  Results results;  // the library's, on the input
  std::vector<Claim> claims;
};

// For each sum: how many witnesses it has, the fewest other orders any of
// them separates, and how many other orders there are.
struct Tally {
  int witnesses = 0;
  int fewest_separated = 0;
  int alternatives = 0;
  bool together = false;  // the witnesses separate the others only together
};
std::map<std::string, Tally> tallies;

// Whether the candidate proves every claim: the library's order predicts
// the library's results, and every other order gives another float for the
// sum and other results.
bool Proves(const Candidate& c) {
  if (c.claims.empty()) return false;
  for (const Claim& claim : c.claims) {
    const Order library(claim.order);
    const float sum = Narrow(library.Sum(claim.terms));
    if (!Same(claim.results_with(sum), c.results)) return false;
    for (const Order& other :
         Order::All(static_cast<int>(claim.terms.size()))) {
      if (other.Key() == library.Key()) continue;
      const float alternative = Narrow(other.Sum(claim.terms));
      if (Bits(alternative) == Bits(sum) ||
          (std::isnan(alternative) && std::isnan(sum)))
        return false;
      if (Same(claim.results_with(alternative), c.results)) return false;
    }
  }
  return true;
}

// Counts, per claim, the other orders whose results differ from the
// library's.
void Count(const Candidate& c) {
  for (const Claim& claim : c.claims) {
    const Order library(claim.order);
    const auto& all = Order::All(static_cast<int>(claim.terms.size()));
    int separated = 0;
    for (const Order& other : all) {
      if (other.Key() != library.Key() &&
          !Same(claim.results_with(Narrow(other.Sum(claim.terms))), c.results))
        ++separated;
    }
    Tally& t = tallies[claim.sum];
    t.fewest_separated =
        t.witnesses == 0 ? separated : std::min(t.fewest_separated, separated);
    t.alternatives = static_cast<int>(all.size()) - 1;
    ++t.witnesses;
  }
}

struct Table {
  std::string name;    // the array's name in the header
  std::string layout;  // what the floats of a row are
  std::vector<std::vector<float>> rows;
};

// Draws candidates from make until `wanted` of them prove their claims.
Table Search(const std::string& name, const std::string& layout, int wanted,
             std::uint64_t seed,
             const std::function<Candidate(Random&, int)>& make) {
  Random random(seed);
  Table table{name, layout, {}};
  for (long tries = 0; static_cast<int>(table.rows.size()) < wanted; ++tries) {
    if (tries > 20000000) {
      std::fprintf(stderr, "%s: found %zu witnesses, not %d\n", name.c_str(),
                   table.rows.size(), wanted);
      std::exit(1);
    }
    const Candidate c = make(random, static_cast<int>(table.rows.size()));
    if (!Proves(c)) continue;
    Count(c);
    table.rows.push_back(c.input);
  }
  return table;
}

// Results with element `index` replaced by `value`.
Results With(Results results, std::size_t index, float value) {
  results[index] = value;
  return results;
}

// A claim on element `index` of an operation's results, which is the sum
// itself.
Claim Element(const std::string& sum, const std::string& order,
              std::vector<double> terms, const Results& results,
              std::size_t index) {
  return {sum, order, std::move(terms),
          [results, index](float v) { return With(results, index, v); }};
}

double W(float f) { return static_cast<double>(f); }

const std::string kLeftToRight3 = "((0+1)+2)";
const std::string kLeftToRight4 = "(((0+1)+2)+3)";
const std::string kPairs = "((0+1)+(2+3))";
const std::string kFirstPlusRest = "(0+(1+2))";
const std::string kFirstPlusRest4 = "(0+((1+2)+3))";

Table DotWitnesses() {
  return Search(
      "kDot", "a.x, a.y, a.z, b.x, b.y, b.z: a.Dot(b)", 6, 1,
      [](Random& r, int) {
        const auto t = SeparatingTerms(r, kLeftToRight3, 3);
        // One factor carries the terms, the other a power of two.
        const int k = r.Below(5) - 2;
        Vector3 a(F(std::ldexp(t[0], -k)), F(std::ldexp(t[1], -k)),
                  F(std::ldexp(t[2], -k)));
        Vector3 b(std::ldexp(1.0f, k), std::ldexp(1.0f, k),
                  std::ldexp(1.0f, k));
        if (r.Coin()) std::swap(a, b);
        Candidate c{{a.x, a.y, a.z, b.x, b.y, b.z}, {a.Dot(b)}, {}};
        c.claims.push_back(Element(
            "Vector3::Dot", kLeftToRight3,
            {W(a.x) * W(b.x), W(a.y) * W(b.y), W(a.z) * W(b.z)}, c.results, 0));
        return c;
      });
}

Table QuotientSumWitnesses() {
  return Search(
      "kQuotientSum", "a.x, a.y, a.z, b.x, b.y, b.z: a.QuotientSum(b)", 6, 2,
      [](Random& r, int) {
        const auto t = SeparatingTerms(r, kLeftToRight3, 3);
        const int k = r.Below(5) - 2;
        const Vector3 b(std::ldexp(1.0f, k), std::ldexp(1.0f, k),
                        std::ldexp(1.0f, k));
        const Vector3 a(F(std::ldexp(t[0], k)), F(std::ldexp(t[1], k)),
                        F(std::ldexp(t[2], k)));
        Candidate c{{a.x, a.y, a.z, b.x, b.y, b.z}, {a.QuotientSum(b)}, {}};
        c.claims.push_back(Element(
            "Vector3::QuotientSum", kLeftToRight3,
            {W(a.x) / W(b.x), W(a.y) / W(b.y), W(a.z) / W(b.z)}, c.results, 0));
        return c;
      });
}

std::vector<double> SquaresOf(const Vector3& v) {
  return {W(v.x) * W(v.x), W(v.y) * W(v.y), W(v.z) * W(v.z)};
}

// The squared length of three components, as Length, Normalize and the
// orthonormalisations store it, with the results of each use.
Table SquaredLengthWitnesses() {
  return Search(
      "kSquaredLength",
      "x, y, z, w: Vector3(x, y, z) and Vector4(x, y, z, w), Length and "
      "Normalize",
      6, 3, [](Random& r, int) {
        const Vector3 v = SquaresOfThree(r);
        const Vector4 v4(v.x, v.y, v.z, r.Significand(r.Below(8) - 4));
        Vector3 n = v;
        Vector4 n4 = v4;
        n.Normalize();
        n4.Normalize();
        Candidate c{{v.x, v.y, v.z, v4.w}, {}, {}};
        c.results = {v.Length(), v4.Length()};
        for (float x : Of(n)) c.results.push_back(x);
        for (float x : Of(n4)) c.results.push_back(x);
        // With another squared length s: 1 / FastInvSqrt(s) for the lengths,
        // each component times FastInvSqrt(s) for the normalised vectors.
        c.claims.push_back({"Vector3 squared length (Length, Normalize)",
                            kLeftToRight3, SquaresOf(v), [v, v4](float s) {
                              const float f = geometry::FastInvSqrt(s);
                              const float length = Narrow(1.0 / W(f));
                              const Vector3 scaled = v * f;
                              Results out = {length, length};
                              for (float x : Of(scaled)) out.push_back(x);
                              for (float x : Of(scaled)) out.push_back(x);
                              out.push_back(v4.w);
                              return out;
                            }});
        return c;
      });
}

// The squares of x, y and z such that the library's ((x² + y²) + z²) is a
// witness whose float also has another square root than every other
// order's. As in SquaresOfFour, in units u of z²'s double: z² is a float in
// [2, 4) and M = z² + 2^28 u the rounding midpoint above it; x² and y² have
// whole parts that add up to 2^28 and fractions below 1/2 that add up to more
// than 1/2. Added together first (exactly), they lift z² past M, to the
// float above z²; added to z² one at a time each loses its fraction, and the
// sum lands on M, which rounds to the even z². z is in [sqrt 2, 2), so the
// square roots of z² and of the float above it are z and the float above z.
Vector3 SquaresOfThreeThroughRoot(Random& random) {
  const double u = 0x1p-51;
  for (;;) {
    const float z = Narrow(
        1.0 + static_cast<double>(2 * (425 + random.Below(598))) * 0x1p-11);
    const float x =
        Narrow(std::sqrt((0x1p27 + 0.5 * (random.Unit() - 0.5) * 0x1p20) * u));
    const double xx = static_cast<double>(x) * x;
    const double whole_x = std::floor(xx / u), fx = xx / u - whole_x;
    if (!(fx < 0.45)) continue;
    const double target = (0x1p28 - whole_x + 0.5 - fx / 2 + 0.25) * u;
    const float y = Narrow(std::sqrt(target));
    const double yy = static_cast<double>(y) * y;
    const double whole_y = std::floor(yy / u), fy = yy / u - whole_y;
    if (whole_x + whole_y != 0x1p28 || !(fy < 0.5) || !(fx + fy > 0.5))
      continue;
    const int scale = random.Below(40) - 20;
    const auto s = [&](float v) {
      const float scaled = std::ldexp(v, scale);
      return random.Coin() ? -scaled : scaled;
    };
    return {s(x), s(y), s(z)};
  }
}

// The squared length again, through the exact length: witnesses on which
// the other orders' squared lengths also have other square roots.
Table ExactLengthWitnesses() {
  return Search(
      "kExactLength",
      "x, y, z: Vector3(x, y, z), ExactLength, ExactUnit and Distance to 0", 6,
      24, [](Random& r, int) {
        const Vector3 v = SquaresOfThreeThroughRoot(r);
        const Vector3 unit = v.ExactUnit();
        Candidate c{{v.x, v.y, v.z},
                    {v.ExactLength(), unit.x, unit.y, unit.z,
                     geometry::Distance(v, Vector3())},
                    {}};
        // With another squared length s: its square root, and each
        // component divided by that.
        c.claims.push_back(
            {"Vector3 squared length (ExactLength)", kLeftToRight3,
             SquaresOf(v), [v](float s) {
               const float length = Narrow(std::sqrt(W(s)));
               const Vector3 scaled = v / length;
               return Results{length, scaled.x, scaled.y, scaled.z, length};
             }});
        return c;
      });
}

Table MagnitudeWitnesses() {
  return Search("kMagnitude",
                "w, x, y, z: Quaternion(w, x, y, z), Magnitude and Normalize",
                6, 4, [](Random& r, int) {
                  const Quaternion q = SquaresOfFour(r);
                  Quaternion n = q;
                  n.Normalize();
                  Candidate c{Of(q), {q.Magnitude()}, {}};
                  for (float x : Of(n)) c.results.push_back(x);
                  c.claims.push_back({"Quaternion::Magnitude (Normalize)",
                                      kLeftToRight4,
                                      {W(q.w) * W(q.w), W(q.x) * W(q.x),
                                       W(q.y) * W(q.y), W(q.z) * W(q.z)},
                                      [q](float s) {
                                        const float magnitude =
                                            Narrow(std::sqrt(W(s)));
                                        Results out = {magnitude};
                                        for (float x : Of(q / magnitude))
                                          out.push_back(x);
                                        return out;
                                      }});
                  return c;
                });
}

// The terms of component `k` (w, x, y, z) of the Hamilton product a * b and
// the order the library adds them in.
std::pair<std::vector<double>, std::string> ProductTerms(const Quaternion& a,
                                                         const Quaternion& b,
                                                         int k) {
  const double aw = a.w, ax = a.x, ay = a.y, az = a.z;
  const double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  switch (k) {
    case 0:
      return {{aw * bw, -(ax * bx), -(ay * by), -(az * bz)}, kFirstPlusRest4};
    case 1:
      return {{aw * bx, bw * ax, ay * bz, -(az * by)}, kPairs};
    case 2:
      return {{aw * by, bw * ay, az * bx, -(ax * bz)}, kPairs};
    default:
      return {{aw * bz, bw * az, ax * by, -(ay * bx)}, kPairs};
  }
}

const char* const kComponent[] = {"w", "x", "y", "z"};

Table QuaternionProductWitnesses() {
  return Search(
      "kQuaternionProduct",
      "a.w, a.x, a.y, a.z, b.w, b.x, b.y, b.z: a * b; rows 4i + k witness "
      "component k",
      16, 5, [](Random& r, int row) {
        const int k = row % 4;
        // The terms of component k go into one factor, whose partner is all
        // ones: the factor's components are the terms, signed as the
        // product's sums use them.
        const auto t = SeparatingTerms(r, ProductTerms({}, {}, k).second, 4);
        Quaternion terms;
        switch (k) {
          case 0:
            terms = {F(t[0]), F(-t[1]), F(-t[2]), F(-t[3])};
            break;
          case 1:
            terms = {F(t[0]), F(t[1]), F(t[2]), F(-t[3])};
            break;
          case 2:
            terms = {F(t[0]), F(-t[3]), F(t[1]), F(t[2])};
            break;
          default:
            terms = {F(t[0]), F(t[2]), F(-t[3]), F(t[1])};
            break;
        }
        Quaternion a = terms, b(1, 1, 1, 1);
        if (r.Coin()) std::swap(a, b);
        Candidate c{Of(a), Of(a * b), {}};
        for (float x : Of(b)) c.input.push_back(x);
        auto [sum_terms, order] = ProductTerms(a, b, k);
        c.claims.push_back(
            Element(std::string("Quaternion::operator* ") + kComponent[k],
                    order, sum_terms, c.results, static_cast<std::size_t>(k)));
        return c;
      });
}

// The terms of component k of (0, v) * q, the product with a vector: the
// product's terms without its zero one (0 times a finite component of q).
std::pair<std::vector<double>, std::string> VectorProductTerms(
    const Quaternion& q, const Vector3& v, int k) {
  const double qw = q.w, qx = q.x, qy = q.y, qz = q.z;
  const double vx = v.x, vy = v.y, vz = v.z;
  switch (k) {
    case 0:
      return {{-(vx * qx), -(vy * qy), -(vz * qz)}, kLeftToRight3};
    case 1:
      return {{qw * vx, vy * qz, -(vz * qy)}, kFirstPlusRest};
    case 2:
      return {{qw * vy, vz * qx, -(vx * qz)}, kFirstPlusRest};
    default:
      return {{qw * vz, vx * qy, -(vy * qx)}, kFirstPlusRest};
  }
}

Table QuaternionTimesVectorWitnesses() {
  return Search(
      "kQuaternionTimesVector",
      "q.w, q.x, q.y, q.z, v.x, v.y, v.z: q * v; rows 4i + k witness "
      "component k",
      16, 6, [](Random& r, int row) {
        const int k = row % 4;
        const auto t =
            SeparatingTerms(r, VectorProductTerms({}, {}, k).second, 3);
        Vector3 v;
        switch (k) {
          case 0:
            v = {F(-t[0]), F(-t[1]), F(-t[2])};
            break;
          case 1:
            v = {F(t[0]), F(t[1]), F(-t[2])};
            break;
          case 2:
            v = {F(-t[2]), F(t[0]), F(t[1])};
            break;
          default:
            v = {F(t[1]), F(-t[2]), F(t[0])};
            break;
        }
        const Quaternion q(1, 1, 1, 1);
        Candidate c{{q.w, q.x, q.y, q.z, v.x, v.y, v.z}, Of(q * v), {}};
        auto [terms, order] = VectorProductTerms(q, v, k);
        c.claims.push_back(Element(
            std::string("Quaternion::operator*(Vector3) ") + kComponent[k],
            order, terms, c.results, static_cast<std::size_t>(k)));
        return c;
      });
}

// Slerp with the dot product d of from and to taken as given.
Results SlerpWithDot(const Quaternion& from, const Quaternion& to, float t,
                     float d) {
  if (d >= 1.0f) return Of(from * Narrow(1.0 - W(t)) + to * t);
  const auto sine = [](float x) { return Narrow(std::sin(W(x))); };
  const float theta = Narrow(std::acos(W(d)));
  const float sigma = sine(theta);
  const float sine_t = sine(Narrow(W(theta) * W(t)));
  const float sine_rest = sine(Narrow((1.0 - W(t)) * W(theta)));
  return Of((from * sine_rest + to * sine_t) / sigma);
}

Table SlerpWitnesses() {
  return Search(
      "kSlerp",
      "from.w, from.x, from.y, from.z, to.w, to.x, to.y, to.z, t: "
      "Slerp(from, to, t)",
      6, 7, [](Random& r, int) {
        auto t = SeparatingTerms(r, kLeftToRight4, 4);
        // Scaled so that d lies inside (-1, 1), where there is an arc.
        const double d = Order(kLeftToRight4).Sum(t);
        if (!(std::isfinite(d) && d != 0.0)) return Candidate{};
        const int scale = -std::ilogb(d) - 1 - r.Below(3);
        for (double& term : t) term = std::ldexp(term, scale);
        Quaternion from(F(t[0]), F(t[1]), F(t[2]), F(t[3])), to(1, 1, 1, 1);
        if (r.Coin()) std::swap(from, to);
        const float u = Narrow(0.05 + 0.9 * r.Unit());
        Quaternion result;
        geometry::Slerp(from, to, u, result);
        Candidate c{Of(from), Of(result), {}};
        for (float x : Of(to)) c.input.push_back(x);
        c.input.push_back(u);
        c.claims.push_back({"Slerp dot product",
                            kLeftToRight4,
                            {W(from.w) * W(to.w), W(from.x) * W(to.x),
                             W(from.y) * W(to.y), W(from.z) * W(to.z)},
                            [from, to, u](float dot) {
                              return SlerpWithDot(from, to, u, dot);
                            }});
        return c;
      });
}

// Vector4::Dot and Quaternion::Dot, four terms left to right: one factor
// carries the terms, the other powers of two.
Table FourTermDotWitnesses() {
  return Search(
      "kFourTermDot",
      "a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w: a.Dot(b) (and the quaternions "
      "(w, x, y, z) of the same floats)",
      6, 21, [](Random& r, int) {
        const auto t = SeparatingTerms(r, kLeftToRight4, 4);
        const int k = r.Below(5) - 2;
        const float p = std::ldexp(1.0f, k);
        Vector4 a(F(std::ldexp(t[0], -k)), F(std::ldexp(t[1], -k)),
                  F(std::ldexp(t[2], -k)), F(std::ldexp(t[3], -k)));
        Vector4 b(p, p, p, p);
        if (r.Coin()) std::swap(a, b);
        Candidate c{{a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w}, {a.Dot(b)}, {}};
        const Quaternion qa(a.x, a.y, a.z, a.w), qb(b.x, b.y, b.z, b.w);
        if (Bits(qa.Dot(qb)) != Bits(c.results[0])) return Candidate{};
        c.claims.push_back(Element("Vector4::Dot, Quaternion::Dot",
                                   kLeftToRight4,
                                   {W(a.x) * W(b.x), W(a.y) * W(b.y),
                                    W(a.z) * W(b.z), W(a.w) * W(b.w)},
                                   c.results, 0));
        return c;
      });
}

// The inverse of a 3x3 matrix from its cofactors (each a float) and a given
// determinant: element 3i + j is cofactor (j, i) over it.
Results InverseWithDeterminant(const Matrix3& m, float d) {
  const auto cofactor = [&m](int p, int q, int r, int s) {
    return Narrow(W(m.m[p]) * W(m.m[q]) - W(m.m[r]) * W(m.m[s]));
  };
  const float c[3][3] = {
      {cofactor(4, 8, 5, 7), cofactor(5, 6, 3, 8), cofactor(3, 7, 4, 6)},
      {cofactor(2, 7, 1, 8), cofactor(0, 8, 2, 6), cofactor(1, 6, 0, 7)},
      {cofactor(1, 5, 2, 4), cofactor(2, 3, 0, 5), cofactor(0, 4, 1, 3)}};
  Results r = {d};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.push_back(Narrow(W(c[j][i]) / W(d)));
  }
  return r;
}

// Matrix3::Determinant, (m0 C00 + m1 C01) + m2 C02, and the inverse that
// divides by it: group 0 carries the terms, groups 1 and 2 make every
// cofactor of group 0 the same power of two (their cross product is
// (1, 1, 1), scaled).
Table Matrix3DeterminantWitnesses() {
  return Search(
      "kMatrix3Determinant", "m[0..8]: m.Determinant() and m.Inverse()", 6, 22,
      [](Random& r, int) {
        const auto t = SeparatingTerms(r, kLeftToRight3, 3);
        const int k = r.Below(5) - 2;
        const float p = std::ldexp(1.0f, k);
        const float q = r.Coin() ? 1.0f : -1.0f;
        Matrix3 m{{F(std::ldexp(t[0], -2 * k) * q),
                   F(std::ldexp(t[1], -2 * k) * q),
                   F(std::ldexp(t[2], -2 * k) * q), p, -p, 0, 0, p, -p}};
        if (q < 0) {
          // Groups 1 and 2 exchanged: every cofactor changes its sign.
          for (int i = 3; i < 6; ++i) std::swap(m.m[i], m.m[i + 3]);
        }
        Candidate c{Results(m.m, m.m + 9), {m.Determinant()}, {}};
        for (float x : Of(m.Inverse())) c.results.push_back(x);
        if (!Same(InverseWithDeterminant(m, c.results[0]), c.results))
          return Candidate{};
        const float c00 = Narrow(W(m.m[4]) * W(m.m[8]) - W(m.m[5]) * W(m.m[7]));
        const float c01 = Narrow(W(m.m[5]) * W(m.m[6]) - W(m.m[3]) * W(m.m[8]));
        const float c02 = Narrow(W(m.m[3]) * W(m.m[7]) - W(m.m[4]) * W(m.m[6]));
        c.claims.push_back(
            {"Matrix3::Determinant (Inverse)",
             kLeftToRight3,
             {W(m.m[0]) * W(c00), W(m.m[1]) * W(c01), W(m.m[2]) * W(c02)},
             [m](float d) { return InverseWithDeterminant(m, d); }});
        return c;
      });
}

// Points moved by a 4x4 matrix: witness k carries the terms of component
// k % 3 in the column that component sums (elements k % 3, 4 + k % 3, ...),
// scaled by the inverse of the point's powers of two; the fourth term is the
// element itself, as the point's w is 1.
Table Matrix4TimesPointWitnesses() {
  return Search(
      "kMatrix4TimesPoint",
      "m[0..15], p.x, p.y, p.z: m.TransformPoint(p); row k is a witness for "
      "component k % 3",
      6, 25, [](Random& r, int index) {
        const int i = index % 3;
        const auto t = SeparatingTerms(r, kLeftToRight4, 4);
        Matrix4 m;
        for (float& e : m.m) e = r.Significand(r.Below(6) - 3);
        Vector3 p;
        float* point[3] = {&p.x, &p.y, &p.z};
        for (int k = 0; k < 3; ++k) {
          const int e = r.Below(5) - 2;
          *point[k] = std::ldexp(1.0f, e);
          m.m[4 * k + i] = F(std::ldexp(t[static_cast<std::size_t>(k)], -e));
        }
        m.m[12 + i] = F(t[3]);
        Candidate c{Results(m.m, m.m + 16), Of(m.TransformPoint(p)), {}};
        c.input.push_back(p.x);
        c.input.push_back(p.y);
        c.input.push_back(p.z);
        const float* e = m.m;
        c.claims.push_back(Element("Matrix4::TransformPoint", kLeftToRight4,
                                   {W(p.x) * W(e[i]), W(p.y) * W(e[4 + i]),
                                    W(p.z) * W(e[8 + i]), W(e[12 + i])},
                                   c.results, static_cast<std::size_t>(i)));
        return c;
      });
}

// The numerator of element (r, c) of the 4x4 inverse, (p - q) + u: three
// entries of one row of the matrix (row 1, 0, 3 or 2 for c = 0, 1, 2, 3)
// times three 2x2 minors of the other pair of rows (the minors of rows 2 and
// 3 for c < 2, of rows 0 and 1 otherwise), minor k of rows (t, t + 1) being
// a_ti a_(t+1)j - a_(t+1)i a_tj for the k-th of the column pairs 01, 02, 03,
// 12, 13, 23. The element is the numerator over the determinant, with the
// sign + where r + c is even.
struct InverseNumerator {
  int row;         // of the matrix, whose entries are the first factors
  int columns[3];  // of those entries, for p, q and u
  int minors[3];   // of the other pair of rows, for p, q and u
};

InverseNumerator NumeratorOf(int r, int c) {
  static constexpr int kColumns[4][3] = {
      {1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
  static constexpr int kMinors[4][3] = {
      {5, 4, 3}, {5, 2, 1}, {4, 2, 0}, {3, 1, 0}};
  static constexpr int kRow[4] = {1, 0, 3, 2};
  InverseNumerator n{kRow[c], {}, {}};
  for (int k = 0; k < 3; ++k) {
    n.columns[k] = kColumns[r][k];
    n.minors[k] = kMinors[r][k];
  }
  return n;
}

// Minor k of rows t and t + 1 of m (a_rc = m[4r + c]), rounded to float.
float MinorOf(const Matrix4& m, int t, int k) {
  static constexpr int kPairs[6][2] = {{0, 1}, {0, 2}, {0, 3},
                                       {1, 2}, {1, 3}, {2, 3}};
  const int i = kPairs[k][0], j = kPairs[k][1];
  const auto a = [&m](int row, int column) { return W(m.m[4 * row + column]); };
  return Narrow(a(t, i) * a(t + 1, j) - a(t + 1, i) * a(t, j));
}

// Witness k is for element (k / 4, k % 4) of the 4x4 inverse. The matrix has
// entries -1, 0 and 1 but for the three entries of the numerator, which
// carry the terms: the minors they meet are then +-1, and the other rows are
// drawn until the determinant is +-1 whatever those three entries are, so
// that the element is the numerator's float itself, up to its sign.
Table Matrix4InverseWitnesses() {
  return Search(
      "kMatrix4Inverse",
      "m[0..15]: m.Inverse(); row k is a witness for element 4 (k / 4) + "
      "k % 4",
      16, 23, [](Random& r, int index) {
        const int row = index / 4, column = index % 4;
        const InverseNumerator n = NumeratorOf(row, column);
        const int other = n.row < 2 ? 2 : 0;  // the minors' first row
        Matrix4 m;
        for (float& e : m.m) e = static_cast<float>(r.Below(3) - 1);
        float minor[3];
        for (int k = 0; k < 3; ++k) {
          minor[k] = MinorOf(m, other, n.minors[k]);
          if (minor[k] != 1.0f && minor[k] != -1.0f) return Candidate{};
        }
        // The determinant must not depend on the three entries.
        float determinant = 0;
        for (int trial = 0; trial < 3; ++trial) {
          for (int k = 0; k < 3; ++k)
            m.m[4 * n.row + n.columns[k]] = r.Significand(r.Below(10) - 5);
          const float d = m.Determinant();
          if (d != 1.0f && d != -1.0f) return Candidate{};
          if (trial > 0 && d != determinant) return Candidate{};
          determinant = d;
        }
        const auto t = SeparatingTerms(r, kLeftToRight3, 3);
        // p = t0, -q = t1, u = t2.
        const double into[3] = {t[0], -t[1], t[2]};
        for (int k = 0; k < 3; ++k)
          m.m[4 * n.row + n.columns[k]] = F(into[k] / W(minor[k]));
        if (m.Determinant() != determinant) return Candidate{};
        Candidate c{Results(m.m, m.m + 16), Of(m.Inverse()), {}};
        std::vector<double> terms;
        for (int k = 0; k < 3; ++k) {
          const double product = W(m.m[4 * n.row + n.columns[k]]) * W(minor[k]);
          terms.push_back(k == 1 ? -product : product);
        }
        const double sign = (row + column) % 2 == 0 ? 1.0 : -1.0;
        const Results results = c.results;
        const std::size_t element = static_cast<std::size_t>(4 * row + column);
        c.claims.push_back({"Matrix4::Inverse numerators", kLeftToRight3, terms,
                            [results, element, sign, determinant](float v) {
                              return With(results, element,
                                          Narrow(sign * W(v) / W(determinant)));
                            }});
        return c;
      });
}

// The determinant of a 4x4 matrix adds six products of minors, and no one
// input is known on which each of the 944 other orders of six terms gives
// another float: the minors of two rows are bound by one relation (s0 s5 -
// s1 s4 + s2 s3 = 0 for exact minors), so the terms cannot be chosen freely.
// So the witnesses separate the other orders together: each is chosen, from
// a batch of candidates, as the one that separates the most orders no earlier
// witness separates, until none is left.
//
// A candidate is a matrix of small integers (exact minors, exact products)
// whose determinant is zero, with one entry whose row and column are
// otherwise zero in the other pair of rows replaced by a tiny float of full
// precision: the terms that meet it are tiny, the others cancel exactly, and
// where the library adds a tiny term to a partial sum of large ones, the
// double rounds away bits that another order keeps, or the other way round.
Table Matrix4DeterminantWitnesses() {
  const std::string order = "(((((0+1)+2)+3)+4)+5)";
  const Order library(order);
  const auto& all = Order::All(6);
  std::set<std::string> uncovered;
  for (const Order& other : all) {
    if (other.Key() != library.Key()) uncovered.insert(other.Key());
  }
  const std::size_t alternatives = uncovered.size();
  Random random(26);
  Table table{"kMatrix4Determinant", "m[0..15]: m.Determinant()", {}};
  while (!uncovered.empty()) {
    if (table.rows.size() >= 60) {
      std::fprintf(stderr, "kMatrix4Determinant: %zu orders not separated\n",
                   uncovered.size());
      std::exit(1);
    }
    Matrix4 best{};
    std::vector<std::string> best_separated;
    for (int tries = 0; tries < 4000; ++tries) {
      Matrix4 m;
      for (float& e : m.m) e = static_cast<float>(random.Below(5) - 2);
      const int r = random.Below(4), c = random.Below(4);
      // The tiny entry's row pair: rows r and r ^ 1; its column is zero in
      // the other row of the pair, and the entry itself tiny.
      m.m[4 * (r ^ 1) + c] = 0;
      m.m[4 * r + c] = 0;
      // The six terms, from the minors each rounded to float.
      const auto terms_of = [](const Matrix4& a) {
        float s[6], k[6];
        for (int i = 0; i < 6; ++i) {
          s[i] = MinorOf(a, 0, i);
          k[i] = MinorOf(a, 2, i);
        }
        return std::vector<double>{W(s[0]) * W(k[5]),    -(W(s[1]) * W(k[4])),
                                   W(s[2]) * W(k[3]),    W(s[3]) * W(k[2]),
                                   -(W(s[4]) * W(k[1])), W(s[5]) * W(k[0])};
      };
      if (Narrow(library.Sum(terms_of(m))) != 0.0f) continue;
      m.m[4 * r + c] = random.Significand(random.Below(20) - 40);
      const auto terms = terms_of(m);
      const float sum = Narrow(library.Sum(terms));
      if (sum == 0.0f || Bits(m.Determinant()) != Bits(sum)) continue;
      std::vector<std::string> separated;
      for (const Order& other : all) {
        if (uncovered.count(other.Key()) != 0 &&
            Bits(Narrow(other.Sum(terms))) != Bits(sum))
          separated.push_back(other.Key());
      }
      if (separated.size() > best_separated.size()) {
        best = m;
        best_separated = separated;
      }
    }
    if (best_separated.empty()) continue;
    for (const std::string& key : best_separated) uncovered.erase(key);
    table.rows.push_back(Results(best.m, best.m + 16));
  }
  Tally& t = tallies["Matrix4::Determinant"];
  t.witnesses = static_cast<int>(table.rows.size());
  t.fewest_separated = static_cast<int>(alternatives);
  t.alternatives = static_cast<int>(alternatives);
  t.together = true;
  return table;
}

// A matrix of n x n floats, of which group k (n consecutive elements) or the
// k-th element of every group carries witness terms, the rest ones.
template <int n>
std::vector<float> Filled(const std::vector<std::vector<double>>& terms,
                          bool across_groups) {
  std::vector<float> m(n * n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      const double t =
          terms[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
      m[static_cast<std::size_t>(across_groups ? n * k + i : n * i + k)] = F(t);
    }
  }
  return m;
}

// Matrix * vector: component i sums v[k] * m[n k + i] over k, left to right.
// Either the columns of m carry the terms and v is all ones, or v carries
// them and m is all ones.
template <int n, typename M, typename V>
Table MatrixTimesVectorWitnesses(const char* name, const char* layout,
                                 const std::string& op, std::uint64_t seed) {
  const std::string& order = n == 3 ? kLeftToRight3 : kLeftToRight4;
  return Search(name, layout, 8, seed, [&, op](Random& r, int row) {
    M m;
    std::vector<float> v(n, 1.0f);
    if (row % 2 == 0) {
      std::vector<std::vector<double>> columns;
      for (int i = 0; i < n; ++i)
        columns.push_back(SeparatingTerms(r, order, n));
      const auto e = Filled<n>(columns, true);
      std::copy(e.begin(), e.end(), m.m);
    } else {
      const auto t = SeparatingTerms(r, order, n);
      for (int k = 0; k < n; ++k)
        v[static_cast<std::size_t>(k)] = F(t[static_cast<std::size_t>(k)]);
      std::fill(m.m, m.m + n * n, 1.0f);
    }
    V vector;
    std::copy(v.begin(), v.end(), &vector.x);
    Candidate c{std::vector<float>(m.m, m.m + n * n), Of(m * vector), {}};
    c.input.insert(c.input.end(), v.begin(), v.end());
    for (int i = 0; i < n; ++i) {
      std::vector<double> terms;
      for (int k = 0; k < n; ++k)
        terms.push_back(W(v[static_cast<std::size_t>(k)]) * W(m.m[n * k + i]));
      c.claims.push_back(
          Element(op + " " + kComponent[n == 3 ? i + 1 : (i + 1) % 4], order,
                  terms, c.results, static_cast<std::size_t>(i)));
    }
    return c;
  });
}

// Matrix * matrix: element n i + j sums a[n i + k] * b[n k + j] over k, left
// to right. Either the groups of a carry the terms and b is all ones, or the
// k-th elements of b's groups do and a is all ones.
template <int n, typename M>
Table MatrixProductWitnesses(const char* name, const char* layout,
                             const std::string& op, std::uint64_t seed) {
  const std::string& order = n == 3 ? kLeftToRight3 : kLeftToRight4;
  return Search(name, layout, 8, seed, [&, op](Random& r, int row) {
    std::vector<std::vector<double>> sums;
    for (int i = 0; i < n; ++i) sums.push_back(SeparatingTerms(r, order, n));
    const bool left = row % 2 == 0;
    const auto e = Filled<n>(sums, !left);
    M a, b;
    std::fill(a.m, a.m + n * n, 1.0f);
    std::fill(b.m, b.m + n * n, 1.0f);
    std::copy(e.begin(), e.end(), left ? a.m : b.m);
    Candidate c{std::vector<float>(a.m, a.m + n * n), Of(a * b), {}};
    c.input.insert(c.input.end(), b.m, b.m + n * n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        std::vector<double> terms;
        for (int k = 0; k < n; ++k)
          terms.push_back(W(a.m[n * i + k]) * W(b.m[n * k + j]));
        c.claims.push_back(Element(op + " m[" + std::to_string(n * i + j) + "]",
                                   order, terms, c.results,
                                   static_cast<std::size_t>(n * i + j)));
      }
    }
    return c;
  });
}

// The nine elements of RotateVector's matrix, read back through unit
// vectors: the product takes element 3k + i to component i of e_k exactly.
Matrix3 RotateVectorMatrix(float angle, const Vector3& axis) {
  Matrix3 m;
  for (int k = 0; k < 3; ++k) {
    Vector3 unit;
    (k == 0 ? unit.x : k == 1 ? unit.y : unit.z) = 1.0f;
    RotateVector(angle, &unit, &axis);
    m.m[3 * k] = unit.x, m.m[3 * k + 1] = unit.y, m.m[3 * k + 2] = unit.z;
  }
  return m;
}

// RotateVector's product with its matrix. A quarter turn (sine 1, one minus
// cosine 1) about an axis of integers makes the matrix integers, so that
// chosen terms can be placed into v.
Table RotateVectorWitnesses() {
  return Search(
      "kRotateVector",
      "angle, axis.x, axis.y, axis.z, v.x, v.y, v.z: RotateVector(angle, &v, "
      "&axis); rows 3i + k witness component k",
      9, 8, [](Random& r, int row) {
        const float angle = 1.57079637f;
        const auto integer = [&r] {
          const float a = static_cast<float>(2 + r.Below(3));
          return r.Coin() ? -a : a;
        };
        const Vector3 axis{integer(), integer(), integer()};
        const Matrix3 m = RotateVectorMatrix(angle, axis);
        const int i = row % 3;
        const auto t = SeparatingTerms(r, kLeftToRight3, 3);
        const Vector3 v(F(t[0] / W(m.m[i])), F(t[1] / W(m.m[3 + i])),
                        F(t[2] / W(m.m[6 + i])));
        Vector3 turned = v;
        RotateVector(angle, &turned, &axis);
        Candidate c{
            {angle, axis.x, axis.y, axis.z, v.x, v.y, v.z}, Of(turned), {}};
        c.claims.push_back(Element(
            std::string("RotateVector ") + kComponent[i + 1], kLeftToRight3,
            {W(v.x) * W(m.m[i]), W(v.y) * W(m.m[3 + i]),
             W(v.z) * W(m.m[6 + i])},
            c.results, static_cast<std::size_t>(i)));
        return c;
      });
}

// Quaternion::Rotate's first product, q * (0, v), with q = (cos h, sin h *
// axis). A half turn makes sin h = 1, so q's vector part is the axis, powers
// of two here, and the terms those factors meet are placed exactly; the
// sliver meets cos h, about -4.37e-8, and is found among the few floats
// that bring it into its window. The terms are of the lifted kind, so that
// the sum is not lost among the product's other components; the results are
// those of the second product, by q's conjugate.
Table RotateWitnesses() {
  return Search(
      "kRotate",
      "angle, axis.x, axis.y, axis.z, v.x, v.y, v.z: "
      "Quaternion().Rotate(angle, axis.x, axis.y, axis.z, v); rows 4i + k "
      "witness component k of the first product",
      16, 9, [](Random& r, int row) {
        const float angle = 3.14159274f;
        const auto power = [&r] {
          const float a = std::ldexp(1.0f, r.Below(5) - 2);
          return r.Coin() ? -a : a;
        };
        const Vector3 axis{power(), power(), power()};
        Quaternion q;
        q.Rotate(angle, axis.x, axis.y, axis.z, Vector3());
        const int k = row % 4;
        const std::string& order = k == 0 ? kLeftToRight3 : kFirstPlusRest;
        const auto t = LiftedTerms(r, order);
        const double c = q.w;
        // The float near sliver / c, a few floats either way.
        float near = Narrow(t[0] / c);
        for (int step = r.Below(5) - 2; step != 0; step += step < 0 ? 1 : -1)
          near = std::nextafter(near, step < 0 ? -INFINITY : INFINITY);
        Vector3 v;
        switch (k) {
          case 0:
            v = {F(-t[0] / q.x), F(-t[1] / q.y), F(-t[2] / q.z)};
            break;
          case 1:
            v = {near, F(-t[2] / q.z), F(t[1] / q.y)};
            break;
          case 2:
            v = {F(t[1] / q.z), near, F(-t[2] / q.x)};
            break;
          default:
            v = {F(-t[2] / q.y), F(t[1] / q.x), near};
            break;
        }
        Quaternion object;
        const Vector3 turned = object.Rotate(angle, axis.x, axis.y, axis.z, v);
        Candidate candidate{
            {angle, axis.x, axis.y, axis.z, v.x, v.y, v.z}, Of(turned), {}};
        const Quaternion first = q * Quaternion(0.0f, v);
        const Quaternion conjugate(q.w, -q.x, -q.y, -q.z);
        const double vx = v.x, vy = v.y, vz = v.z;
        std::vector<double> terms;
        switch (k) {
          case 0:
            terms = {-(W(q.x) * vx), -(W(q.y) * vy), -(W(q.z) * vz)};
            break;
          case 1:
            terms = {c * vx, W(q.y) * vz, -(W(q.z) * vy)};
            break;
          case 2:
            terms = {c * vy, W(q.z) * vx, -(W(q.x) * vz)};
            break;
          default:
            terms = {c * vz, W(q.x) * vy, -(W(q.y) * vx)};
            break;
        }
        candidate.claims.push_back(
            {std::string("Quaternion::Rotate first product ") + kComponent[k],
             order, terms, [first, conjugate, k](float s) {
               Quaternion changed = first;
               (k == 0   ? changed.w
                : k == 1 ? changed.x
                : k == 2 ? changed.y
                         : changed.z) = s;
               const Quaternion t = changed * conjugate;
               return Results{t.x, t.y, t.z};
             }});
        return candidate;
      });
}

// Orthonormalize with the squared length of group 0 (step 0) or of the cross
// product that becomes group 2 (step 1) taken as given.
Results OrthonormalizedWith(const Vector3& group0, const Vector3& group1,
                            int step, float s) {
  const auto scaled = [](const Vector3& v, float squared_length) {
    return v * geometry::FastInvSqrt(squared_length);
  };
  Vector3 a = group0;
  if (step == 0) {
    a = scaled(a, s);
  } else {
    a.Normalize();
  }
  Vector3 c = geometry::Cross(a, group1);
  if (step == 1) {
    c = scaled(c, s);
  } else {
    c.Normalize();
  }
  Vector3 b = geometry::Cross(c, a);
  b.Normalize();
  return {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
}

Table OrthonormalizeWitnesses() {
  return Search(
      "kOrthonormalize",
      "group 0, group 1 (x, y, z each): Matrix3 and Matrix4 Orthonormalize; "
      "even "
      "rows witness group 0's squared length, odd rows that of the cross "
      "product",
      8, 10, [](Random& r, int row) {
        const int step = row % 2;
        Vector3 a, b;
        if (step == 0) {
          a = SquaresOfThree(r);
          b = {r.Significand(r.Below(6) - 3), r.Significand(r.Below(6) - 3),
               r.Significand(r.Below(6) - 3)};
        } else {
          // Group 0 (1, 1, 0) normalises to (f, f, 0), so the cross product is
          // (f bz, -f bz, f by): two equal squares T, which a float midpoint
          // makes the sum's pivot, and a small one U between one and one and
          // a half units in the last place of T's double.
          a = {1, 1, 0};
          const float f = geometry::FastInvSqrt(2.0f);
          const float pivot = Narrow(
              1.0 + static_cast<double>(2 * r.Below(2048) + 1) * 0x1p-12);
          const float c0 = std::ldexp(pivot, r.Below(20) - 10);
          const float bz = Narrow(W(c0) / W(f));
          const double unit = std::ldexp(1.0, std::ilogb(W(c0) * W(c0)) - 52);
          const float small = Narrow(std::sqrt(unit * (0.9 + 0.7 * r.Unit())));
          b = {0, Narrow(W(small) / W(f)), bz};
          if (r.Coin()) b = -b;
        }
        Matrix3 m{{a.x, a.y, a.z, b.x, b.y, b.z, 0, 0, 0}};
        m.Orthonormalize();
        Candidate c{{a.x, a.y, a.z, b.x, b.y, b.z}, Of(m), {}};
        Vector3 cross = a;
        if (step == 1) {
          cross.Normalize();
          cross = geometry::Cross(cross, b);
        }
        c.claims.push_back({step == 0 ? "Matrix3::Orthonormalize group 0"
                                      : "Matrix3::Orthonormalize cross product",
                            kLeftToRight3, SquaresOf(cross),
                            [a, b, step](float s) {
                              return OrthonormalizedWith(a, b, step, s);
                            }});
        return c;
      });
}

// Two floats a and b such that the library's 1 + (-2a^2 + -2b^2), a diagonal
// element 1 - (a^2 + b^2) 2 of a rotation matrix, is a witness. In units u =
// 2^-53 of the doubles below 1: M = 1 - (2j + 1) 2^-25 is a float rounding
// midpoint whose upper neighbour is even (j even), so that M goes up. b is
// the float whose 1 - 2b^2 lies just above M, by g (below 2^-38 for the j
// drawn: 2b^2 is small, its granularity fine); 2a^2 = g + u/2 + a sliver, so
// that the exact sum lies the sliver more than half a unit below M. Added to
// each other first, the squares take 1 there, and the sum rounds to the
// double below M and then to the float below M. In either other order 1 -
// 2a^2 or 1 - 2b^2 is rounded first, where the witness holds up by more than
// the sliver, and the sum lands on M, which goes to the float above.
std::pair<float, float> DiagonalSquares(Random& random) {
  for (;;) {
    const double j = 2.0 * (1 + random.Below(200));
    const double m = 1.0 - (2.0 * j + 1.0) * 0x1p-25;
    float b = Narrow(std::sqrt((1.0 - m) / 2.0));
    double g = -1.0;
    for (int step = 0; step < 4 && !(g > 0.0); ++step) {
      // 1 - 2b^2 exactly, as s + e (1 is the larger term).
      const double t = -2.0 * W(b) * W(b);
      const double s = 1.0 + t;
      const double e = (1.0 - s) + t;
      g = (s - m) + e;
      if (!(g > 0.0)) b = std::nextafter(b, 0.0f);
    }
    if (!(g > 0.0 && g < 0x1p-38)) continue;
    // Drawn one after the other: as two arguments of one call, the order of
    // the draws was the compiler's (clang's table differed from GCC's).
    const int exponent = -60 + random.Below(3);
    const double sliver = std::ldexp(1.0 + random.Unit(), exponent);
    const float a = Narrow(std::sqrt((g + 0x1p-54 + sliver) / 2.0));
    return {random.Coin() ? -a : a, random.Coin() ? -b : b};
  }
}

// Rows 3i + k witness diagonal element 4k of ToMatrix, 1 - (y y + z z) 2,
// 1 - (x x + z z) 2 and 1 - (x x + y y) 2: the two components of its sum
// from DiagonalSquares (in either place), the others free.
Table RotationMatrixWitnesses() {
  return Search(
      "kRotationMatrix",
      "w, x, y, z: ToMatrix, Matrix3::Rotation and Matrix4::Rotation; "
      "rows 3i + k witness diagonal element 4k",
      6, 25, [](Random& r, int row) {
        const int k = row % 3;
        const auto [a, b] = DiagonalSquares(r);
        const bool swapped = r.Coin();
        const float first = swapped ? b : a, second = swapped ? a : b;
        float c[4];
        for (float& e : c) e = r.Significand(r.Below(4) - 3);
        // The components of element 4k's sum: y and z, x and z, x and y.
        const int p = k == 0 ? 2 : 1, q = k == 2 ? 2 : 3;
        c[p] = first;
        c[q] = second;
        const Quaternion quaternion(c[0], c[1], c[2], c[3]);
        const Results results = Of(quaternion.ToMatrix());
        Candidate candidate{{c[0], c[1], c[2], c[3]}, results, {}};
        candidate.claims.push_back(Element(
            "Quaternion::ToMatrix diagonal", kFirstPlusRest,
            {1.0, -2.0 * W(first) * W(first), -2.0 * W(second) * W(second)},
            results, static_cast<std::size_t>(4 * k)));
        return candidate;
      });
}

// The rows of a table, at most 80 columns wide.
void Print(std::ostringstream& out, const Table& t) {
  const std::size_t width = t.rows[0].size();
  out << "\n// " << t.layout << ".\n"
      << "inline constexpr std::uint32_t " << t.name << "[][" << width
      << "] = {\n";
  for (const auto& row : t.rows) {
    std::string line = "    {";
    for (std::size_t i = 0; i < row.size(); ++i) {
      char word[16];
      std::snprintf(word, sizeof word, "0x%08" PRIx32 "%s", Bits(row[i]),
                    i + 1 < row.size() ? "," : "},");
      if (line.size() + std::strlen(word) + 1 > 80) {
        out << line << "\n";
        line = "     ";
      }
      if (line.back() != '{') line += " ";
      line += word;
    }
    out << line << "\n";
  }
  out << "};\n";
}

std::string Header(const std::vector<Table>& tables) {
  std::ostringstream out;
  out << "// Generated by tools/grouping_witnesses.cpp. Each row is an input, "
         "as the bit\n"
         "// patterns of its floats, on which every other order or grouping "
         "of a sum\n"
         "// the library adds up gives another float than the library's "
         "order, and so\n"
         "// another result. The test grouping-witnesses requires this file "
         "to be what\n"
         "// that program prints.\n"
         "#ifndef GEOMETRY_TOOLS_GROUPING_WITNESSES_H\n"
         "#define GEOMETRY_TOOLS_GROUPING_WITNESSES_H\n\n"
         "#include <cstdint>\n\n"
         "// clang-format off\n"
         "namespace grouping_witnesses {\n";
  for (const Table& t : tables) Print(out, t);
  out << "\n}  // namespace grouping_witnesses\n"
         "// clang-format on\n\n"
         "#endif  // GEOMETRY_TOOLS_GROUPING_WITNESSES_H\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Table> tables = {
      DotWitnesses(),
      QuotientSumWitnesses(),
      SquaredLengthWitnesses(),
      MagnitudeWitnesses(),
      QuaternionProductWitnesses(),
      QuaternionTimesVectorWitnesses(),
      SlerpWitnesses(),
      RotateWitnesses(),
      MatrixTimesVectorWitnesses<3, Matrix3, Vector3>(
          "kMatrix3TimesVector",
          "m[0..8], v.x, v.y, v.z: m * v; even rows put the terms into m's "
          "columns, odd rows into v",
          "Matrix3::operator*(Vector3)", 11),
      MatrixProductWitnesses<3, Matrix3>(
          "kMatrix3Product",
          "a.m[0..8], b.m[0..8]: a * b; even rows put the terms into a's "
          "groups, odd rows into b's columns",
          "Matrix3::operator*(Matrix3)", 12),
      MatrixTimesVectorWitnesses<4, Matrix4, Vector4>(
          "kMatrix4TimesVector",
          "m[0..15], v.x, v.y, v.z, v.w: m * v; even rows put the terms into "
          "m's columns, odd rows into v",
          "Matrix4::operator*(Vector4)", 13),
      MatrixProductWitnesses<4, Matrix4>(
          "kMatrix4Product",
          "a.m[0..15], b.m[0..15]: a * b (and b.PreMultiply(a)); even rows "
          "put the terms into a's groups, odd rows into b's columns",
          "Matrix4::operator*(Matrix4)", 14),
      OrthonormalizeWitnesses(),
      RotateVectorWitnesses(),
      FourTermDotWitnesses(),
      Matrix3DeterminantWitnesses(),
      Matrix4InverseWitnesses(),
      ExactLengthWitnesses(),
      Matrix4TimesPointWitnesses(),
      Matrix4DeterminantWitnesses(),
      RotationMatrixWitnesses(),
  };
  int incomplete = 0;
  for (const auto& [sum, t] : tallies) {
    std::fprintf(stderr, "%-48s %2d witnesses, %s %3d of %3d other orders\n",
                 sum.c_str(), t.witnesses,
                 t.together ? "together separate" : "each separates   ",
                 t.fewest_separated, t.alternatives);
    if (t.fewest_separated != t.alternatives) ++incomplete;
  }
  const std::string header = Header(tables);
  if (argc == 3 && std::string(argv[1]) == "--check") {
    std::ifstream file(argv[2]);
    std::stringstream committed;
    committed << file.rdbuf();
    if (committed.str() != header) {
      std::fprintf(stderr, "%s is not the table this program finds\n", argv[2]);
      return 1;
    }
    std::fprintf(stderr, "%s: the table this program finds\n", argv[2]);
  } else {
    std::fputs(header.c_str(), stdout);
  }
  return incomplete == 0 ? 0 : 1;
}
