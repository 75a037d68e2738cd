// tests/engine/SynthEngineTest.cpp: the parameters through the plug-in's mapping into the
// engine's voice settings, play-mode selection, sample-rate set-up and buffer sizing, and the
// rounding mode it renders in. The sound itself is measured through the plug-in in tests/sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

#include "EventList.h"
#include "engine/SynthEngine.h"
#include "frame/SynthParameterSet.h"
#include "plugin/EngineSettingsMapper.h"

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
// QV_X86 is defined only on 32- and 64-bit x86, so the MXCSR and x87 reads below are compiled only
// there; on other targets RoundingState compares the <cfenv> mode alone.
#define QV_X86 1
#endif

namespace {

// The rounding mode as <cfenv> and, on x86, each unit's own control field.
struct RoundingState {
    // -1 marks a field that was not read; off x86, sse and x87 stay -1 on both sides of a
    // comparison, so equality then rests on fenv only.
    int fenv = -1;
    int sse = -1;  // MXCSR rounding field
    int x87 = -1;  // x87 control word rounding field
    // All three fields must match, so the rounding test catches a change to either x86 unit even
    // when fegetround still reports the caller's mode.
    bool operator==(const RoundingState& o) const { return fenv == o.fenv && sse == o.sse && x87 == o.x87; }
};

// Reads the current modes without changing any of them, so it can be called before and after
// engine calls to compare.
RoundingState roundingState() {
    RoundingState s;
    s.fenv = std::fegetround();
#ifdef QV_X86
    // MXCSR keeps the SSE rounding control in bits 13 and 14; shifting by 13 and masking with 3
    // leaves a value from 0 to 3.
    s.sse = static_cast<int>((_mm_getcsr() >> 13) & 3);
    unsigned short control = 0;
    // fnstcw stores the x87 control word into control through the "=m" memory operand; its
    // rounding control sits in bits 10 and 11, extracted the same way as the SSE field.
    __asm__ volatile("fnstcw %0" : "=m"(control));
    s.x87 = (control >> 10) & 3;
#endif
    return s;
}

// Settings given as they are, the same for every block.
struct FixedSettings final : EngineSettingsSource {
    // Both structs are copied on every call, so a test changes what the engine sees by writing
    // voice or engine and then calling update.
    void nextBlock(VoiceSettings& v, EngineSettings& e) override {
        v = voice;
        e = engine;
    }
    VoiceSettings voice;
    EngineSettings engine;
};

struct EngineFixture {
    // Members are built in declaration order, so settings and queue exist before engine receives
    // them; moving engine above them would hand it unconstructed objects. The SampleRate test
    // relies on the 44100 set here as its starting rate.
    EngineFixture() : engine(settings, queue) { engine.setSampleRate(44100.0f); }
    // A settings change followed by the engine's per-block pick-up.
    void update() { engine.updateEngine(); }
    void render(int frames) {
        // The input buffer stays zero and feeds both input channels; the rendered outputs are
        // discarded, since these tests inspect engine and voice state instead.
        std::vector<float> in(static_cast<std::size_t>(frames)), l(in.size()), r(in.size());
        const float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {l.data(), r.data()};
        engine.renderBlock(ins, outs, frames);
    }
    // Every note is queued at frame 0, so it is taken at the start of the next render.
    void note(int key, int velocity) { queue.push(0, EngineEventKind::Note, key, velocity); }

    FixedSettings settings;
    EventList queue;
    SynthEngine engine;
};

// The engine behind the plug-in's parameters, as the plug-in builds it.
struct MappedEngineFixture {
    // As in EngineFixture, declaration order matters: params must exist before mapper reads it,
    // and mapper and queue before engine.
    MappedEngineFixture() : mapper(params), engine(mapper, queue) { engine.setSampleRate(44100.0f); }
    // Host write followed by the engine's per-block pick-up.
    void set(int index, float normalized) {
        // The parameter takes a normalized 0..1 value; the mapper turns it into engine units only
        // when updateEngine asks for the next block.
        params.parameter(index).setFromHost(normalized);
        engine.updateEngine();
    }

    SynthParameterSet params{nullptr};
    EngineSettingsMapper mapper;
    EventList queue;
    SynthEngine engine;
};

}  // namespace

// Each case builds a fresh fixture, so exactly one parameter differs from its default and a value
// landing in the wrong field shows as a mismatch.
TEST(SynthEngine, ParametersReachTheVoiceSettingsInTheirUnits) {
    struct Case {
        const char* name;
        int param;
        float normalized;
        float (*field)(const VoiceParams&);
        float expected;
    };
    // Envelope times are compared as base-10 logarithms of seconds, as the case names show: 10 ms
    // is -1, 1 s is 0 and 10 s is 1, so "VCARel 0.75 is 1 s" expects 0.
    const Case cases[] = {
        {"PW1 50 % of 0..50 is a duty factor of 0.5", kPW1, 0.5f, [](const VoiceParams& v) { return v.pulseWidth[0]; },
         0.5f},
        {"Mix3 200 is level 2", kMix3, 1.0f, [](const VoiceParams& v) { return v.mixOsc[2]; }, 2.0f},
        {"Tune2 top is +24 semitones", kTune2, 1.0f, [](const VoiceParams& v) { return static_cast<float>(v.tune[1]); },
         24.0f},
        {"Fine1 bottom is -50 cents", kFine1, 0.0f, [](const VoiceParams& v) { return v.fine[0]; }, -50.0f},
        {"F2Reso 110 is 1.1", kF2Reso, 1.0f, [](const VoiceParams& v) { return v.resonance[1]; }, 1.1f},
        {"F1Vel -10 halves to -5", kF1Vel, 0.0f, [](const VoiceParams& v) { return v.velAmount[0]; }, -5.0f},
        {"DistDrive 1.5 is 10^1.5", kDistDrive, 1.0f, [](const VoiceParams& v) { return v.shaperDrive; }, 31.622777f},
        {"VCAAtt middle is 10 ms (log -1)", kVCAAtt, 0.5f, [](const VoiceParams& v) { return v.ampEnvTimes.attack; },
         -1.0f},
        {"ModRel top is 10 s (log 1)", kModRel, 1.0f, [](const VoiceParams& v) { return v.modEnvTimes.release; }, 1.0f},
        {"VCFSus is the level itself", kVCFSus, 0.25f, [](const VoiceParams& v) { return v.filterEnvTimes.sustain; },
         0.25f},
        {"Glide 0.25 is 10 ms", kGlide, 0.25f, [](const VoiceParams& v) { return v.glideTime; }, 0.01f},
        {"VibRate 0 is log factor -2", kVibRate, 0.0f, [](const VoiceParams& v) { return v.vibRate; }, -2.0f},
        {"Analog 2 is 6", kAnalog, 1.0f, [](const VoiceParams& v) { return v.analog; }, 6.0f},
        {"VCAAmount 200 is 1", kVCAAmount, 1.0f, [](const VoiceParams& v) { return v.ampAmount; }, 1.0f},
        {"F1Warm on", kF1Warm, 1.0f, [](const VoiceParams& v) { return static_cast<float>(v.filterWarm[0]); }, 1.0f},
        {"VCAWarm off", kVCAWarm, 0.0f, [](const VoiceParams& v) { return static_cast<float>(v.ampWarm); }, 0.0f},
        {"ResetMode Reset", kResetMode, 1.0f, [](const VoiceParams& v) { return static_cast<float>(v.hardReset); },
         1.0f},
        {"Routing last", kRouting, 1.0f, [](const VoiceParams& v) { return static_cast<float>(v.routing); }, 4.0f},
        {"ModPitch3 bottom", kModPitch3, 0.0f, [](const VoiceParams& v) { return v.modPitch3; }, -2.0f},
        // The rest of the table, each away from its default so a crossed wire shows.
        {"PWM2 20 of 50", kPWM2, 0.4f, [](const VoiceParams& v) { return v.pwmDepth[1]; }, 0.4f},
        {"Wave3 step 4 is Sync Saw", kWave3, 0.8f, [](const VoiceParams& v) { return static_cast<float>(v.wave[2]); },
         4.0f},
        {"Fine3 +25 cents", kFine3, 0.75f, [](const VoiceParams& v) { return v.fine[2]; }, 25.0f},
        {"MixRMod 50 is 0.5", kMixRMod, 0.25f, [](const VoiceParams& v) { return v.mixRing; }, 0.5f},
        {"MixNoise 150 is 1.5", kMixNoise, 0.75f, [](const VoiceParams& v) { return v.mixNoise; }, 1.5f},
        {"MixExt 20 is 0.2", kMixExt, 0.1f, [](const VoiceParams& v) { return v.mixExt; }, 0.2f},
        {"F1Cutoff 3 octaves", kF1Cutoff, 0.25f, [](const VoiceParams& v) { return v.cutoff[0]; }, 3.0f},
        {"F2Cutoff 9 octaves", kF2Cutoff, 0.75f, [](const VoiceParams& v) { return v.cutoff[1]; }, 9.0f},
        {"F1Key 30 is 0.3", kF1Key, 0.3f, [](const VoiceParams& v) { return v.keyTrack[0]; }, 0.3f},
        {"F2Key 60 is 0.6", kF2Key, 0.6f, [](const VoiceParams& v) { return v.keyTrack[1]; }, 0.6f},
        {"F1Env bottom", kF1Env, 0.0f, [](const VoiceParams& v) { return v.envAmount[0]; }, -10.0f},
        {"F2Env +5", kF2Env, 0.75f, [](const VoiceParams& v) { return v.envAmount[1]; }, 5.0f},
        {"F2Vel top halves to 5", kF2Vel, 1.0f, [](const VoiceParams& v) { return v.velAmount[1]; }, 5.0f},
        {"F1Reso 55 is 0.55", kF1Reso, 0.5f, [](const VoiceParams& v) { return v.resonance[0]; }, 0.55f},
        {"F1Mode step 2 is LP12", kF1Mode, 0.4f,
         [](const VoiceParams& v) { return static_cast<float>(v.filterMode[0]); }, 2.0f},
        {"F2Mode step 4 is HP12", kF2Mode, 0.8f,
         [](const VoiceParams& v) { return static_cast<float>(v.filterMode[1]); }, 4.0f},
        {"F2Warm on", kF2Warm, 1.0f, [](const VoiceParams& v) { return static_cast<float>(v.filterWarm[1]); }, 1.0f},
        {"DistMode step 3 is Clip", kDistMode, 0.6f,
         [](const VoiceParams& v) { return static_cast<float>(v.shaperMode); }, 3.0f},
        {"VCADec top is 10 s", kVCADec, 1.0f, [](const VoiceParams& v) { return v.ampEnvTimes.decay; }, 1.0f},
        {"VCASus 0.4", kVCASus, 0.4f, [](const VoiceParams& v) { return v.ampEnvTimes.sustain; }, 0.4f},
        {"VCARel 0.75 is 1 s", kVCARel, 0.75f, [](const VoiceParams& v) { return v.ampEnvTimes.release; }, 0.0f},
        {"VCFAtt 0.75 is 1 s", kVCFAtt, 0.75f, [](const VoiceParams& v) { return v.filterEnvTimes.attack; }, 0.0f},
        {"VCFDec 0", kVCFDec, 0.0f, [](const VoiceParams& v) { return v.filterEnvTimes.decay; }, -3.0f},
        {"VCFRel top", kVCFRel, 1.0f, [](const VoiceParams& v) { return v.filterEnvTimes.release; }, 1.0f},
        {"ModAtt middle", kModAtt, 0.5f, [](const VoiceParams& v) { return v.modEnvTimes.attack; }, -1.0f},
        {"ModDec top", kModDec, 1.0f, [](const VoiceParams& v) { return v.modEnvTimes.decay; }, 1.0f},
        {"ModSus 0.6", kModSus, 0.6f, [](const VoiceParams& v) { return v.modEnvTimes.sustain; }, 0.6f},
        {"VibDepth 0.3", kVibDepth, 0.3f, [](const VoiceParams& v) { return v.vibDepth; }, 0.3f},
        {"VibWheel 0.8", kVibWheel, 0.8f, [](const VoiceParams& v) { return v.vibWheel; }, 0.8f},
        {"LFOWave step 5 is Noise", kLFOWave, 1.0f, [](const VoiceParams& v) { return static_cast<float>(v.lfoWave); },
         5.0f},
        {"LFORate top is log factor 1", kLFORate, 1.0f, [](const VoiceParams& v) { return v.lfoRate; }, 1.0f},
        {"LFOPitch2 0.2", kLFOPitch2, 0.2f, [](const VoiceParams& v) { return v.lfoPitch2; }, 0.2f},
        {"LFOPitch3 0.3", kLFOPitch3, 0.3f, [](const VoiceParams& v) { return v.lfoPitch3; }, 0.3f},
        {"LFOFlt1 0.4", kLFOFlt1, 0.4f, [](const VoiceParams& v) { return v.lfoFilter1; }, 0.4f},
        {"LFOFlt2 0.6", kLFOFlt2, 0.6f, [](const VoiceParams& v) { return v.lfoFilter2; }, 0.6f},
        {"LFOTrem 0.9", kLFOTrem, 0.9f, [](const VoiceParams& v) { return v.lfoTremolo; }, 0.9f},
        {"ModPWM +0.5", kModPWM, 0.75f, [](const VoiceParams& v) { return v.modPwm; }, 0.5f},
        {"ModNoise -0.5", kModNoise, 0.25f, [](const VoiceParams& v) { return v.modNoise; }, -0.5f},
        {"ModFlt2 +4", kModFlt2, 0.9f, [](const VoiceParams& v) { return v.modFilter2; }, 4.0f},
        {"ModPitch2 +1", kModPitch2, 0.75f, [](const VoiceParams& v) { return v.modPitch2; }, 1.0f},
        {"ModVibAmt bottom", kModVibAmt, 0.0f, [](const VoiceParams& v) { return v.modVibrato; }, -1.0f},
        {"VCAVel 50 is 0.5", kVCAVel, 0.5f, [](const VoiceParams& v) { return v.ampVelocity; }, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MappedEngineFixture f;
        f.set(c.param, c.normalized);
        // The tolerance is relative plus a small absolute floor: for 31.622777 it is about 3.2e-3,
        // while cases expecting 0 still get a 1e-6 window rather than demanding exact equality.
        EXPECT_NEAR(c.field(f.engine.voiceSettings()), c.expected, 1e-4f * std::fabs(c.expected) + 1e-6f);
    }
}

TEST(SynthEngine, PlayModeChoosesRendererAndVoices) {
    EngineFixture f;
    // With only two voices allowed, three notes must steal; voices 2 to 11 are outside the active
    // count and must stay free.
    f.settings.engine.voiceCount = 2;
    f.update();
    // The comma operator queues 60, 64 and 67 in that order, all at frame 0; the third note takes
    // voice 0, which had held 60.
    f.note(60, 100), f.note(64, 100), f.note(67, 100);
    f.render(64);
    EXPECT_TRUE(f.engine.isPolyActive());
    EXPECT_EQ(f.engine.voice(0).noteNumber(), 67);  // the third note stole voice 0
    EXPECT_EQ(f.engine.voice(1).noteNumber(), 64);
    EXPECT_EQ(f.engine.voice(2).voiceState(), VoiceState::Free);

    // The switch alone, on update and without a render, must free all twelve voices.
    f.settings.engine.playMode = PlayMode::Chord;  // poly voices stop at once
    f.update();
    EXPECT_FALSE(f.engine.isPolyActive());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f.engine.voice(i).voiceState(), VoiceState::Free) << i;
    // With chordOffsets[1] set to 7, key 50 sounds 50 on voice 0 and 57 on voice 1; the other ten
    // voices stay free.
    f.settings.engine.chordOffsets[1] = 7;
    f.update();
    f.note(50, 100);
    f.render(64);
    EXPECT_EQ(f.engine.voice(0).noteNumber(), 50);
    EXPECT_EQ(f.engine.voice(1).noteNumber(), 57);
    EXPECT_NE(f.engine.voice(1).voiceState(), VoiceState::Free);
    for (int i = 2; i < 12; ++i) EXPECT_EQ(f.engine.voice(i).voiceState(), VoiceState::Free) << i;

    // Back to "Poly": the chord stops, the held key is forgotten.
    f.settings.engine.playMode = PlayMode::Poly;
    f.update();
    // The check accepts Released as well as Free: it requires only that no voice still holds its
    // gate after leaving Chord.
    for (int i = 0; i < 12; ++i) EXPECT_NE(f.engine.voice(i).voiceState(), VoiceState::GateOn) << i;
    EXPECT_TRUE(f.engine.isPolyActive());
}

// Each case uses a fresh mono engine with a 0.1 s glide and tests whether moving from held key 60
// to key 72 glides or jumps.
TEST(SynthEngine, TriggerModeSetsLegatoAndGlide) {
    // Mono, key 60 then 72 held: a glide shows as the pitch still between the two notes.
    struct Case {
        const char* name;
        bool legato;
        MonoRenderer::GlideMode glide;
        bool glides;
    };
    const Case cases[] = {
        {"Stacc./Glide", false, MonoRenderer::kGlideAlways, true},
        {"Leg./Finger", true, MonoRenderer::kGlideFingered, true},
        {"Stacc.", false, MonoRenderer::kGlideNever, false},
        {"Leg.", true, MonoRenderer::kGlideNever, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        f.settings.engine.playMode = PlayMode::Mono;
        f.settings.engine.legato = c.legato;
        f.settings.engine.glideMode = c.glide;
        f.settings.voice.glideTime = 0.1f;  // s
        f.update();
        f.note(60, 100);
        // 2048 frames (about 46 ms) let the first note settle before the second key arrives while
        // the first is still held.
        f.render(2048);
        f.note(72, 100);
        // 64 frames are about 1.45 ms, far short of the 0.1 s glide, so a gliding voice is still
        // below 71, while a jump lands exactly on 72.
        f.render(64);
        const float pitch = f.engine.voice(0).currentPitch();
        if (c.glides) EXPECT_LT(pitch, 71.0f);
        else EXPECT_EQ(pitch, 72.0f);
    }
}

// Each case starts from a fresh engine at 44100, so an ignored rate shows as 44100 unchanged. The
// voice coefficients run at twice the host rate: 48000 gives 96000, and the truncated 44100 gives
// 88200.
TEST(SynthEngine, SampleRateReachesVoicesAndIgnoresNonsense) {
    struct Case {
        const char* name;
        float rate;
        int expectedHost;
        int expectedDoubled;
    };
    const Case cases[] = {
        {"48 kHz", 48000.0f, 48000, 96000},
        {"fraction truncated", 44100.7f, 44100, 88200},
        {"zero ignored", 0.0f, 44100, 88200},
        {"negative ignored", -48000.0f, 44100, 88200},
        {"NaN ignored", NAN, 44100, 88200},
        {"infinity ignored", INFINITY, 44100, 88200},
        {"absurdly high clamped", 1e12f, 1000000, 2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;  // starts at 44100
        f.engine.setSampleRate(c.rate);
        EXPECT_EQ(f.engine.sampleRate(), c.expectedHost);
        EXPECT_EQ(f.engine.voiceSettings().ampEnvCoef.rate, c.expectedDoubled);
        // Rendering after each case checks that the engine still works, including at the clamped
        // rate.
        f.render(100);  // and it still renders
    }
}

// Buffers keep their initial capacity for 512 frames, grow to exactly 4096 when asked, stop at
// 8176 frames for any larger request, and ignore a negative size.
TEST(SynthEngine, BlockSizeGrowsBuffersUpToOneRendererPass) {
    EngineFixture f;
    EXPECT_EQ(f.engine.bufferFrames(), SynthEngine::kInitialCapacity);
    f.engine.setBlockSize(512);
    EXPECT_EQ(f.engine.bufferFrames(), SynthEngine::kInitialCapacity);
    f.engine.setBlockSize(4096);
    EXPECT_EQ(f.engine.bufferFrames(), 4096);
    f.engine.setBlockSize(1 << 20);
    EXPECT_EQ(f.engine.bufferFrames(), 8176);
    f.engine.setBlockSize(-3);
    EXPECT_EQ(f.engine.bufferFrames(), 8176);
}

// The engine sets its own rounding: a caller in any mode, building the engine, setting its rate
// and quality and rendering, hears the same samples at both qualities (under round-to-nearest
// the filters, shaper and oscillators give other last bits, which the filters' feedback carries
// on), and finds its own mode, on both x86 units, again after each call. Pulse and saw through
// both filters and the shaper, with the external input mixed in.
TEST(SynthEngine, SamplesDoNotDependOnTheCallersRoundingMode) {
    // The saved mode is restored after each render and again at the end, so later tests run in the
    // mode this test started with.
    const int saved = std::fegetround();
    // The reference is cleared for each quality, so samples are compared across the four rounding
    // modes within one quality.
    for (SynthEngine::Quality quality : {SynthEngine::Quality::Live, SynthEngine::Quality::High}) {
        SCOPED_TRACE(quality == SynthEngine::Quality::Live ? "live" : "high");
        std::vector<float> reference;
        for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
            SCOPED_TRACE(mode);
            // The plug-in's side (parameter values, the mapping) is the plug-in's concern: set
            // up as a host thread would, in round-to-nearest.
            SynthParameterSet params(nullptr);
            params.parameter(kWave2).setFromHost(0.2f);  // pulse
            params.parameter(kMix2).setFromHost(0.5f);
            params.parameter(kMixExt).setFromHost(0.5f);
            params.parameter(kF1Reso).setFromHost(0.7f);
            params.parameter(kDistMode).setFromHost(0.2f);  // shaper on
            EngineSettingsMapper mapper(params);
            EventList queue;
            // Three notes are queued at frame 0 before the engine exists; the single render picks
            // them up at its start.
            for (int key : {48, 55, 64}) queue.push(0, EngineEventKind::Note, key, 100);
            constexpr int kFrames = 4096;
            std::vector<float> in(kFrames), l(kFrames), r(kFrames);
            // The external input is a 0.3-amplitude sine advancing 0.05 radians per frame, mixed
            // in through MixExt.
            for (int i = 0; i < kFrames; ++i)
                in[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.05f * static_cast<float>(i));
            const float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {l.data(), r.data()};
            // fesetround returns 0 on success; the assertion stops the test if a mode cannot be
            // set. The mode is switched only after the parameters and mapping are built, so only
            // the engine's own calls run under it.
            ASSERT_EQ(std::fesetround(mode), 0);
            // The snapshot is taken after the switch, so every later comparison is against the
            // mode the caller actually set, on each x86 unit.
            const RoundingState caller = roundingState();
            SynthEngine engine(mapper, queue);
            engine.setSampleRate(44100.0f);
            engine.setQuality(quality);
            // Checked after construction, setSampleRate and setQuality, before any render, then
            // again after renderBlock.
            EXPECT_TRUE(roundingState() == caller);
            engine.renderBlock(ins, outs, kFrames);
            EXPECT_TRUE(roundingState() == caller);
            // The mode is restored before comparing, so the test's own code runs in the saved
            // mode.
            std::fesetround(saved);
            // The right channel is appended to the left, so a single comparison covers both
            // channels.
            l.insert(l.end(), r.begin(), r.end());
            if (reference.empty()) {
                reference = l;
                float peak = 0.0f;
                for (float v : l) peak = std::max(peak, std::fabs(v));
                // The reference must reach a peak above 0.05, so that identical silent outputs
                // cannot pass the equality checks.
                ASSERT_GT(peak, 0.05f);
            } else {
                // Vector equality compares every sample exactly, so even a last-bit difference
                // caused by the caller's mode fails.
                EXPECT_TRUE(l == reference);
            }
        }
    }
    std::fesetround(saved);
}
