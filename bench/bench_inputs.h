// The inputs and the measuring loops that every library's benchmarks share:
// the same values in each library's types, made at run time so that nothing
// folds at compile time.
#ifndef GEOMETRY_BENCH_INPUTS_H
#define GEOMETRY_BENCH_INPUTS_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/quaternion.h"
#include "geometry/vector.h"

namespace bench {

constexpr int kItems = 1024;

// Values in [-1, 1) from a fixed integer generator.
class Values {
 public:
  float Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<std::int32_t>(state_ >> 32)) *
           0x1p-31f;
  }

 private:
  std::uint64_t state_ = 12345;
};

// Runs op(i) for every item and counts items per second. op writes its
// result into an output array that escapes to the optimiser.
template <typename Op>
void Throughput(benchmark::State& state, Op op) {
  for (auto _ : state) {
    for (int i = 0; i < kItems; ++i) op(i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

// Makes the vectors' contents visible to the optimiser as read and written
// elsewhere, so that no iteration's work is hoisted or dropped.
template <typename... Vectors>
void Escape(Vectors&... vectors) {
  (benchmark::DoNotOptimize(vectors.data()), ...);
  benchmark::ClobberMemory();
}

// Inputs of every kind, the same values for every library.
struct Inputs {
  std::vector<float> f[20];
  Inputs() {
    Values values;
    for (auto& column : f) {
      column.resize(kItems);
      for (float& x : column) x = values.Next();
    }
  }
  float F(int column, int i) const { return f[column][i]; }

  geometry::Vector3 V3(int i, int c = 0) const {
    return {F(c, i), F(c + 1, i), F(c + 2, i)};
  }
  geometry::Vector4 V4(int i) const {
    return {F(0, i), F(1, i), F(2, i), F(3, i)};
  }
  geometry::Quaternion Q(int i, int c = 0) const {
    geometry::Quaternion q(F(c, i), F(c + 1, i), F(c + 2, i), F(c + 3, i));
    return q.Normalize();
  }
  geometry::Matrix3 M3(int i, int c = 0) const {
    geometry::Matrix3 m;
    for (int k = 0; k < 9; ++k) m.m[k] = F((c + k) % 20, i);
    return m;
  }
  geometry::Matrix4 M4(int i, int c = 0) const {
    geometry::Matrix4 m;
    for (int k = 0; k < 16; ++k) m.m[k] = F((c + k) % 20, i);
    return m;
  }
};

inline const Inputs& In() {
  static const Inputs inputs;
  return inputs;
}

// Rotation angles and interpolation parameters, the same for every library.
inline const std::vector<float>& Angles() {
  static const std::vector<float> angles = [] {
    std::vector<float> v;
    for (int i = 0; i < kItems; ++i) v.push_back(In().F(6, i) * 3);
    return v;
  }();
  return angles;
}

inline const std::vector<float>& Parameters() {
  static const std::vector<float> parameters = [] {
    std::vector<float> v;
    for (int i = 0; i < kItems; ++i) v.push_back(In().F(8, i) * 0.5f + 0.5f);
    return v;
  }();
  return parameters;
}

// The same inputs in each library's types, made once.
template <typename T, typename Maker>
std::vector<T> Make(Maker make) {
  std::vector<T> v;
  v.reserve(kItems);
  for (int i = 0; i < kItems; ++i) v.push_back(make(i));
  return v;
}

// Defines <Op>/<library> from the input makers and the operation applied to
// item i. For this library, <Op>/geometry_single calls the operation on one
// item at a time where <Op>/geometry calls it once over whole arrays; an
// operation without an array form has only <Op>/geometry, one item at a time.
#define GEOMETRY_BENCH(op, lib, make_inputs, body) \
  void op##_##lib(benchmark::State& state) {       \
    make_inputs;                                   \
    Throughput(state, [&](int i) { body; });       \
    benchmark::DoNotOptimize(out.data());          \
  }                                                \
  BENCHMARK(op##_##lib)->Name(#op "/" #lib)

// Dependent chains: each result is the next step's input, so no two steps
// run side by side and the time per step is the operation's latency. The
// matrices are rotations (and rotations with a translation for the inverses
// and the points), so that the values neither grow nor vanish along the
// chain. Names: <Op>Chain/<library>.
template <typename T, typename Step>
void Chain(benchmark::State& state, const T& start, Step step) {
  for (auto _ : state) {
    T x = start;
    for (int i = 0; i < kItems; ++i) x = step(x, i);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

#define GEOMETRY_CHAIN(op, lib, make_inputs, start, ...)                    \
  void op##Chain_##lib(benchmark::State& state) {                           \
    make_inputs;                                                            \
    Chain(state, start, [&](const auto& x, int i) { return __VA_ARGS__; }); \
  }                                                                         \
  BENCHMARK(op##Chain_##lib)->Name(#op "Chain/" #lib)

inline geometry::Matrix4 Rigid4(int i) {
  geometry::Matrix4 m = geometry::Matrix4::Rotation(In().Q(i));
  m.m[12] = In().F(4, i), m.m[13] = In().F(5, i), m.m[14] = In().F(6, i);
  return m;
}
inline geometry::Matrix4 Rotation4(int i) {
  return geometry::Matrix4::Rotation(In().Q(i));
}
inline geometry::Matrix3 Rotation3(int i) {
  return geometry::Matrix3::Rotation(In().Q(i));
}
inline geometry::Vector3 Unit3(int i, int c) {
  return In().V3(i, c).ExactUnit();
}

}  // namespace bench

#endif  // GEOMETRY_BENCH_INPUTS_H
