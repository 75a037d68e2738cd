// Whole-engine cost: twelve sounding voices with all three oscillators, both filters in LP24,
// the shaper and the chorus on, at 44100 Hz, rendered in 512-frame host blocks. Argument 1
// renders through the voice bank on the widest instruction set, 0 takes the scalar path.
// Counters: realtime (audio seconds rendered per second) and ns_per_voice_frame (time per
// voice per host output frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/StaticTables.h"
#include "dsp/VectorUnit.h"
#include "engine/SynthEngine.h"
#include "frame/EventQueue.h"
#include "frame/SynthParameterSet.h"
#include "plugin/EngineEventFeed.h"
#include "plugin/EngineSettingsMapper.h"

namespace {

constexpr int kBlock = 512;
constexpr int kVoices = 12;

void set(SynthParameterSet& p, int index, float normalized) {
    p.parameter(index).setFromHost(normalized);
}

void BM_Engine12Voices(benchmark::State& state) {
    buildStaticTables();
    const bool vector = state.range(0) != 0;
    VectorUnit::allow(vector);  // voices and renderers read the level when built
    {
        SynthParameterSet params(nullptr);
        EventQueue queue;
        EngineSettingsMapper settings(params);
        EngineEventFeed events(queue);
        SynthEngine engine(settings, events);
        engine.setSampleRate(44100.0f);
        set(params, kWave2, 0.2f);  // pulse
        set(params, kWave3, 0.4f);  // triangle
        set(params, kMix1, 0.4f);
        set(params, kMix2, 0.4f);
        set(params, kMix3, 0.4f);
        set(params, kF1Mode, 0.0f);  // LP24
        set(params, kF2Mode, 0.0f);  // LP24
        set(params, kF1Reso, 0.5f);
        set(params, kDistMode, 0.2f);  // shaper on
        set(params, kChorus, 1.0f);
        set(params, kVoices, 1.0f);    // 12
        set(params, kPlayMode, 0.0f);  // Poly
        set(params, kVCASus, 1.0f);
        for (int i = 0; i < kVoices; ++i) queue.push(0, kEventNote, 40 + 3 * i, 100);

        std::vector<float> in(kBlock, 0.0f), left(kBlock), right(kBlock);
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        auto renderOne = [&] {
            params.lock();
            engine.renderBlock(inputs, outputs, kBlock);
            params.unlock();
        };
        for (int i = 0; i < 20; ++i) renderOne();  // notes on, envelopes at sustain
        int sounding = 0;
        for (int i = 0; i < kVoices; ++i) sounding += engine.voice(i).voiceState() != VoiceState::Free;
        if (sounding != kVoices) state.SkipWithError("not all twelve voices sound");

        for (auto _ : state) {
            renderOne();
            benchmark::DoNotOptimize(left[0] + right[kBlock - 1]);
        }
        const double frames = static_cast<double>(state.iterations()) * kBlock;
        state.counters["realtime"] = benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
        state.counters["ns_per_voice_frame"] =
            benchmark::Counter(frames * kVoices / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    VectorUnit::allow(true);
}
BENCHMARK(BM_Engine12Voices)->Arg(1)->Arg(0)->ArgName("vector")->Unit(benchmark::kMicrosecond);

}  // namespace
