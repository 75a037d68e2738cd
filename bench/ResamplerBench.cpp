// Resampler speed: time per host-rate sample for the 23-tap decimator and the 32-tap
// interpolator, vector (arg 1) and scalar (arg 0) kernels, 512-sample host blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/FirResampler.h"
#include "dsp/LiveResamplerTaps.h"
#include "dsp/OfflineFilters.h"
#include "dsp/VectorUnit.h"

namespace {

constexpr int kBlock = 512;

const float* const kDecimatorTaps = LiveResamplerTaps::kDecimator;

std::vector<float> signal(int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = 0.5f * std::sin(0.01f * i);
    return v;
}

void perSample(benchmark::State& state) {
    // kIsIterationInvariantRate with kInvert turns iterations times 512 into seconds per host-rate
    // sample: 2.56 µs per iteration reports 5 ns per sample.
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: vector unit on (1) or off (0); live table (0) or the offline design (1).
void BM_Decimator(benchmark::State& state) {
    // Set before the resampler is constructed; allow(true) at the end lets benchmarks run after
    // this one use the vector path again.
    VectorUnit::allow(state.range(0) != 0);
    FirResampler down(true, 1);
    const std::vector<float> offline = OfflineFilters::design(kDecimatorTaps, 23);
    // Argument 1 swaps stage 0 for the offline design of the same taps, whose length is taken from
    // the vector rather than assumed to be 23.
    if (state.range(1) != 0) down.setStage(0, offline.data(), static_cast<int>(offline.size()));
    else down.setStage(0, kDecimatorTaps, 23);
    // Two input samples for each of the 512 output samples the decimator writes.
    const std::vector<float> in = signal(2 * kBlock);
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        down.processBlock(out.data(), in.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
    VectorUnit::allow(true);
}
BENCHMARK(BM_Decimator)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1});

void BM_Interpolator(benchmark::State& state) {
    VectorUnit::allow(state.range(0) != 0);
    std::vector<float> h(32);
    LiveResamplerTaps::interpolatorTable(h.data());
    FirResampler up(false, 1);
    const std::vector<float> offline = OfflineFilters::design(h.data(), 32);
    if (state.range(1) != 0) up.setStage(0, offline.data(), static_cast<int>(offline.size()));
    else up.setStage(0, h.data(), 32);
    const std::vector<float> in = signal(kBlock);
    // Twice the input count: 512 input samples give 1024 output samples.
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        up.processBlock(out.data(), in.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
    VectorUnit::allow(true);
}
BENCHMARK(BM_Interpolator)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1});

}  // namespace
