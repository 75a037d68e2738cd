// tests/sound/ExternalInputTest.cpp: the host's input reaches the voices through MixExt, and
// non-finite input samples neither crash nor poison the output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TimelineHost.h"
#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr double kToneHz = 1000.0;
constexpr float kToneAmplitude = 0.25f;

std::vector<float> tone(int frames) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<std::size_t>(i)] =
            kToneAmplitude * static_cast<float>(std::sin(2.0 * M_PI * kToneHz * i / kRate));
    return s;
}

// Only the external input: oscillators silent, MixExt 100 %, plain amplifier at 0.5.
void externalOnlyPatch(TimelineHost& host) {
    host.loadPlainPatch();
    host.setParameter(kMix1, 0.0f);
    host.setParameter(kMixExt, 0.5f);
}

}  // namespace

TEST(ExternalInput, PassesThroughASoundingVoiceOnly) {
    TimelineHost host(kRate);
    ASSERT_TRUE(host.loaded());
    externalOnlyPatch(host);
    host.noteOn(static_cast<int>(0.2 * kRate), 60);
    const int frames = static_cast<int>(0.6 * kRate);
    const std::vector<float> input = tone(frames);
    const StereoAudio a = host.render(frames, 256, &input);

    // No key, no voice: silence even with the input present.
    EXPECT_LT(analysis::peak(a.left, 0, static_cast<std::size_t>(0.2 * kRate)), 1e-6);
    // Held: input x MixExt 1.0 x VCAAmount 0.5 x the centre pan's sqrt(0.5), through the
    // up- and down-sampling filters (flat to within a few per cent at 1 kHz).
    const double expected = kToneAmplitude * 0.5 * std::sqrt(0.5);
    const std::size_t b = static_cast<std::size_t>(0.3 * kRate), e = static_cast<std::size_t>(0.6 * kRate);
    EXPECT_NEAR(analysis::toneAmplitude(a.left, b, e, kToneHz, kRate), expected, 0.05 * expected);
    EXPECT_NEAR(analysis::toneAmplitude(a.right, b, e, kToneHz, kRate), expected, 0.05 * expected);
    // Nothing but the tone: the sum's level is the tone's.
    EXPECT_NEAR(analysis::rms(a.left, b, e), expected / std::sqrt(2.0), 0.05 * expected);
}

TEST(ExternalInput, NonFiniteInputNeverReachesTheOutput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float bad;
        bool everySample;
    };
    const Case cases[] = {
        {"one NaN", nan, false},
        {"one +infinity", inf, false},
        {"a stretch of NaN", nan, true},
        {"a stretch of -infinity", -inf, true},
        {"a stretch of huge values", 3e38f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineHost host(kRate);
        ASSERT_TRUE(host.loaded());
        externalOnlyPatch(host);
        host.setParameter(kMix1, 0.5f);  // an oscillator too, so its filter path is exercised
        host.setStep(kF1Mode, 0, 5);     // and a filter that keeps state
        host.setParameter(kF1Reso, 0.9f);
        host.noteOn(0, 60);
        const int frames = static_cast<int>(0.5 * kRate);
        std::vector<float> input = tone(frames);
        const std::size_t badStart = static_cast<std::size_t>(0.1 * kRate);
        const std::size_t badEnd = c.everySample ? static_cast<std::size_t>(0.2 * kRate) : badStart + 1;
        for (std::size_t i = badStart; i < badEnd; ++i) input[i] = c.bad;
        const StereoAudio a = host.render(frames, 128, &input);
        EXPECT_TRUE(analysis::allFinite(a.left));
        EXPECT_TRUE(analysis::allFinite(a.right));
        // Sound returns once the input is finite again.
        const std::size_t b = static_cast<std::size_t>(0.3 * kRate), e = static_cast<std::size_t>(0.5 * kRate);
        EXPECT_GT(analysis::toneAmplitude(a.left, b, e, kToneHz, kRate), 0.01);
    }
}

// Silence in the input is passed over once the up-sampling filter has rung out. Bursts after
// long silences, and their ring-out into the next block, must sound as they do when the input
// is never quite silent (a tiny offset keeps every block on the full path).
TEST(ExternalInput, BurstsAfterLongSilenceSoundAsWithoutTheSilence) {
    constexpr int kBlock = 256;
    const int frames = 90 * kBlock;
    std::vector<float> bursts(static_cast<std::size_t>(frames), 0.0f);
    const std::vector<float> t = tone(frames);
    // Frames [from, to): one ending 3 frames before a block's end, one starting a block, and
    // a single sample in a block's last frame.
    const std::pair<int, int> spans[] = {
        {5000, 40 * kBlock - 3}, {60 * kBlock, 60 * kBlock + 200}, {81 * kBlock - 1, 81 * kBlock}};
    for (const auto& [from, to] : spans)
        for (int i = from; i < to; ++i)
            bursts[static_cast<std::size_t>(i)] = i + 1 == to && to - from == 1 ? 0.5f : t[static_cast<std::size_t>(i)];
    std::vector<float> neverSilent = bursts;
    for (float& x : neverSilent) x += 1e-12f;
    StereoAudio out[2];
    const std::vector<float>* inputs[2] = {&bursts, &neverSilent};
    for (int k = 0; k < 2; ++k) {
        TimelineHost host(kRate);
        ASSERT_TRUE(host.loaded());
        externalOnlyPatch(host);
        host.noteOn(0, 60);
        out[k] = host.render(frames, kBlock, inputs[k]);
    }
    ASSERT_GT(analysis::peak(out[0].left, 5000, 40 * kBlock), 0.05);
    for (std::size_t i = 0; i < out[0].left.size(); ++i) {
        ASSERT_NEAR(out[0].left[i], out[1].left[i], 1e-6f) << "frame " << i;
        ASSERT_NEAR(out[0].right[i], out[1].right[i], 1e-6f) << "frame " << i;
    }
}
