// bench/FilterBench.cpp: ns per sample of the ladder filter, one voice (processBlock) against
// voices in lanes (processLanes) on each instruction set, on 32-sample blocks with the cutoff
// moving every block.
#include <benchmark/benchmark.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "dsp/LadderFilter.h"
#include "dsp/LaneKernels.h"
#include "dsp/VectorUnit.h"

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

// Voices in lanes: range(1) voices per call at instruction set range(0) (1 sse2, 2 avx2,
// 3 avx512), table reads by loads (range(2) = 0) or hardware gathers (1), in the engine's
// rounding. Items = voices x 32 samples, so ns per item is the cost per voice-sample.
void BM_FilterLanes(benchmark::State& state) {
    const auto level = static_cast<VectorUnit::Level>(state.range(0));
    const int voices = static_cast<int>(state.range(1));
    if (VectorUnit::detected() < level) {
        state.SkipWithError("instruction set not available");
        return;
    }
    LaneKernels::useHardwareGather(state.range(2) != 0);
    std::vector<LadderFilter> filters(static_cast<size_t>(voices));
    std::vector<LadderFilter*> lanes;
    for (LadderFilter& f : filters) {
        setUp(f, LadderFilter::kLp24);
        lanes.push_back(&f);
    }
    const int stride = VectorUnit::lanes(level) * LaneKernels::vectorsFor(level, voices);
    const std::vector<float> saw = sawBlock();
    alignas(64) float data[kBlock * LaneKernels::kMaxLanes] = {};
    int block = 0;
    std::fesetround(FE_DOWNWARD);
    for (auto _ : state) {
        for (int k = 0; k < kBlock; ++k)
            for (int j = 0; j < voices; ++j) data[k * stride + j] = saw[static_cast<size_t>(k)];
        const float octaves = 6.0f + static_cast<float>(block++ & 7) * 0.25f;
        for (int j = 0; j < voices; ++j) filters[static_cast<size_t>(j)].setCutoffTarget(octaves + 0.1f * j);
        LadderFilter::processLanes(level, data, stride, lanes.data(), voices, kBlock);
        benchmark::DoNotOptimize(data);
    }
    std::fesetround(FE_TONEAREST);
    LaneKernels::useHardwareGather(false);
    state.SetItemsProcessed(state.iterations() * voices * kBlock);
}

}  // namespace

// Arguments: response type (0 = LP24, 4 = HP12), rounding (1 = toward -inf, as in the engine).
BENCHMARK(BM_FilterSingle)->ArgsProduct({{0, 4}, {0, 1}})->ArgNames({"mode", "down"});
BENCHMARK(BM_FilterLanes)->ArgsProduct({{1, 2, 3}, {2, 4, 8, 12, 16}, {0, 1}})->ArgNames({"isa", "voices", "gather"});
