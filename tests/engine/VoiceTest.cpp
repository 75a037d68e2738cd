// Voice: envelopes and glide per control block, pitch and modulation routes, mixer, amplifier,
// external input, filters, the voice bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <memory>
#include <vector>

#include "SignalMeasure.h"
#include "dsp/StaticTables.h"
#include "dsp/VectorUnit.h"
#include "engine/Lfo.h"
#include "engine/RandomSource.h"
#include "engine/SharedVoiceState.h"
#include "engine/Voice.h"
#include "engine/VoiceBank.h"

namespace {

constexpr int kBlock = 32;

// One instance's worth of shared state around some voices, played the way a renderer does.
struct Rig {
    explicit Rig(int voiceCount = 1, int rate = 88200) {
        buildStaticTables();
        for (Lfo* l : {&vibrato, &lfo}) l->setRate(rate);
        for (int i = 0; i < voiceCount; ++i)
            voices.push_back(std::make_unique<Voice>(rate, &vibrato, &lfo, &params, random, &seed));
        // A plain sine from oscillator 1 at full level, straight through.
        params.mixOsc[0] = 1.0f;
        params.wave[0] = 3;
        params.filterMode[0] = params.filterMode[1] = 5;
        params.lfoRate = -2.0f;  // slowest main LFO
        params.vibRate = -2.0f;
    }
    Voice& voice(int i = 0) { return *voices[static_cast<size_t>(i)]; }

    // Renders blocks of every voice, appending each voice's output; with bankLevel >= 0 all of
    // them go through a voice bank at that instruction set (every voice sounding).
    void run(int blocks, const float* ext = nullptr, int bankLevel = -1) {
        if (bankLevel >= 0) bank = std::make_unique<VoiceBank>(static_cast<VectorUnit::Level>(bankLevel));
        out.resize(voices.size());
        float buffer[16][64];
        for (int b = 0; b < blocks; ++b) {
            shared.advanceBlock();
            const float* e = ext ? ext + static_cast<std::ptrdiff_t>(b) * kBlock : nullptr;
            if (bankLevel >= 0) {
                Voice* group[16];
                float* outs[16];
                for (size_t v = 0; v < voices.size(); ++v) {
                    group[v] = voices[v].get();
                    outs[v] = buffer[v];
                }
                bank->render(group, static_cast<int>(voices.size()), outs, kBlock, e);
                for (size_t v = 0; v < voices.size(); ++v) out[v].insert(out[v].end(), buffer[v], buffer[v] + kBlock);
                continue;
            }
            for (size_t v = 0; v < voices.size(); ++v) {
                if (voices[v]->voiceState() == VoiceState::Free) {
                    voices[v]->idleTick();
                    out[v].insert(out[v].end(), kBlock, 0.0f);
                } else {
                    voices[v]->render(buffer[0], kBlock, e);
                    out[v].insert(out[v].end(), buffer[0], buffer[0] + kBlock);
                }
            }
        }
    }
    std::vector<float> last(size_t samples, int v = 0) const {
        const auto& s = out[static_cast<size_t>(v)];
        return std::vector<float>(s.end() - static_cast<std::ptrdiff_t>(samples), s.end());
    }

    VoiceParams params;
    RandomSource random;
    FilterNoiseSeed seed;
    Lfo vibrato{random}, lfo{random};
    SharedVoiceState shared{vibrato, lfo, params};
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<std::vector<float>> out;
    std::unique_ptr<VoiceBank> bank;
};

double peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// Semitones between the frequency oscillator j steps at and note 69 (analog amount 0).
double semitonesAboveA4(const Voice& v, int j, int rate) {
    const double hz = v.oscillator(j).phaseIncrement() * static_cast<double>(rate) / 4294967296.0;
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

TEST(Voice, SharedStateTurnsTimesIntoCoefficientsAtTheVoiceRate) {
    const struct {
        int rate;
        float time;
        float coefficient;
    } cases[] = {
        {88200, -3.0f, 0.30428f},     // 1 - exp(-1 / 2.75625)
        {88200, 0.0f, 3.62753e-4f},   // 1 - exp(-1 / 2756.25)
        {88200, 1.0f, 3.628067e-5f},  // 1 - exp(-1 / 27562.5)
        {96000, -3.0f, 0.283469f},    // 1 - exp(-1 / 3)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Rig rig(1, 88200);
        rig.voice().setRate(c.rate);
        rig.params.ampEnvTimes = {c.time, c.time, 0.25f, c.time};
        rig.params.modEnvTimes.release = c.time;
        rig.shared.advanceBlock();
        EXPECT_NEAR(rig.params.ampEnvCoef.attack, c.coefficient, c.coefficient * 1e-4f);
        EXPECT_NEAR(rig.params.ampEnvCoef.decay, c.coefficient, c.coefficient * 1e-4f);
        EXPECT_NEAR(rig.params.ampEnvCoef.release, c.coefficient, c.coefficient * 1e-4f);
        EXPECT_NEAR(rig.params.modEnvCoef.release, c.coefficient, c.coefficient * 1e-4f);
        EXPECT_EQ(rig.params.ampEnvCoef.sustain, 0.25f);
    }
}

// 1 ms attack at a 44100 Hz host rate: levels 0.4564, 0.7740, 0.9949, 1.1486 (worked by hand),
// full level on the fourth control block.
TEST(Voice, OneMillisecondAttackIsFullOnTheFourthBlock) {
    Rig rig;
    rig.voice().noteOn(60, 64);
    const float expected[] = {0.4564f, 0.7740f, 0.9949f, 1.1486f};
    for (float level : expected) {
        rig.run(1);
        EXPECT_NEAR(rig.voice().envelope(0).currentLevel(), level, 1e-4f);
    }
    EXPECT_EQ(rig.voice().envelope(0).currentStage(), Envelope::kDecay);
}

// Glide 0.001 s: each block covers 1 - exp(-1 / 2.75625) = 30.4 % of the rest; a 12-semitone
// jump is within 0.001 after 26 blocks (12 x 0.69572^26 < 0.001 < 12 x 0.69572^25) and snaps.
TEST(Voice, GlideSnapsTwelveSemitonesOnBlock26) {
    Rig rig;
    rig.params.glideTime = 0.001f;
    rig.voice().noteOn(60, 64);
    rig.run(1);
    rig.voice().setGlide(true);
    rig.voice().legatoNote(72, 64);
    for (int b = 1; b <= 26; ++b) {
        rig.run(1);
        if (b == 1) {
            EXPECT_NEAR(rig.voice().currentPitch(), 60.0f + 12.0f * 0.30428f, 1e-3f);
        }
        if (b < 26) {
            EXPECT_LT(rig.voice().currentPitch(), 72.0f) << b;
        }
    }
    EXPECT_EQ(rig.voice().currentPitch(), 72.0f);

    rig.voice().setGlide(false);  // without the flag the pitch jumps at once
    rig.voice().legatoNote(48, 64);
    rig.run(1);
    EXPECT_EQ(rig.voice().currentPitch(), 48.0f);
}

// The release ends below 0.0001 (26 blocks of 1 ms from full level); that block still plays
// and the voice then frees itself.
TEST(Voice, ReleaseEndsAndTheVoiceFreesItself) {
    Rig rig;
    rig.voice().noteOn(60, 64);
    rig.run(100);
    rig.voice().noteOff();
    EXPECT_EQ(rig.voice().voiceState(), VoiceState::Released);
    int blocks = 0;
    while (rig.voice().voiceState() == VoiceState::Released && blocks < 1000) {
        rig.run(1);
        ++blocks;
    }
    EXPECT_EQ(blocks, 26);
    EXPECT_EQ(rig.voice().voiceState(), VoiceState::Free);
    EXPECT_GT(peak(rig.last(kBlock)), 0.0);  // the last block played
}

TEST(Voice, KillFreesAtOnceAndTheNextTickSilencesTheEnvelopes) {
    Rig rig;
    rig.voice().noteOn(60, 64);
    rig.run(10);
    rig.voice().kill();
    EXPECT_EQ(rig.voice().voiceState(), VoiceState::Free);
    EXPECT_GT(rig.voice().envelope(0).currentLevel(), 0.5f);
    rig.voice().idleTick();
    for (int e = 0; e < 3; ++e) EXPECT_EQ(rig.voice().envelope(e).currentLevel(), 0.0f);
}

// "Reset" restarts phases and envelopes at note-on; "Smart" keeps both.
TEST(Voice, ResetModeRestartsPhasesAndEnvelopes) {
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "Reset" : "Smart");
        Rig rig;
        rig.params.hardReset = hard;
        rig.voice().noteOn(60, 64);
        rig.run(20);
        rig.voice().noteOn(64, 64);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(rig.voice().oscillator(j).currentPhase() == 0u, hard) << j;
        EXPECT_EQ(rig.voice().envelope(0).currentLevel() == 0.0f, hard);
        EXPECT_EQ(rig.voice().voiceState(), VoiceState::GateOn);
    }
}

// Note, tune, fine and bend reach the oscillator: the sine's measured frequency.
TEST(Voice, PitchFromNoteTuneFineAndBend) {
    const struct {
        const char* name;
        int rate;
        int note;
        int tune;
        float fine;
        float bend;
        double hz;
    } cases[] = {
        {"A4", 88200, 69, 0, 0.0f, 0.0f, 440.0},
        {"an octave below, tuned up 12 and 50 cents", 88200, 57, 12, 50.0f, 0.0f, 440.0 * std::pow(2.0, 0.5 / 12)},
        {"full bend up is two semitones", 88200, 69, 0, 0.0f, 1.0f, 440.0 * std::pow(2.0, 2.0 / 12)},
        {"full bend down", 88200, 69, 0, 0.0f, -1.0f, 440.0 * std::pow(2.0, -2.0 / 12)},
        {"A5 at 96 kHz", 96000, 81, 0, 0.0f, 0.0f, 880.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(1, 88200);
        rig.voice().setRate(c.rate);
        rig.params.tune[0] = c.tune;
        rig.params.fine[0] = c.fine;
        rig.voice().setBend(c.bend);
        rig.voice().noteOn(c.note, 64);
        rig.run(100);  // the bend settles within 10 ms time constants
        rig.run(c.rate / kBlock);
        EXPECT_NEAR(measure::zeroCrossingHz(rig.last(static_cast<size_t>(c.rate) / kBlock * kBlock), c.rate) / c.hz,
                    1.0, 1e-5);
    }
}

// Each route moves only its own destinations. Mod, amp and filter envelopes sit at 1 after
// 200 blocks; the main LFO is a 0.05 Hz square, +1 for its first 10 s.
TEST(Voice, ModulationRoutes) {
    struct Route {
        const char* name;
        void (*set)(VoiceParams&);
        int note, velocity;
        double oscSemitones[3];   // above the note
        double cutoffOctaves[2];  // above the base cutoffs
    };
    const Route routes[] = {
        {"nothing", [](VoiceParams&) {}, 60, 64, {0, 0, 0}, {0, 0}},
        {"mod envelope to oscillator 2 pitch", [](VoiceParams& p) { p.modPitch2 = 0.5f; }, 60, 64, {0, 6, 0}, {0, 0}},
        {"mod envelope to oscillator 3 pitch",
         [](VoiceParams& p) { p.modPitch3 = -1.0f; },
         60,
         64,
         {0, 0, -12},
         {0, 0}},
        {"LFO to oscillator 2, squared depth", [](VoiceParams& p) { p.lfoPitch2 = 0.5f; }, 60, 64, {0, 3, 0}, {0, 0}},
        {"LFO to oscillator 3", [](VoiceParams& p) { p.lfoPitch3 = 1.0f; }, 60, 64, {0, 0, 12}, {0, 0}},
        {"filter envelope, scaled by velocity",
         [](VoiceParams& p) {
             p.envAmount[0] = 2.0f;
             p.velAmount[0] = 1.0f;
             p.envAmount[1] = -1.0f;
         },
         60,
         127,
         {0, 0, 0},
         {2.0 + 127.0 / 64 - 1, -1.0}},
        {"key tracking from note 60",
         [](VoiceParams& p) {
             p.keyTrack[0] = 1.0f;
             p.keyTrack[1] = 0.5f;
         },
         72,
         64,
         {0, 0, 0},
         {1.0, 0.5}},
        {"mod envelope to filter 2, LFO to both filters",
         [](VoiceParams& p) {
             p.modFilter2 = 3.0f;
             p.lfoFilter1 = 0.5f;
             p.lfoFilter2 = -1.0f;
         },
         60,
         64,
         {0, 0, 0},
         {0.5, 2.0}},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        Rig rig;
        rig.params.lfoWave = 2;
        rig.params.cutoff[0] = 5.0f;
        rig.params.cutoff[1] = 6.0f;
        r.set(rig.params);
        rig.voice().noteOn(r.note, r.velocity);
        rig.run(200);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(semitonesAboveA4(rig.voice(), j, 88200) - r.note, r.oscSemitones[j], 1e-4) << j;
        for (int f = 0; f < 2; ++f) {
            const float expected =
                LadderFilter::coefficientsFor(rig.params.cutoff[f] + r.cutoffOctaves[f], 88200).cutoffCoef;
            EXPECT_NEAR(rig.voice().filter(f).cutoffCoefTarget, expected, expected * 1e-4f) << f;
        }
    }
}

// Vibrato swing in semitones each way over one 5 Hz triangle cycle: depth and wheel depth
// enter squared, the mod envelope's share signed and squared, the sum never below 0.
TEST(Voice, VibratoAmount) {
    const struct {
        const char* name;
        float depth, modVibrato, wheel, wheelDepth;
        double swing;
    } cases[] = {
        {"depth 1: two semitones", 1.0f, 0.0f, 0.0f, 0.0f, 2.0},
        {"depth 0.5 enters squared", 0.5f, 0.0f, 0.0f, 0.0f, 0.5},
        {"mod wheel half way at full wheel depth", 0.0f, 0.0f, 0.5f, 1.0f, 1.0},
        {"mod envelope at -1 with full envelope clips to none", 0.0f, -1.0f, 0.0f, 0.0f, 0.0},
        {"mod envelope at 0.5 adds 0.25", 0.0f, 0.5f, 0.0f, 0.0f, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.params.vibRate = 0.0f;  // 5 Hz
        rig.params.vibDepth = c.depth;
        rig.params.modVibrato = c.modVibrato;
        rig.params.vibWheel = c.wheelDepth;
        rig.voice().setModWheel(c.wheel);
        rig.voice().noteOn(69, 64);
        rig.run(100);
        double lo = 1e9, hi = -1e9;
        for (int b = 0; b < 560; ++b) {  // 551.25 blocks per cycle
            rig.run(1);
            const double s = semitonesAboveA4(rig.voice(), 0, 88200) - 69.0;
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        EXPECT_NEAR(hi, c.swing, 0.01);
        EXPECT_NEAR(lo, -c.swing, 0.01);
    }
}

// A sine of amplitude 0.5 through the amplifier: clean clamps a gain above 1, warm reads tanh.
TEST(Voice, AmplifierCleanAndWarm) {
    const struct {
        const char* name;
        bool warm;
        float amount;
        int velocity;
        float ampVelocity;
        double peak;
    } cases[] = {
        {"clean, gain 0.8", false, 0.8f, 64, 0.0f, 0.4},
        {"clean, gain 1.98 plays at 1", false, 1.0f, 127, 1.0f, 0.5},
        {"clean, velocity 0 at full sensitivity is silent", false, 1.0f, 0, 1.0f, 0.0},
        {"warm, gain 0.8", true, 0.8f, 64, 0.0f, 0.8 * std::tanh(0.5)},
        {"warm, gain 1.98 is not clamped", true, 1.0f, 127, 1.0f, (1.0 + 63.0 / 64) * std::tanh(0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.params.ampWarm = c.warm;
        rig.params.ampAmount = c.amount;
        rig.params.ampVelocity = c.ampVelocity;
        rig.voice().noteOn(69, c.velocity);
        rig.run(300);
        EXPECT_NEAR(peak(rig.last(8820)), c.peak, 2e-3);
    }
}

// Oscillators 2 and 3 at one pitch, ring modulator only: 0.25 sin^2 = 0.125 - 0.125 cos 2wt.
TEST(Voice, RingModulationGivesDcAndTheDoubleFrequency) {
    Rig rig;
    rig.params.mixOsc[0] = 0.0f;
    rig.params.wave[1] = rig.params.wave[2] = 3;
    rig.params.mixRing = 1.0f;
    rig.voice().noteOn(69, 64);
    rig.run(300);
    const auto s = rig.last(8820);  // 44 periods of 440 Hz
    EXPECT_NEAR(measure::mean(s), 0.125, 1e-3);
    EXPECT_NEAR(measure::amplitudeAt(s, 880.0, 88200), 0.125, 1e-3);
    EXPECT_LT(measure::amplitudeAt(s, 440.0, 88200), 1e-3);
}

// Noise level = max(0, MixNoise + ModNoise x mod envelope): a negative sum is silence.
TEST(Voice, NoiseLevelNeverGoesNegative) {
    const struct {
        float mix, mod;
        bool silent;
    } cases[] = {{0.0f, -1.0f, true}, {0.5f, -1.0f, true}, {0.5f, -0.25f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mix);
        Rig rig;
        rig.params.mixOsc[0] = 0.0f;
        rig.params.mixNoise = c.mix;
        rig.params.modNoise = c.mod;
        rig.voice().noteOn(60, 64);
        rig.run(100);
        EXPECT_EQ(peak(rig.last(1600)) == 0.0, c.silent);
    }
}

// The external input passes the mixer at MixExt; NaN and infinities from the host count as
// silence and leave the filters usable.
TEST(Voice, ExternalInputAndBadHostSamples) {
    Rig rig;
    rig.params.mixOsc[0] = 0.0f;
    rig.params.mixExt = 1.0f;
    rig.params.filterMode[0] = 0;  // LP24, unity gain at DC
    rig.params.cutoff[0] = 8.0f;
    rig.voice().noteOn(60, 64);
    std::vector<float> ext(32 * 400, 0.25f);
    for (size_t i = 32 * 100; i < 32 * 110; i += 3) ext[i] = std::nanf("");
    ext[32 * 105 + 1] = INFINITY;
    ext[32 * 106 + 2] = -INFINITY;
    rig.run(400, ext.data());
    for (float v : rig.out[0]) ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(measure::mean(rig.last(3200)), 0.25, 0.25 * 0.005);
}

// A 110 Hz saw through LP24 at 1280 Hz against the same saw unfiltered: the fundamental
// passes, the 30th harmonic (3300 Hz, 1.37 octaves above the cutoff) loses over 25 dB.
TEST(Voice, NoteThroughTheFilter) {
    std::vector<float> s[2];
    for (int filtered = 0; filtered < 2; ++filtered) {
        Rig rig;
        rig.params.wave[0] = 0;
        rig.params.filterMode[0] = filtered ? 0 : 5;
        rig.params.cutoff[0] = 6.0f;
        rig.voice().noteOn(45, 64);
        rig.run(400);
        s[filtered] = rig.last(8820);
    }
    EXPECT_NEAR(measure::dB(measure::amplitudeAt(s[1], 110.0, 88200) / measure::amplitudeAt(s[0], 110.0, 88200)), 0.0,
                1.0);
    EXPECT_LT(measure::dB(measure::amplitudeAt(s[1], 3300.0, 88200) / measure::amplitudeAt(s[0], 3300.0, 88200)),
              -25.0);
}

// The voice bank (filters in lanes, single precision, shared filter noise) against the same
// voices rendered one by one, through resonant filters, both parallel routings, the shaper and
// the warm amplifier, on every instruction set the processor has; every set gives the same
// samples. Ten voices: a partly filled vector of sixteen, two of eight, three of four. Then the
// scalar amplifier against the vector one.
TEST(Voice, BankAndSingleRenderingAgree) {
    if (!VectorUnit::available()) GTEST_SKIP() << "no vector unit";
    constexpr int kVoices = 10;
    auto setUp = [](Rig& rig, int routing) {
        rig.params.wave[0] = 0;
        rig.params.wave[1] = 1;
        rig.params.mixOsc[1] = 0.7f;
        rig.params.mixNoise = 0.1f;
        rig.params.filterMode[0] = 0;
        rig.params.filterMode[1] = 4;
        rig.params.cutoff[0] = 7.0f;
        rig.params.cutoff[1] = 5.0f;
        rig.params.resonance[0] = 0.7f;
        rig.params.envAmount[0] = 2.0f;
        rig.params.routing = routing;
        rig.params.shaperMode = 1;
        rig.params.shaperDrive = 2.0f;
        rig.params.ampWarm = 1;
        for (int v = 0; v < static_cast<int>(rig.voices.size()); ++v) rig.voice(v).noteOn(40 + 5 * v, 100 - 5 * v);
    };
    for (int routing = 0; routing <= 4; ++routing) {
        SCOPED_TRACE(routing);
        Rig single(kVoices);
        setUp(single, routing);
        single.run(300);
        std::vector<std::vector<float>> first;
        for (VectorUnit::Level level : {VectorUnit::kSse2, VectorUnit::kAvx2, VectorUnit::kAvx512}) {
            if (VectorUnit::detected() < level) continue;
            SCOPED_TRACE(VectorUnit::name(level));
            Rig bank(kVoices);
            setUp(bank, routing);
            bank.run(300, nullptr, level);
            double worst = 0.0;
            for (int v = 0; v < kVoices; ++v) {
                const auto& a = bank.out[static_cast<size_t>(v)];
                const auto& b = single.out[static_cast<size_t>(v)];
                for (size_t i = 0; i < a.size(); ++i)
                    worst = std::max(worst, static_cast<double>(std::fabs(a[i] - b[i])));
            }
            EXPECT_LT(worst, 2e-3);
            RecordProperty(std::string("bankWorst") + VectorUnit::name(level) + std::to_string(routing),
                           std::to_string(worst));
            if (first.empty()) first = bank.out;
            else EXPECT_TRUE(bank.out == first) << "differs from the first instruction set";
        }
        EXPECT_GT(peak(single.out[0]), 0.1);
    }

    Rig vector(2);
    setUp(vector, 0);
    vector.run(300);
    VectorUnit::allow(false);
    Rig scalar(2);
    setUp(scalar, 0);
    scalar.run(300);
    VectorUnit::allow(true);
    double worst = 0.0;
    for (size_t i = 0; i < scalar.out[0].size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(scalar.out[0][i] - vector.out[0][i])));
    EXPECT_LT(worst, 1e-4);
    RecordProperty("scalarVectorWorst", std::to_string(worst));
}

// Blocks render with the FPU rounding toward minus infinity; float-to-int conversions must not
// follow the mode, so the sound stays the same up to last-bit differences of the arithmetic.
TEST(Voice, RoundingModeChangesOnlyLastBits) {
    std::vector<float> out[2];
    const int saved = std::fegetround();
    for (int m = 0; m < 2; ++m) {
        Rig rig(2);
        rig.params.wave[0] = 0;
        rig.params.wave[1] = 5;
        rig.params.mixOsc[1] = 0.5f;
        rig.params.wave[2] = 2;
        rig.params.mixOsc[2] = 0.5f;
        rig.params.filterMode[0] = 0;
        rig.params.cutoff[0] = 8.0f;
        rig.params.shaperMode = 2;
        rig.params.ampWarm = 1;
        rig.params.lfoWave = 0;
        rig.params.lfoRate = 0.5f;
        rig.params.lfoPitch2 = 0.3f;
        rig.voice(0).noteOn(50, 90);
        rig.voice(1).noteOn(57, 90);
        std::fesetround(m == 0 ? FE_TONEAREST : FE_DOWNWARD);
        rig.run(300, nullptr, VectorUnit::available() ? VectorUnit::level() : -1);
        std::fesetround(saved);
        out[m] = rig.out[1];
    }
    double worst = 0.0;
    for (size_t i = 0; i < out[0].size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(out[0][i] - out[1][i])));
    EXPECT_LT(worst, 1e-4);  // measured 1.1e-5
    EXPECT_GT(peak(out[0]), 0.1);
    RecordProperty("roundingModeWorst", std::to_string(worst));
}

}  // namespace
