// Resampler speed: time per host-rate sample for the 23-tap decimator and the 32-tap
// interpolator, vector (arg 1) and scalar (arg 0) kernels, 512-sample host blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/FirResampler.h"
#include "dsp/OfflineFilters.h"
#include "dsp/VectorUnit.h"

namespace {

constexpr int kBlock = 512;

const float kDecimatorTaps[23] = {
    0.002209598f,  0.0078314403f, 0.0071068569f, -0.0091839368f, -0.020105133f, 0.0061967252f,
    0.040826395f,  -0.068925031f, -0.049374063f, 0.17388058f,    0.41613567f,   0.41613567f,
    0.17388058f,   -0.049374063f, -0.076075442f, 0.0071504135f,  0.040826395f,  0.0061967252f,
    -0.020105133f, -0.0091839368f, 0.0071068569f, 0.0078314403f, 0.002209598f};

const float kInterpolatorHalf[16] = {
    0.0011594621f, 0.0035160235f, 0.0019607269f, -0.0054572034f, -0.0068869255f, 0.0066482541f,
    0.014984526f,  -0.005582815f, -0.027244311f, -0.000072995135f, 0.045644354f, 0.015151824f,
    -0.077288419f, -0.057415996f, 0.17107649f,  0.42231458f};

std::vector<float> signal(int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = 0.5f * std::sin(0.01f * i);
    return v;
}

void perSample(benchmark::State& state) {
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: vector unit on (1) or off (0); live table (0) or the offline design (1).
void BM_Decimator(benchmark::State& state) {
    VectorUnit::allow(state.range(0) != 0);
    FirResampler down(true, 1);
    const std::vector<float> offline = OfflineFilters::design(kDecimatorTaps, 23);
    if (state.range(1) != 0) down.setStage(0, offline.data(), static_cast<int>(offline.size()));
    else down.setStage(0, kDecimatorTaps, 23);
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
    for (int k = 0; k < 16; ++k) h[k] = h[31 - k] = kInterpolatorHalf[k];
    FirResampler up(false, 1);
    const std::vector<float> offline = OfflineFilters::design(h.data(), 32);
    if (state.range(1) != 0) up.setStage(0, offline.data(), static_cast<int>(offline.size()));
    else up.setStage(0, h.data(), 32);
    const std::vector<float> in = signal(kBlock);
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
