// Chorus speed: time per host-rate sample of one unit and of the stereo pair (per frame),
// 512-sample blocks at 44100 Hz. The input is restored every block: fed back, the dry plus
// wet gain would grow it without bound.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/ChorusPair.h"

namespace {

constexpr int kBlock = 512;

void BM_ChorusUnit(benchmark::State& state) {
    Chorus unit(68, 230, 0u);
    unit.setRate(0.8f);
    std::vector<float> in(kBlock), out(kBlock);
    for (int i = 0; i < kBlock; ++i) in[i] = 0.5f * std::sin(0.03f * i);
    for (auto _ : state) {
        unit.processBlock(out.data(), in.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample"] =
        benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChorusUnit);

void BM_ChorusPair(benchmark::State& state) {
    ChorusPair pair;
    pair.setRate(0.8f);
    std::vector<float> source(kBlock), l(kBlock), r(kBlock);
    for (int i = 0; i < kBlock; ++i) source[i] = 0.5f * std::sin(0.03f * i);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), l.begin());
        std::copy(source.begin(), source.end(), r.begin());
        pair.processBlock(l.data(), r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] =
        benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChorusPair);

}  // namespace
