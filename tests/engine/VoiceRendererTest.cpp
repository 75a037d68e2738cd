// tests/engine/VoiceRendererTest.cpp: the block frame shared by both renderers: event timing
// on control-block boundaries whatever the host block size, carried samples, the external
// input's position, panning, and the voice pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EventList.h"
#include "FakeVoice.h"
#include "engine/PolyRenderer.h"

namespace {

int firstSounding(const std::vector<float>& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0.0f) return static_cast<int>(i);
    return -1;
}

}  // namespace

// A note at host frame F sounds from the first control block (32 doubled-rate samples) that
// starts after sample 2F, for any host block size; blocks above 8176 frames take two passes.
TEST(VoiceRenderer, NoteStartsAtFirstControlBlockAfterItsFrame) {
    struct Case {
        const char* name;
        int frame;
        int expectedSample;
    };
    const Case cases[] = {
        {"frame 0", 0, 32},
        {"frame 20 (sample 40)", 20, 64},
        {"frame 16 lands on a block start", 16, 64},
        {"frame 8176, the first pass's end", 8176, 16384},
        {"frame 9000", 9000, 18016},
    };
    const int blockSizes[] = {1, 15, 16, 17, 512, 10000};
    for (const Case& c : cases) {
        for (int blockFrames : blockSizes) {
            SCOPED_TRACE(::testing::Message() << c.name << ", blocks of " << blockFrames);
            FakeVoiceBank bank;
            PolyRenderer renderer(44100, 2, bank.pointers, 12);
            EventList queue;
            const int total = 10000;
            std::vector<float> left(2 * total), right(2 * total);
            for (int start = 0; start < total; start += blockFrames) {
                const int n = std::min(blockFrames, total - start);
                // The host passes each event in the block that contains its frame.
                if (c.frame >= start && c.frame < start + n)
                    queue.push(c.frame - start, EngineEventKind::Note, 60, 100);
                renderer.renderVoices(queue, left.data() + 2 * start, right.data() + 2 * start, nullptr, n);
            }
            EXPECT_EQ(firstSounding(left), c.expectedSample);
            EXPECT_TRUE(queue.empty());
        }
    }
}

TEST(VoiceRenderer, BlockOfZeroFramesTakesEventsUpToTheCarriedSamples) {
    FakeVoiceBank bank;
    PolyRenderer renderer(44100, 2, bank.pointers, 12);
    EventList queue;
    float l[64], r[64];
    renderer.renderVoices(queue, l, r, nullptr, 1);  // one control block: 30 samples carried
    ASSERT_EQ(renderer.pendingSamples(), 30);
    queue.push(15, EngineEventKind::Note, 60, 100);  // below 30 / 2 + 1
    queue.push(16, EngineEventKind::Note, 62, 100);
    l[0] = 7.0f;
    renderer.renderVoices(queue, l, r, nullptr, 0);
    EXPECT_EQ(l[0], 7.0f);
    EXPECT_EQ(bank.voices[0].noteOns, 1);
    EXPECT_EQ(queue.size(), 1);

    renderer.renderVoices(queue, l, r, nullptr, -5);  // negative: nothing at all
    EXPECT_EQ(l[0], 7.0f);
    EXPECT_EQ(queue.size(), 1);
    EXPECT_EQ(renderer.pendingSamples(), 30);
}

TEST(VoiceRenderer, OutputIsIndependentOfHostBlockSize) {
    // Voices that sound different levels from different moments; the doubled-rate output must
    // be the same sample for sample however the host cuts the time.
    auto run = [](int blockFrames) {
        FakeVoiceBank bank;
        for (int i = 0; i < 12; ++i) bank.voices[i].level = 0.1f * static_cast<float>(i + 1);
        PolyRenderer renderer(44100, 2, bank.pointers, 12);
        EventList queue;
        const int total = 3000;
        std::vector<float> left(2 * total), right(2 * total);
        const int noteFrames[] = {3, 40, 41, 700, 1999, 2500};
        for (int start = 0; start < total; start += blockFrames) {
            const int n = std::min(blockFrames, total - start);
            for (int i = 0; i < 6; ++i)
                if (noteFrames[i] >= start && noteFrames[i] < start + n)
                    queue.push(noteFrames[i] - start, EngineEventKind::Note, 50 + i, 100);
            renderer.renderVoices(queue, left.data() + 2 * start, right.data() + 2 * start, nullptr, n);
        }
        return left;
    };
    const std::vector<float> reference = run(512);
    for (int blockFrames : {1, 7, 16, 33, 1000, 3000}) {
        SCOPED_TRACE(blockFrames);
        EXPECT_EQ(run(blockFrames), reference);
    }
}

TEST(VoiceRenderer, VoicesReadTheExternalInputAtTheirControlBlock) {
    FakeVoiceBank bank;
    PolyRenderer renderer(44100, 2, bank.pointers, 12);
    EventList queue;
    queue.push(0, EngineEventKind::Note, 60, 100);
    // Each block's input: 32 carried samples, then 2 x count new ones; sample k holds k.
    const int count = 40;
    std::vector<float> ext(2 * count + 32);
    for (std::size_t k = 0; k < ext.size(); ++k) ext[k] = static_cast<float>(k);
    std::vector<float> l(2 * count), r(2 * count);
    renderer.renderVoices(queue, l.data(), r.data(), ext.data(), count);
    // Control blocks at 0, 32 and 64; the voice sounds from the second on.
    ASSERT_EQ(bank.voices[0].extSeen.size(), 2u);
    EXPECT_EQ(bank.voices[0].extSeen[0], 32.0f);
    EXPECT_EQ(bank.voices[0].extSeen[1], 64.0f);
    // The next block starts with 16 samples carried: its first control block reads at 16.
    renderer.renderVoices(queue, l.data(), r.data(), ext.data(), count);
    ASSERT_GE(bank.voices[0].extSeen.size(), 3u);
    EXPECT_EQ(bank.voices[0].extSeen[2], 16.0f);
}

TEST(VoiceRenderer, EqualPowerPanClampedToTheSides) {
    struct Case {
        const char* name;
        float pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {"centre", 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)},
        {"hard left", -1.0f, 1.0f, 0.0f},
        {"beyond right", 3.0f, 0.0f, 1.0f},
        {"half right", 0.5f, std::sqrt(0.25f), std::sqrt(0.75f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeVoiceBank bank;
        bank.voices[0].panPosition = c.pan;
        PolyRenderer renderer(44100, 2, bank.pointers, 12);
        EventList queue;
        queue.push(0, EngineEventKind::Note, 60, 100);
        std::vector<float> l(64), r(64);
        renderer.renderVoices(queue, l.data(), r.data(), nullptr, 32);
        EXPECT_FLOAT_EQ(l[40], c.left);
        EXPECT_FLOAT_EQ(r[40], c.right);
    }
}

TEST(VoiceRenderer, FreeVoicesTickAndSoundingVoicesRender) {
    FakeVoiceBank bank;
    CountingPass pass;
    PolyRenderer renderer(44100, 2, bank.pointers, 12, &pass);
    renderer.setVoiceCount(6);
    EventList queue;
    queue.push(0, EngineEventKind::Note, 60, 100);
    queue.push(0, EngineEventKind::Note, 64, 100);
    queue.push(0, EngineEventKind::Note, 67, 100);
    std::vector<float> l(128), r(128);
    renderer.renderVoices(queue, l.data(), r.data(), nullptr, 64);  // four control blocks
    EXPECT_EQ(pass.advances, 4);                                    // the shared state once per control block
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bank.voices[i].renders, 3) << i;
        EXPECT_EQ(bank.voices[i].idleTicks, 1) << i;
    }
    for (int i = 3; i < 6; ++i) EXPECT_EQ(bank.voices[i].idleTicks, 4) << i;
    for (int i = 6; i < 12; ++i) EXPECT_EQ(bank.voices[i].idleTicks, 0) << i;  // not active
    // Three centred voices of level 1.
    EXPECT_FLOAT_EQ(l[100], 3.0f * std::sqrt(0.5f));
}
