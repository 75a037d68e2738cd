// Voice rendering cost: one control block of sounding voices through the full path (saw,
// pulse and noise, both filters, shaper, warm amplifier), one by one (scalar reference) or
// through the voice bank at an instruction set. The counter time_per_voice_sample is the time
// per voice per doubled-rate sample, in seconds with an SI prefix (182n = 182 ns).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "dsp/StaticTables.h"
#include "dsp/VectorUnit.h"
#include "engine/Lfo.h"
#include "engine/SharedVoiceState.h"
#include "engine/RandomSource.h"
#include "engine/Voice.h"
#include "engine/VoiceBank.h"

namespace {

struct Chord {
    explicit Chord(int count, bool secondFilter = true) {
        buildStaticTables();
        params.wave[0] = 0;
        params.wave[1] = 1;
        params.mixOsc[0] = 1.0f;
        params.mixOsc[1] = 0.7f;
        params.mixNoise = 0.1f;
        params.cutoff[0] = 7.0f;
        params.cutoff[1] = 9.0f;
        params.resonance[0] = 0.5f;
        if (!secondFilter) params.filterMode[1] = 5;  // off
        params.shaperMode = 1;
        params.ampWarm = 1;
        params.analog = 1.0f;
        for (int i = 0; i < count; ++i) {
            voices.push_back(std::make_unique<Voice>(88200, &vibrato, &lfo, &params, random, &seed));
            voices.back()->noteOn(40 + 3 * i, 100);
            group.push_back(voices.back().get());
            outs.push_back(out[i]);
        }
    }
    VoiceParams params;
    RandomSource random;
    FilterNoiseSeed seed;
    Lfo vibrato{random}, lfo{random};
    SharedVoiceState shared{vibrato, lfo, params};
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<Voice*> group;
    std::vector<float*> outs;
    float out[16][64] = {};
};

void report(benchmark::State& state, int voices) {
    state.counters["time_per_voice_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * voices * 32,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): voices; range(1): instruction set (0 = each voice alone, the scalar reference);
// range(2): filters on (2, or 1: filter B off).
void BM_VoiceBank(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto level = static_cast<VectorUnit::Level>(state.range(1));
    if (VectorUnit::detected() < level) {
        state.SkipWithError("instruction set not available");
        return;
    }
    Chord c(count, state.range(2) != 1);
    VoiceBank bank(level);
    for (auto _ : state) {
        c.shared.advanceBlock();
        bank.render(c.group.data(), count, c.outs.data(), 32, nullptr);
        benchmark::DoNotOptimize(c.out[0][0]);
    }
    report(state, count);
}
BENCHMARK(BM_VoiceBank)->ArgsProduct({{1, 2, 4, 8, 12}, {0, 1, 2, 3}, {2, 1}})->ArgNames({"voices", "isa", "filters"});

}  // namespace
