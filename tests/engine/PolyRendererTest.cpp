// tests/engine/PolyRendererTest.cpp: voice allocation, reuse, stealing, the sustain pedal and
// the controllers in the "Poly" play mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EventList.h"
#include "FakeVoice.h"
#include "engine/PolyRenderer.h"

namespace {

constexpr int C = 60, D = 62, E = 64, F = 65, G = 67;

// A renderer over twelve fakes whose events are applied at once.
struct PolyFixture {
    explicit PolyFixture(int voiceCount) : renderer(44100, 2, bank.pointers, 12) { renderer.setVoiceCount(voiceCount); }
    void send(EngineEventKind kind, int data1, int data2 = 0) {
        queue.push(0, kind, data1, data2);
        float l[64], r[64];
        renderer.renderVoices(queue, l, r, nullptr, 0);  // takes events at offset 0
    }
    void press(int note, int velocity = 100) { send(EngineEventKind::Note, note, velocity); }
    void release(int note) { send(EngineEventKind::Note, note, 0); }
    void pedal(bool down) { send(EngineEventKind::Controller, 64, down ? 127 : 0); }
    // Index of the voice sounding note, or -1.
    int voiceOf(int note) const {
        for (int i = 0; i < 12; ++i)
            if (bank.voices[i].note == note && bank.voices[i].state != VoiceState::Free) return i;
        return -1;
    }
    FakeVoice& v(int i) { return bank.voices[i]; }

    FakeVoiceBank bank;
    PolyRenderer renderer;
    EventList queue;
};

}  // namespace

TEST(PolyRenderer, TwoVoicesStealTheLongestHeldThenReuseTheReleasedVoice) {
    PolyFixture p(2);
    p.press(C);
    p.press(D);
    EXPECT_EQ(p.voiceOf(C), 0);
    EXPECT_EQ(p.voiceOf(D), 1);
    p.press(E);  // both held: C, the longest held, gives up voice 0
    EXPECT_EQ(p.voiceOf(E), 0);
    EXPECT_EQ(p.voiceOf(C), -1);
    p.release(E);
    p.press(F);  // voice 0 is the only released voice, still in its release
    EXPECT_EQ(p.voiceOf(F), 0);
    EXPECT_EQ(p.voiceOf(D), 1);

    // Same once E's release has ended.
    PolyFixture q(2);
    q.press(C), q.press(D), q.press(E), q.release(E);
    q.v(0).finishRelease();
    q.press(F);
    EXPECT_EQ(q.voiceOf(F), 0);
}

TEST(PolyRenderer, ANoteStillSoundingRetriggersItsOwnVoice) {
    PolyFixture p(6);
    p.press(C);
    p.press(D);
    p.release(C);
    p.press(C);  // still releasing on voice 0
    EXPECT_EQ(p.voiceOf(C), 0);
    EXPECT_EQ(p.v(0).noteOns, 2);
    EXPECT_EQ(p.v(2).noteOns, 0);
    p.press(D);  // still held on voice 1
    EXPECT_EQ(p.v(1).noteOns, 2);
    EXPECT_EQ(p.v(2).noteOns, 0);
}

TEST(PolyRenderer, FreeVoicesAreTakenLongestReleasedFirst) {
    PolyFixture p(3);
    p.press(C), p.press(D), p.press(E);  // voices 0, 1, 2
    p.release(D), p.release(C), p.release(E);
    for (int i = 0; i < 3; ++i) p.v(i).finishRelease();
    p.press(F);
    EXPECT_EQ(p.voiceOf(F), 1);  // D's voice was released first
    p.press(G);
    EXPECT_EQ(p.voiceOf(G), 0);
    // With none free, the longest-released voice still releasing is stolen before a held one.
    PolyFixture q(3);
    q.press(C), q.press(D), q.press(E);
    q.release(E), q.release(C);
    q.press(F);
    EXPECT_EQ(q.voiceOf(F), 2);
}

TEST(PolyRenderer, SustainPedalHoldsReleasedKeysUntilItGoesUp) {
    PolyFixture p(12);
    p.press(C);  // held through the pedal
    p.pedal(true);
    p.press(D), p.release(D);              // let go under the pedal
    p.press(E), p.release(E), p.press(E);  // let go, then pressed again
    EXPECT_EQ(p.v(p.voiceOf(D)).state, VoiceState::GateOn);
    EXPECT_EQ(p.v(p.voiceOf(D)).noteOffs, 0);
    p.pedal(false);
    EXPECT_EQ(p.v(p.voiceOf(D)).state, VoiceState::Released);
    EXPECT_EQ(p.v(p.voiceOf(C)).state, VoiceState::GateOn);
    EXPECT_EQ(p.v(p.voiceOf(E)).state, VoiceState::GateOn);
    p.release(C);
    EXPECT_EQ(p.v(p.voiceOf(C)).state, VoiceState::Released);
    // A second pedal-up releases nothing more.
    p.pedal(false);
    EXPECT_EQ(p.v(p.voiceOf(E)).state, VoiceState::GateOn);
    EXPECT_FALSE(p.renderer.sustainDown());
}

TEST(PolyRenderer, AllNotesOffReleasesHeldVoicesAndResetsTheirControllers) {
    PolyFixture p(6);
    p.send(EngineEventKind::PitchBend, 4096);
    p.press(C), p.press(D);
    p.pedal(true);
    p.send(EngineEventKind::Note, -1, 127);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p.v(i).state, VoiceState::Released);
        EXPECT_EQ(p.v(i).bend, 0.0f);
    }
    EXPECT_EQ(p.v(2).bend, 0.5f);  // the idle voices keep theirs until the reset bend arrives
    p.pedal(false);                // nothing left to release
    EXPECT_EQ(p.v(0).noteOffs, 1);
}

TEST(PolyRenderer, ControllersAreScaledAndReachAllTwelveVoices) {
    struct Case {
        const char* name;
        EngineEventKind kind;
        int value;
        float expected;
    };
    const Case cases[] = {
        {"bend full up reaches exactly 1", EngineEventKind::PitchBend, 8191, 1.0f},
        {"bend full down", EngineEventKind::PitchBend, -8192, -1.0f},
        {"bend half up", EngineEventKind::PitchBend, 4096, 0.5f},
        {"bend centre", EngineEventKind::PitchBend, 0, 0.0f},
        {"wheel full", EngineEventKind::ModWheel, 127, 1.0f},
        {"wheel off", EngineEventKind::ModWheel, 0, 0.0f},
        {"channel pressure", EngineEventKind::ChannelPressure, 127, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyFixture p(2);  // only two active, all twelve told
        p.send(c.kind, c.value);
        for (int i = 0; i < 12; ++i) {
            const float got = c.kind == EngineEventKind::PitchBend  ? p.v(i).bend
                              : c.kind == EngineEventKind::ModWheel ? p.v(i).wheel
                                                                    : p.v(i).pressure;
            EXPECT_EQ(got, c.expected);
        }
    }
    PolyFixture p(6);
    p.press(D);
    p.send(EngineEventKind::KeyPressure, D, 127);
    EXPECT_EQ(p.v(0).pressure, 1.0f);
    EXPECT_EQ(p.v(1).pressure, 0.0f);
}

TEST(PolyRenderer, VoiceCountKillsDroppedAndAddedVoices) {
    PolyFixture p(6);
    for (int n : {C, D, E, F, G}) p.press(n);  // voices 0..4
    p.renderer.setVoiceCount(2);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(p.v(i).state, VoiceState::Free) << i;
    EXPECT_EQ(p.v(0).state, VoiceState::GateOn);
    p.press(0);  // note 0 like any other: steals the longest held of the two left
    EXPECT_EQ(p.voiceOf(0), 0);
    p.renderer.setVoiceCount(4);  // voices 2 and 3 come back free, 2 first
    p.press(72);
    EXPECT_EQ(p.voiceOf(72), 2);
    EXPECT_EQ(p.renderer.activeVoices(), 4);
    p.renderer.setVoiceCount(0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p.v(i).state, VoiceState::Free) << i;
    p.press(C);  // no active voice: nothing sounds, nothing breaks
    EXPECT_EQ(p.voiceOf(C), -1);
}

TEST(PolyRenderer, SampleRateReachesEveryVoiceDoubled) {
    FakeVoiceBank bank;
    PolyRenderer renderer(44100, 2, bank.pointers, 12);
    renderer.setSampleRate(48000);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bank.voices[i].rate, 96000) << i;
}
