// tests/sound/BlockSizeTest.cpp: the audio does not depend on how the host cuts it into
// blocks: any block length gives the same samples as 512-frame blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "TimelineHost.h"
#include "frame/SynthParameterSet.h"

namespace {

// Renders one fixed phrase twice or more and demands identical samples: once in 512-frame blocks
// as the reference, then under each block scheme in the case table. renderPhrase builds a fresh
// TimelineHost for each call, so no synth state carries over between renders. Its events are
// placed at fixed frames, independent of block boundaries. Seeded generators make the input noise
// and the random block sizes the same on every run, so any mismatch comes from block handling
// alone.
constexpr int kFrames = 24000;

// A busy patch (two oscillators, noise, the external input, resonant filter, shaper, LFO,
// chorus) and a phrase with notes, bend, wheel and pedal at odd frames.
StereoAudio renderPhrase(int announcedBlock, const std::vector<int>& blockSizes) {
    // announcedBlock is the length the host is told to expect, and blockSizes are the lengths
    // actually rendered; the "10000, host announced 512" case makes the two differ.
    TimelineHost host(44100.0f, announcedBlock);
    EXPECT_TRUE(host.loaded());
    // An empty StereoAudio makes the size assertions in the test fail instead of letting the loop
    // index past the data.
    if (!host.loaded()) return {};
    host.loadPlainPatch();
    host.setParameter(kMix2, 0.4f);
    host.setStep(kWave2, 1, 5);  // pulse
    host.setParameter(kPWM2, 0.5f);
    host.setParameter(kMixNoise, 0.1f);
    host.setParameter(kMixExt, 0.3f);
    host.setParameter(kAnalog, 0.5f);
    host.setStep(kF1Mode, 0, 5);  // LP24
    host.setParameter(kF1Cutoff, 0.6f);
    host.setParameter(kF1Reso, 0.6f);
    host.setParameter(kF1Env, 0.8f);
    host.setStep(kDistMode, 1, 5);
    host.setParameter(kLFOFlt1, 0.5f);
    host.setParameter(kVibDepth, 0.3f);
    host.setStep(kChorus, 1, 1);
    host.setParameter(kVCARel, 0.5f);

    const int notes[][3] = {{0, 60, 100},   {7, 64, 90},     {1001, 67, 80}, {4999, 72, 127},
                            {8180, 48, 60}, {9001, 55, 100}, {15000, 62, 70}};
    for (const auto& n : notes) host.noteOn(n[0], n[1], n[2]);
    host.noteOff(3000, 60);
    host.noteOff(12345, 64);
    host.pitchBend(2222, 3000);
    host.midi(6000, 0xB0, 1, 90);  // mod wheel
    host.midi(7000, 0xB0, 64, 127);
    host.noteOff(7100, 67);
    host.midi(11000, 0xB0, 64, 0);

    std::vector<float> input(kFrames);
    std::minstd_rand noise(7);
    // noise() % 2001 is 0 to 2000, so the input spans -1.0 to 1.0 in steps of 0.001; 1500 gives
    // 0.5.
    for (float& x : input) x = static_cast<float>(noise() % 2001) / 1000.0f - 1.0f;
    return host.render(kFrames, blockSizes, &input);
}

}  // namespace

TEST(BlockSizes, AnyHostBlockLengthGivesTheSameSamples) {
    const StereoAudio reference = renderPhrase(512, {512});
    ASSERT_EQ(reference.left.size(), static_cast<std::size_t>(kFrames));

    std::vector<int> randomSizes;
    std::minstd_rand pick(12345);
    // Sizes of 1 to 3000 are drawn until their sum reaches kFrames, so the last block may run past
    // the render length.
    for (int total = 0; total < kFrames;) {
        randomSizes.push_back(1 + static_cast<int>(pick() % 3000));
        total += randomSizes.back();
    }
    struct Case {
        const char* name;
        int announced;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"1", 1, {1}},
        {"15", 15, {15}},
        {"16", 16, {16}},
        {"17", 17, {17}},
        {"1000", 1000, {1000}},
        {"10000, announced", 10000, {10000}},
        {"10000, host announced 512", 512, {10000}},
        {"random", 3000, randomSizes},
        {"zero-length blocks in between", 512, {0, 300, 0, 212}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StereoAudio a = renderPhrase(c.announced, c.sizes);
        ASSERT_EQ(a.left.size(), reference.left.size());
        // firstDifference stays equal to the size only if every frame matches, so a failure
        // reports the first differing frame.
        std::size_t firstDifference = a.left.size();
        for (std::size_t i = 0; i < a.left.size(); ++i) {
            if (a.left[i] != reference.left[i] || a.right[i] != reference.right[i]) {
                firstDifference = i;
                break;
            }
        }
        EXPECT_EQ(firstDifference, a.left.size()) << "first different frame";
    }
}
