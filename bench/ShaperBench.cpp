// bench/ShaperBench.cpp: ns per sample of each shaper curve on 32-sample blocks, scalar and
// vector paths.
#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/Shaper.h"

namespace {

constexpr int kBlock = 32;

template <bool kVector>
void BM_Shaper(benchmark::State& state) {
    buildShaperTables();
    Shaper s;
    s.mode = static_cast<int>(state.range(0));
    s.drive = 2.5f;
    std::vector<float> in(kBlock), x(kBlock);
    for (int i = 0; i < kBlock; ++i) in[i] = -1.0f + 2.0f * i / kBlock;
    for (auto _ : state) {
        x = in;
        if (kVector) s.processVector(x.data(), kBlock);
        else s.processScalar(x.data(), kBlock);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

}  // namespace

// Argument: curve (1 Transistor, 2 Diode, 3 Clip, 4 Sine, 5 Rectified).
BENCHMARK_TEMPLATE(BM_Shaper, false)->DenseRange(1, 5);
BENCHMARK_TEMPLATE(BM_Shaper, true)->DenseRange(1, 5);
