// tests/engine/MonoRendererTest.cpp: last-note priority, legato and glide modes, unison and
// chord voices in the "Mono", "Unison" and "Chord" play modes.
#include <gtest/gtest.h>

#include <cstdint>

#include "EventList.h"
#include "FakeVoice.h"
#include "engine/MonoRenderer.h"

namespace {

constexpr int C = 60, D = 62, E = 64;

struct MonoFixture {
    MonoFixture(int voiceCount, bool legato, int glideMode) : renderer(44100, 2, bank.pointers, 12) {
        renderer.setVoiceCount(voiceCount);
        renderer.setLegato(legato);
        renderer.setGlideMode(glideMode);
    }
    // Events sent together are one batch: the note is chosen once, after all of them.
    void send(std::initializer_list<EngineEvent> events) {
        for (const EngineEvent& e : events) queue.push(0, e.kind, e.data1, e.data2);
        float l[64], r[64];
        renderer.renderVoices(queue, l, r, nullptr, 0);
    }
    void press(int note) { send({{0, EngineEventKind::Note, note, 100}}); }
    void release(int note) { send({{0, EngineEventKind::Note, note, 0}}); }
    FakeVoice& v(int i) { return bank.voices[i]; }

    FakeVoiceBank bank;
    MonoRenderer renderer;
    EventList queue;
};

}  // namespace

TEST(MonoRenderer, LastPressedKeyStillDownWins) {
    MonoFixture m(1, false, MonoRenderer::kGlideNever);
    m.press(C), m.press(E), m.press(D);
    EXPECT_EQ(m.v(0).note, D);
    m.release(E);  // not the sounding key: nothing changes
    EXPECT_EQ(m.v(0).noteOns, 3);
    m.release(D);
    EXPECT_EQ(m.v(0).note, C);
    EXPECT_EQ(m.v(0).noteOns, 4);  // staccato: the return retriggers
    m.release(C);
    EXPECT_EQ(m.v(0).state, VoiceState::Released);
    EXPECT_EQ(m.renderer.currentNoteNumber(), -1);
    // Press and release in one batch leave nothing to play.
    m.send({{0, EngineEventKind::Note, E, 100}, {0, EngineEventKind::Note, E, 0}});
    EXPECT_EQ(m.v(0).noteOns, 4);
    // Note 0 is a key like any other.
    m.press(0);
    EXPECT_EQ(m.v(0).note, 0);
    EXPECT_EQ(m.v(0).state, VoiceState::GateOn);
}

TEST(MonoRenderer, TriggerModesChooseLegatoAndGlide) {
    // A note after silence, then a second key while the first is held.
    struct Case {
        const char* name;
        bool legato;
        int glideMode;
        bool firstGlides;
        bool secondGlides;
        bool secondRetriggers;
    };
    const Case cases[] = {
        {"Stacc./Glide", false, MonoRenderer::kGlideAlways, true, true, true},
        {"Leg./Glide", true, MonoRenderer::kGlideAlways, true, true, false},
        {"Stacc./Finger", false, MonoRenderer::kGlideFingered, false, true, true},
        {"Leg./Finger", true, MonoRenderer::kGlideFingered, false, true, false},
        {"Stacc.", false, MonoRenderer::kGlideNever, false, false, true},
        {"Leg.", true, MonoRenderer::kGlideNever, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MonoFixture m(1, c.legato, c.glideMode);
        m.press(C);
        EXPECT_EQ(m.v(0).glide, c.firstGlides);
        EXPECT_EQ(m.v(0).noteOns, 1);
        m.press(D);
        EXPECT_EQ(m.v(0).note, D);
        EXPECT_EQ(m.v(0).glide, c.secondGlides);
        EXPECT_EQ(m.v(0).noteOns, c.secondRetriggers ? 2 : 1);
        EXPECT_EQ(m.v(0).legatoNotes, c.secondRetriggers ? 0 : 1);
        m.release(D);  // back to C, the same way
        EXPECT_EQ(m.v(0).note, C);
        EXPECT_EQ(m.v(0).glide, c.secondGlides);
        EXPECT_EQ(m.v(0).legatoNotes, c.secondRetriggers ? 0 : 2);
        EXPECT_EQ(m.v(0).velocity, 100);
    }
}

TEST(MonoRenderer, UnisonPlaysTheNoteOnEveryActiveVoice) {
    MonoFixture m(6, false, MonoRenderer::kGlideNever);
    m.press(E);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.v(i).note, E) << i;
        EXPECT_EQ(m.v(i).state, VoiceState::GateOn) << i;
    }
    for (int i = 6; i < 12; ++i) EXPECT_EQ(m.v(i).noteOns, 0) << i;
    m.renderer.setVoiceCount(12);  // the added voices start killed and wait for a note
    EXPECT_EQ(m.v(8).state, VoiceState::Free);
    m.release(E);
    m.press(C);
    EXPECT_EQ(m.v(11).note, C);
}

TEST(MonoRenderer, ChordVoicesFollowTheirOffsetsAndOffSlotsStaySilent) {
    MonoFixture m(6, false, MonoRenderer::kGlideNever);
    const std::int32_t fifth[6] = {0, 7, -128, -128, -128, -128};
    m.renderer.setChordOffsets(fifth);
    m.press(C);
    EXPECT_EQ(m.v(0).note, C);
    EXPECT_EQ(m.v(1).note, C + 7);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(m.v(i).noteOns, 0) << i;

    // Turning a sounding slot off releases its voice; leaving chord mode releases 1..5.
    const std::int32_t rootOnly[6] = {0, -128, -128, -128, -128, -128};
    m.renderer.setChordOffsets(rootOnly);
    EXPECT_EQ(m.v(1).state, VoiceState::Released);
    EXPECT_EQ(m.v(0).state, VoiceState::GateOn);
    const std::int32_t triad[6] = {0, 4, 7, -128, -128, -128};
    m.renderer.setChordOffsets(triad);
    m.press(D);
    EXPECT_EQ(m.v(2).note, D + 7);
    m.renderer.clearChordOffsets();
    EXPECT_EQ(m.v(0).state, VoiceState::GateOn);
    EXPECT_EQ(m.v(1).state, VoiceState::Released);
    EXPECT_EQ(m.v(2).state, VoiceState::Released);
}

TEST(MonoRenderer, AllNotesOffReleasesAndForgetsEveryKey) {
    MonoFixture m(2, true, MonoRenderer::kGlideAlways);
    m.send({{0, EngineEventKind::PitchBend, 8191, 0}, {0, EngineEventKind::ModWheel, 127, 0}});
    m.press(C), m.press(D);
    m.send({{0, EngineEventKind::Note, -1, 127}});
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(m.v(i).bend, 0.0f) << i;
        EXPECT_EQ(m.v(i).wheel, 0.0f) << i;
    }
    EXPECT_EQ(m.v(0).state, VoiceState::Released);
    EXPECT_EQ(m.v(1).state, VoiceState::Released);
    m.press(E);  // alone, retriggered (no note to be legato from)
    EXPECT_EQ(m.v(0).note, E);
    EXPECT_EQ(m.v(0).noteOns, 2);
    m.release(E);  // C and D were forgotten: silence
    EXPECT_EQ(m.v(0).state, VoiceState::Released);
}

TEST(MonoRenderer, LeavingTheModeForgetsHeldKeys) {
    // Mono -> Poly -> Mono with a key held across: the first note afterwards must start its
    // envelopes, not glide legato onto a voice the other renderer killed.
    MonoFixture m(1, true, MonoRenderer::kGlideAlways);
    m.press(C);
    m.renderer.setVoiceCount(0);
    m.renderer.clearControllers();
    m.renderer.setVoiceCount(1);
    m.press(D);
    EXPECT_EQ(m.v(0).noteOns, 2);
    EXPECT_EQ(m.v(0).legatoNotes, 0);
    EXPECT_EQ(m.v(0).note, D);
}
