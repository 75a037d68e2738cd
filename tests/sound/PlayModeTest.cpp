// tests/sound/PlayModeTest.cpp: what each play mode sounds like: voice stealing in Poly, legato
// glide in Mono, the chord slots, unison level, and all notes off.
#include <gtest/gtest.h>

#include <cmath>

#include "TimelineHost.h"
#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr int kSine = 3;
constexpr int C4 = 60, D4 = 62, E4 = 64, F4 = 65;

// Amplitude of a note's fundamental in the left channel over [from, to) seconds.
double level(const TimelineHost& host, const StereoAudio& a, int note, double from, double to) {
    const double r = host.rate();
    return analysis::toneAmplitude(a.left, static_cast<std::size_t>(from * r), static_cast<std::size_t>(to * r),
                                   analysis::noteHz(note), r);
}

int frames(const TimelineHost& host, double seconds) {
    return static_cast<int>(seconds * host.rate());
}

}  // namespace

TEST(PlayModes, PolyWithTwoVoicesStealsTheLongestHeldThenTheReleasedVoice) {
    TimelineHost host;
    ASSERT_TRUE(host.loaded());
    host.loadPlainPatch(kSine);
    host.setStep(kVoices, 1, 3);        // "2"
    host.setParameter(kVCARel, 0.85f);  // releases ring for seconds unless a voice is taken
    host.noteOn(frames(host, 0.0), C4);
    host.noteOn(frames(host, 0.1), D4);
    host.noteOn(frames(host, 0.3), E4);  // both held: C gives way
    host.noteOff(frames(host, 0.6), E4);
    host.noteOn(frames(host, 0.9), F4);  // the released E's voice, while it still rings
    const StereoAudio a = host.render(frames(host, 1.3), 512);

    const double one = level(host, a, D4, 0.15, 0.3);  // one voice alone, for scale
    ASSERT_GT(one, 0.05);
    EXPECT_NEAR(level(host, a, C4, 0.15, 0.3), one, 0.1 * one);
    // After E: D and E sound, C is gone.
    EXPECT_LT(level(host, a, C4, 0.4, 0.6), 0.01 * one);
    EXPECT_NEAR(level(host, a, D4, 0.4, 0.6), one, 0.1 * one);
    EXPECT_NEAR(level(host, a, E4, 0.4, 0.6), one, 0.1 * one);
    // E released but still ringing: present before F, gone after F took its voice.
    EXPECT_GT(level(host, a, E4, 0.7, 0.9), 0.3 * one);
    EXPECT_LT(level(host, a, E4, 1.0, 1.3), 0.01 * one);
    EXPECT_NEAR(level(host, a, F4, 1.0, 1.3), one, 0.1 * one);
    EXPECT_NEAR(level(host, a, D4, 1.0, 1.3), one, 0.1 * one);
}

TEST(PlayModes, MonoLegatoGlidesWithoutRetriggering) {
    TimelineHost host;
    ASSERT_TRUE(host.loaded());
    host.loadPlainPatch(kSine);
    host.setStep(kPlayMode, 1, 3);    // "Mono"
    host.setStep(kTrigMode, 1, 5);    // "Leg./Glide"
    host.setParameter(kGlide, 0.5f);  // 0.1 s time constant
    host.setParameter(kVCADec, 0.2f);
    host.setParameter(kVCASus, 0.5f);  // a retrigger would show as an attack back to full level
    host.noteOn(frames(host, 0.0), C4);
    host.noteOn(frames(host, 0.5), C4 + 12);
    const StereoAudio a = host.render(frames(host, 1.5), 512);

    const double r = host.rate();
    const double sustained = analysis::rms(a.left, frames(host, 0.3), frames(host, 0.5));
    ASSERT_GT(sustained, 0.01);
    // 10 ms windows after the second key: no level jump, and a pitch that moves gradually.
    double previousHz = analysis::noteHz(C4);
    double highestRms = 0.0;
    int windowsBetween = 0;
    for (double t = 0.5; t < 1.0; t += 0.02) {
        const std::size_t b = static_cast<std::size_t>(t * r), e = static_cast<std::size_t>((t + 0.02) * r);
        highestRms = std::max(highestRms, analysis::rms(a.left, b, e));
        const double hz = analysis::zeroCrossingFrequency(a.left, b, e, r);
        EXPECT_GE(hz, previousHz - 3.0) << "at " << t;  // upward only
        if (hz > analysis::noteHz(C4 + 1) && hz < analysis::noteHz(C4 + 11)) ++windowsBetween;
        previousHz = hz;
    }
    EXPECT_LT(highestRms, 1.1 * sustained);
    EXPECT_GE(windowsBetween, 5);  // the glide spans 0.1 s and more
    const double endHz = analysis::zeroCrossingFrequency(a.left, frames(host, 1.2), frames(host, 1.5), r);
    EXPECT_NEAR(analysis::cents(endHz, analysis::noteHz(C4 + 12)), 0.0, 1.0);
}

TEST(PlayModes, ChordWithOneSlotSoundsRootAndFifthOnly) {
    TimelineHost host;
    ASSERT_TRUE(host.loaded());
    host.loadPlainPatch(kSine);
    host.setStep(kPlayMode, 3, 3);  // "Chord"
    host.setStep(kChord1, 7, 36);
    host.noteOn(0, C4);
    const StereoAudio a = host.render(frames(host, 0.5), 512);

    const double root = level(host, a, C4, 0.1, 0.5), fifth = level(host, a, C4 + 7, 0.1, 0.5);
    ASSERT_GT(fifth, 0.05);
    // One voice each: slots that are off add nothing to the root.
    EXPECT_NEAR(root, fifth, 0.1 * fifth);
    for (int other : {C4 + 4, C4 + 12, C4 + 24, C4 + 36})
        EXPECT_LT(level(host, a, other, 0.1, 0.5), 0.01 * fifth) << other;
}

TEST(PlayModes, UnisonWithTwelveVoicesIsLouderThanOne) {
    auto unisonRms = [](int voicesStep) {
        TimelineHost host;
        EXPECT_TRUE(host.loaded());
        if (!host.loaded()) return 0.0;
        host.loadPlainPatch();
        host.setStep(kPlayMode, 2, 3);  // "Unison"
        host.setStep(kVoices, voicesStep, 3);
        host.setParameter(kAnalog, 0.5f);  // voices drift apart as they do on stage
        host.noteOn(0, 45);
        const StereoAudio a = host.render(frames(host, 1.0), 512);
        return analysis::rms(a.left, frames(host, 0.2), frames(host, 1.0));
    };
    const double one = unisonRms(0), twelve = unisonRms(3);
    ASSERT_GT(one, 0.01);
    EXPECT_GT(twelve, 2.0 * one);
}

TEST(PlayModes, AllNotesOffSilencesEveryMode) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        TimelineHost host;
        ASSERT_TRUE(host.loaded());
        host.loadPlainPatch();
        host.setStep(kPlayMode, mode, 3);
        host.setStep(kChord1, 4, 36);
        host.midi(0, 0xB0, 64, 127);  // sustain pedal down as well
        for (int note : {C4, E4, 67, 72}) host.noteOn(0, note);
        host.midi(frames(host, 0.3), 0xB0, 123, 0);
        const StereoAudio a = host.render(frames(host, 0.8), 512);
        EXPECT_GT(analysis::rms(a.left, frames(host, 0.1), frames(host, 0.3)), 0.01);
        EXPECT_LT(analysis::peak(a.left, frames(host, 0.6), frames(host, 0.8)), 1e-4);
        EXPECT_LT(analysis::peak(a.right, frames(host, 0.6), frames(host, 0.8)), 1e-4);
    }
}
