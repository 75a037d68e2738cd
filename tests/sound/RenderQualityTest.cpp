// tests/sound/RenderQualityTest.cpp: aliasing of a held sawtooth through the live and the
// offline resampling, the offline path's delay, and that both paths sound alike below 18 kHz.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TimelineHost.h"
#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"
#include "plugin/RenderQualityCall.h"

namespace {

constexpr int kSaw = 0;  // "Wave1" list index

// A plain sawtooth held 2 s; the strongest non-harmonic below 20 kHz over 0.5 .. 1.5 s.
analysis::NonHarmonic heldSawtooth(float rateHz, int note, vst::intptr quality) {
    TimelineHost host(rateHz, 512, quality);
    EXPECT_TRUE(host.loaded());
    if (!host.loaded()) return {};
    host.loadPlainPatch(kSaw);
    host.noteOn(0, note);
    const int frames = static_cast<int>(2.0f * rateHz);
    const StereoAudio out = host.render(frames, 512);
    return analysis::strongestNonHarmonic(out.left, static_cast<std::size_t>(0.5f * rateHz),
                                          static_cast<std::size_t>(1.5f * rateHz), analysis::noteHz(note), rateHz);
}

TEST(RenderQuality, HeldSawtoothAliasing) {
    struct Case {
        float rate;
        int note;
        vst::intptr quality;
        double expectedDb;  // live: as measured since the live filters were made; high: a ceiling
    };
    const Case cases[] = {
        {44100.0f, 84, kQualityLive, -49.3}, {44100.0f, 96, kQualityLive, -43.2}, {48000.0f, 84, kQualityLive, -51.0},
        {48000.0f, 96, kQualityLive, -45.8}, {44100.0f, 84, kQualityHigh, -80.0}, {44100.0f, 96, kQualityHigh, -70.0},
        {48000.0f, 84, kQualityHigh, -80.0}, {48000.0f, 96, kQualityHigh, -70.0},
    };
    for (const Case& c : cases) {
        const analysis::NonHarmonic found = heldSawtooth(c.rate, c.note, c.quality);
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, note " + std::to_string(c.note) +
                     (c.quality == kQualityHigh ? ", high" : ", live") + ": " + std::to_string(found.levelDb) +
                     " dB at " + std::to_string(found.hz) + " Hz");
        ::testing::Test::RecordProperty(std::to_string(static_cast<int>(c.rate)) + "_" + std::to_string(c.note) +
                                            (c.quality == kQualityHigh ? "_high_db" : "_live_db"),
                                        std::to_string(found.levelDb) + " @ " + std::to_string(found.hz));
        if (c.quality == kQualityLive) EXPECT_NEAR(found.levelDb, c.expectedDb, 0.3);
        else EXPECT_LE(found.levelDb, c.expectedDb);
    }
}

// A host that never sends the call gets exactly the live path; the offline path is the same
// sound, later by the initial delay it adds.
TEST(RenderQuality, OfflinePathIsTheLiveSoundDelayedByWhatItReports) {
    constexpr float kRate = 44100.0f;
    constexpr int kFrames = 12000;
    const auto play = [&](vst::intptr quality, std::int32_t* delay) {
        TimelineHost host(kRate, 512, quality);
        EXPECT_TRUE(host.loaded());
        if (!host.loaded()) return StereoAudio{};
        if (delay) *delay = host.aeffect()->initialDelay;
        host.loadPlainPatch(kSaw);
        host.noteOn(0, 57);
        return host.render(kFrames, 512);
    };
    std::int32_t liveDelay = 0, highDelay = 0;
    const StereoAudio unasked = play(0, nullptr);
    const StereoAudio live = play(kQualityLive, &liveDelay);
    const StereoAudio high = play(kQualityHigh, &highDelay);
    ASSERT_EQ(live.left.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(high.left.size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(live.left, unasked.left);
    EXPECT_EQ(live.right, unasked.right);

    // The lag at which the offline output matches the live one best.
    int bestLag = -1;
    double bestError = 1e30;
    for (int lag = 0; lag <= 40; ++lag) {
        double error = 0.0;
        for (int i = 2000; i < 10000; ++i) {
            const double d = high.left[static_cast<std::size_t>(i + lag)] - live.left[static_cast<std::size_t>(i)];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, highDelay - liveDelay);
    // Aligned, they differ by the live filter's phase (it is not linear-phase), the quarter
    // frame of delay that rounding leaves, the top octave and the live path's aliasing.
    const double level = analysis::rms(live.left, 2000, 10000);
    const double difference = std::sqrt(bestError / 8000.0) / level;
    ::testing::Test::RecordProperty("aligned_difference", std::to_string(difference));
    EXPECT_LT(difference, 0.1);
}

// The external input through the offline interpolator and decimator: at every frequency up to
// 18 kHz the level it reaches the output with is the live path's.
TEST(RenderQuality, ExternalInputKeepsItsLiveLevel) {
    constexpr float kRate = 44100.0f;
    constexpr int kFrames = 17640;  // 0.4 s
    const auto level = [&](vst::intptr quality, double hz) {
        TimelineHost host(kRate, 512, quality);
        EXPECT_TRUE(host.loaded());
        if (!host.loaded()) return 0.0;
        host.loadPlainPatch();
        host.setParameter(kMix1, 0.0f);    // only the input
        host.setParameter(kMixExt, 0.5f);  // at 100 %
        host.noteOn(0, 60);
        std::vector<float> input(static_cast<std::size_t>(kFrames));
        for (int i = 0; i < kFrames; ++i)
            input[static_cast<std::size_t>(i)] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kRate));
        const StereoAudio out = host.render(kFrames, 512, &input);
        return analysis::toneAmplitude(out.left, 4410, kFrames, hz, kRate);
    };
    for (double hz : {100.0, 1000.0, 8000.0, 16000.0, 18000.0}) {
        SCOPED_TRACE(hz);
        const double live = level(kQualityLive, hz), high = level(kQualityHigh, hz);
        ASSERT_GT(live, 0.01);
        EXPECT_NEAR(20.0 * std::log10(high / live), 0.0, 0.5);
    }
}

}  // namespace
