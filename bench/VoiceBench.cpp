// Voice rendering cost: one control block of two sounding voices, one by one or as a pair.
// The counter time_per_voice_sample is the time per voice per doubled-rate sample, in seconds
// with an SI prefix (182n = 182 ns).
#include <benchmark/benchmark.h>

#include "dsp/StaticTables.h"
#include "dsp/VectorUnit.h"
#include "engine/Lfo.h"
#include "engine/RandomSource.h"
#include "engine/Voice.h"

namespace {

// Two voices holding a chord through the full path: saw, pulse and noise, both filters,
// shaper and warm amplifier.
struct Pair {
    Pair() {
        buildStaticTables();
        params.wave[0] = 0;
        params.wave[1] = 1;
        params.mixOsc[0] = 1.0f;
        params.mixOsc[1] = 0.7f;
        params.mixNoise = 0.1f;
        params.cutoff[0] = 7.0f;
        params.cutoff[1] = 9.0f;
        params.resonance[0] = 0.5f;
        params.shaperMode = 1;
        params.ampWarm = 1;
        params.analog = 1.0f;
        a.noteOn(48, 100);
        b.noteOn(55, 100);
    }
    VoiceParams params;
    RandomSource random;
    FilterNoiseSeed seed;
    Lfo vibrato{random}, lfo{random};
    Voice a{88200, &vibrato, &lfo, &params, random, &seed};
    Voice b{88200, &vibrato, &lfo, &params, random, &seed};
    float outA[64] = {}, outB[64] = {};
};

void report(benchmark::State& state) {
    state.counters["time_per_voice_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 2 * 32,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceSingle(benchmark::State& state) {
    Pair p;
    for (auto _ : state) {
        p.a.blockUpdate();
        p.a.render(p.outA, 32, nullptr);
        p.b.render(p.outB, 32, nullptr);
        benchmark::DoNotOptimize(p.outA[0] + p.outB[0]);
    }
    report(state);
}
BENCHMARK(BM_VoiceSingle);

void BM_VoicePaired(benchmark::State& state) {
    Pair p;
    for (auto _ : state) {
        p.a.blockUpdate();
        Voice::renderPaired(p.a, p.outA, p.b, p.outB, 32, nullptr);
        benchmark::DoNotOptimize(p.outA[0] + p.outB[0]);
    }
    report(state);
}
BENCHMARK(BM_VoicePaired);

// Without the vector unit: scalar amplifier and shaper, pairs rendered one by one.
void BM_VoiceScalar(benchmark::State& state) {
    VectorUnit::allow(false);
    {
        Pair p;
        for (auto _ : state) {
            p.a.blockUpdate();
            Voice::renderPaired(p.a, p.outA, p.b, p.outB, 32, nullptr);
            benchmark::DoNotOptimize(p.outA[0] + p.outB[0]);
        }
    }
    VectorUnit::allow(true);
    report(state);
}
BENCHMARK(BM_VoiceScalar);

}  // namespace
