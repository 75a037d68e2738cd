// bench/FilterBench.cpp: ns per sample of the ladder filter, one voice (processBlock) against a
// voice pair (processPair), on 32-sample blocks with the cutoff moving every block, in the
// default rounding mode and in the engine's (toward negative infinity).
#include <benchmark/benchmark.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "dsp/LadderFilter.h"

namespace {

constexpr int kBlock = 32;

std::vector<float> sawBlock() {
    std::vector<float> x(kBlock);
    for (int i = 0; i < kBlock; ++i) x[i] = -0.8f + 1.6f * i / kBlock;
    return x;
}

void setUp(LadderFilter& f, int mode) {
    f.init(88200);
    f.mode = mode;
    f.setResonance(0.6f);
}

// Sets the rounding mode for one benchmark run: range(1) = 1 renders as the engine does.
struct Rounding {
    explicit Rounding(const benchmark::State& state) { std::fesetround(state.range(1) ? FE_DOWNWARD : FE_TONEAREST); }
    ~Rounding() { std::fesetround(FE_TONEAREST); }
};

// Items processed = samples per voice, so the figures compare per voice.
void BM_FilterSingle(benchmark::State& state) {
    LadderFilter f;
    setUp(f, static_cast<int>(state.range(0)));
    const std::vector<float> saw = sawBlock();
    std::vector<float> x(kBlock);
    int block = 0;
    const Rounding rounding(state);
    for (auto _ : state) {
        x = saw;
        f.setCutoffTarget(6.0f + static_cast<float>(block++ & 7) * 0.25f);
        f.processBlock(x.data(), kBlock);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Two voices per call; items = 2 x 32 samples, so ns per item is the cost per voice-sample.
void BM_FilterPair(benchmark::State& state) {
    LadderFilter a, b;
    setUp(a, static_cast<int>(state.range(0)));
    setUp(b, static_cast<int>(state.range(0)));
    const std::vector<float> saw = sawBlock();
    std::vector<float> x(kBlock), y(kBlock);
    int block = 0;
    const Rounding rounding(state);
    for (auto _ : state) {
        x = saw;
        y = saw;
        const float octaves = 6.0f + static_cast<float>(block++ & 7) * 0.25f;
        a.setCutoffTarget(octaves);
        b.setCutoffTarget(octaves + 0.5f);
        LadderFilter::processPair(x.data(), a, y.data(), b, kBlock);
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kBlock);
}

}  // namespace

// Arguments: response type (0 = LP24, 4 = HP12), rounding (1 = toward -inf, as in the engine).
BENCHMARK(BM_FilterSingle)->ArgsProduct({{0, 4}, {0, 1}})->ArgNames({"mode", "down"});
BENCHMARK(BM_FilterPair)->ArgsProduct({{0, 4}, {0, 1}})->ArgNames({"mode", "down"});
