// tests/sound/OutputDcTest.cpp: what leaves the plug-in carries no DC and no sub-audio swing,
// although the voices make plenty of both (narrow pulses, slowly modulated pulse widths, sync,
// the diode shaper), while a 40 Hz bass through the audio input keeps its level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TimelineHost.h"
#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr double kSettleSeconds = 1.0;
constexpr double kWindowSeconds = 0.1;
constexpr double kHopSeconds = 0.01;
constexpr double kMeanLimit = 1e-3;
// Ring modulation against a third oscillator whose pitch moves (a sample-and-hold LFO, a mod
// envelope sweep): the products' DC steps and beats at a few hertz as part of the sound, and
// what a high-pass that keeps 40 Hz can take off is a factor of 4 to 10, not all of it.
constexpr double kMovingRingLimit = 2e-2;

// The largest |mean| of any window of kWindowSeconds (hop kHopSeconds) from kSettleSeconds on,
// over both channels. Each window's mean is weighted by a Hann taper: a plain average also
// reads the unfinished cycle at the window's edges (up to 0.3 % of a tone's amplitude at
// 100 Hz), which is not DC; the taper leaves DC and swings below 5 Hz as they are and keeps
// audio-rate tones below 1e-5.
double worstWindowMean(const StereoAudio& a) {
    const auto window = static_cast<std::size_t>(kWindowSeconds * kRate);
    const auto hop = static_cast<std::size_t>(kHopSeconds * kRate);
    std::vector<double> taper(window);
    double taperSum = 0.0;
    for (std::size_t i = 0; i < window; ++i) {
        taper[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * (static_cast<double>(i) + 0.5) / static_cast<double>(window));
        taperSum += taper[i];
    }
    double worst = 0.0;
    for (const std::vector<float>* channel : {&a.left, &a.right}) {
        for (auto begin = static_cast<std::size_t>(kSettleSeconds * kRate); begin + window <= channel->size();
             begin += hop) {
            double sum = 0.0;
            for (std::size_t i = 0; i < window; ++i) sum += taper[i] * (*channel)[begin + i];
            worst = std::max(worst, std::fabs(sum / taperSum));
        }
    }
    return worst;
}

int stepOf(vst::AEffect* effect, int index, int maxStep) {
    return static_cast<int>(std::lround(effect->getParameter(effect, index) * static_cast<float>(maxStep)));
}

// Programs whose voices carry DC: a pulse or sync oscillator that is heard, or the diode shaper.
bool makesDc(vst::AEffect* effect) {
    const int waves[3] = {kWave1, kWave2, kWave3}, mixes[3] = {kMix1, kMix2, kMix3}, steps[3] = {3, 5, 5};
    for (int j = 0; j < 3; ++j) {
        const int wave = stepOf(effect, waves[j], steps[j]);
        const bool heard =
            effect->getParameter(effect, mixes[j]) > 0.0f || (j < 2 && effect->getParameter(effect, kMixRMod) > 0.0f);
        if (heard && (wave == 1 || wave >= 4)) return true;
    }
    return stepOf(effect, kDistMode, 5) == 2;
}

bool movingRing(vst::AEffect* effect) {
    return effect->getParameter(effect, kMixRMod) > 0.0f &&
           (effect->getParameter(effect, kLFOPitch3) > 0.0f ||
            std::fabs(effect->getParameter(effect, kModPitch3) - 0.5f) > 0.01f);
}

}  // namespace

// A narrow pulse carries a large DC; with its width swept by the vibrato LFO (0.1 Hz here) the
// voice's mean swings slowly too. Neither reaches the output.
TEST(OutputDc, NarrowAndSweptPulsesLeaveNoDcAtTheOutput) {
    struct Case {
        const char* name;
        float width, lfoPwm;
    };
    const Case cases[] = {{"fixed 10 % pulse", 0.1f, 0.0f}, {"pulse width swept by the LFO", 0.4f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineHost host(kRate);
        ASSERT_TRUE(host.loaded());
        host.loadPlainPatch(1);
        host.setParameter(kMix1, 1.0f);
        host.setParameter(kVCAAmount, 1.0f);
        host.setParameter(kPW1, c.width);
        host.setParameter(kPWM1, c.lfoPwm);
        host.setParameter(kVibRate, 0.1f);
        host.noteOn(0, 57);
        const StereoAudio a = host.render(static_cast<int>(3.0 * kRate), 512);
        EXPECT_LT(worstWindowMean(a), kMeanLimit);
    }
}

TEST(OutputDc, FactoryProgramsWithPulseSyncOrDiodeLeaveNoDcAtTheOutput) {
    std::vector<int> slots;
    {
        TimelineHost scan(kRate);
        ASSERT_TRUE(scan.loaded());
        vst::AEffect* effect = scan.aeffect();
        for (int slot = 0; slot < 128; ++slot) {
            effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
            if (makesDc(effect)) slots.push_back(slot);
        }
    }
    ASSERT_GE(slots.size(), 10u);
    for (int slot : slots) {
        TimelineHost host(kRate);
        ASSERT_TRUE(host.loaded());
        vst::AEffect* effect = host.aeffect();
        effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
        char name[64] = {};
        effect->dispatcher(effect, vst::kEffGetProgramName, 0, 0, name, 0.0f);
        for (int note : {48, 64, 67}) host.noteOn(0, note, 100);
        const double limit = movingRing(effect) ? kMovingRingLimit : kMeanLimit;
        const StereoAudio a = host.render(static_cast<int>(2.5 * kRate), 512);
        EXPECT_LT(worstWindowMean(a), limit) << "slot " << slot << " \"" << name << "\"";
    }
}

// A 40 Hz bass through the audio input: the hand-worked level of the path (input x MixExt 1.0 x
// VCAAmount 0.5 x the centre pan's sqrt(0.5)) within 0.5 dB, the same as at 400 Hz.
TEST(OutputDc, FortyHertzThroughTheInputKeepsItsLevel) {
    const double expected = 0.25 * 0.5 * std::sqrt(0.5);
    for (double hz : {40.0, 400.0}) {
        SCOPED_TRACE(hz);
        TimelineHost host(kRate);
        ASSERT_TRUE(host.loaded());
        host.loadPlainPatch();
        host.setParameter(kMix1, 0.0f);
        host.setParameter(kMixExt, 0.5f);
        host.noteOn(0, 60);
        const int frames = static_cast<int>(2.0 * kRate);
        std::vector<float> input(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            input[static_cast<std::size_t>(i)] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kRate));
        const StereoAudio a = host.render(frames, 512, &input);
        for (const std::vector<float>* channel : {&a.left, &a.right}) {
            const double level = analysis::toneAmplitude(*channel, static_cast<std::size_t>(kRate),
                                                         static_cast<std::size_t>(frames), hz, kRate);
            EXPECT_NEAR(20.0 * std::log10(level / expected), 0.0, 0.5);
        }
    }
}
