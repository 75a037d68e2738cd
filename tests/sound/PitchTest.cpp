// tests/sound/PitchTest.cpp: the instrument plays in tune at the host's rate, and Tune, Fine
// and pitch bend move the pitch by the set amounts.
#include <gtest/gtest.h>

#include "TimelineHost.h"
#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr int kSine = 3;  // "Wave1" list index

// Holds note 69 on a sine and measures the pitch over the second half of 0.6 s.
double measuredHz(float rateHz, int tuneSemitones, float fineCents, int bend) {
    TimelineHost host(rateHz);
    EXPECT_TRUE(host.loaded());
    if (!host.loaded()) return 0.0;
    host.loadPlainPatch(kSine);
    host.setParameter(kTune1, (static_cast<float>(tuneSemitones) + 24.0f) / 48.0f);
    host.setParameter(kFine1, (fineCents + 50.0f) / 100.0f);
    if (bend != 0) host.pitchBend(0, bend);
    host.noteOn(0, 69);
    const int frames = static_cast<int>(0.6f * rateHz);
    const StereoAudio out = host.render(frames, 512);
    return analysis::zeroCrossingFrequency(out.left, static_cast<std::size_t>(frames / 2),
                                           static_cast<std::size_t>(frames), rateHz);
}

}  // namespace

TEST(Pitch, Note69IsA440WithinACentAtCommonHostRates) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        EXPECT_NEAR(analysis::cents(measuredHz(rate, 0, 0.0f, 0), 440.0), 0.0, 1.0);
    }
}

TEST(Pitch, TuneFineAndBendMoveThePitch) {
    struct Case {
        const char* name;
        int tune;
        float fine;
        int bend;
        double semitones;
    };
    const Case cases[] = {
        {"Tune1 +12", 12, 0.0f, 0, 12.0},
        {"Tune1 -24", -24, 0.0f, 0, -24.0},
        {"Tune1 +7", 7, 0.0f, 0, 7.0},
        {"Fine1 +50 cents", 0, 50.0f, 0, 0.5},
        {"Fine1 -25 cents", 0, -25.0f, 0, -0.25},
        {"bend full up", 0, 0.0f, 8191, 2.0},
        {"bend full down", 0, 0.0f, -8192, -2.0},
        {"bend half up with Tune1 -5", -5, 0.0f, 4096, -4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double hz = measuredHz(44100.0f, c.tune, c.fine, c.bend);
        EXPECT_NEAR(analysis::cents(hz, analysis::noteHz(69.0 + c.semitones)), 0.0, 1.0);
    }
}
