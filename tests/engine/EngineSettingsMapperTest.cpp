// tests/engine/EngineSettingsMapperTest.cpp: the plug-in's parameters into the engine-wide
// settings: voices, play mode, chord, trigger mode and chorus. The voice settings are checked
// through the engine in SynthEngineTest.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/SynthParameterSet.h"
#include "plugin/EngineSettingsMapper.h"

namespace {

// Each case builds its own fixture, so no earlier host write or settings carry over into the next
// case.
struct MapperFixture {
    MapperFixture() : mapper(params) {}
    // Host write, then one block's settings.
    const EngineSettings& set(int index, float normalized) {
        params.parameter(index).setFromHost(normalized);
        mapper.nextBlock(voice, engine);
        return engine;
    }

    // params must stay declared before mapper, because members are built in declaration order and
    // the mapper's constructor receives params.
    SynthParameterSet params{nullptr};
    EngineSettingsMapper mapper;
    VoiceSettings voice;
    EngineSettings engine;
};

float voicesOf(const EngineSettings& e) {
    return static_cast<float>(e.voiceCount);
}
float playModeOf(const EngineSettings& e) {
    return static_cast<float>(e.playMode);
}
// The slot is a template argument so that each slot yields a plain function pointer for the case
// table. Slot 0 is the root.
template <int slot>
float chordOffsetOf(const EngineSettings& e) {
    return static_cast<float>(e.chordOffsets[slot]);
}
float chorusOnOf(const EngineSettings& e) {
    return e.chorusOn ? 1.0f : 0.0f;
}
float chorusRateOf(const EngineSettings& e) {
    return e.chorusRate;
}
float chorusDepthOf(const EngineSettings& e) {
    return e.chorusDepth;
}

}  // namespace

TEST(EngineSettingsMapper, ParametersReachTheEngineSettingsInTheirUnits) {
    // The off marker, converted to float so that it fits the expected column.
    constexpr float off = static_cast<float>(MonoRenderer::kChordSlotOff);
    struct Case {
        const char* name;
        int param;
        float normalized;
        // Reads one setting as a float, so every case shares one comparison.
        float (*field)(const EngineSettings&);
        float expected;
    };
    // Voices and PlayMode take four steps at 0, 1/3, 2/3 and 1. Chord offsets scale 0..1 to 0..36
    // semitones, and 0 means off. For example, Chord1 at 7/36 gives chordOffsets[1] = 7.
    const Case cases[] = {
        {"Voices \"1\"", kVoices, 0.0f, voicesOf, 1.0f},
        {"Voices \"2\"", kVoices, 1.0f / 3.0f, voicesOf, 2.0f},
        {"Voices \"6\"", kVoices, 2.0f / 3.0f, voicesOf, 6.0f},
        {"Voices \"12\"", kVoices, 1.0f, voicesOf, 12.0f},
        {"PlayMode \"Poly\"", kPlayMode, 0.0f, playModeOf, float(PlayMode::Poly)},
        {"PlayMode \"Mono\"", kPlayMode, 1.0f / 3.0f, playModeOf, float(PlayMode::Mono)},
        {"PlayMode \"Unison\"", kPlayMode, 2.0f / 3.0f, playModeOf, float(PlayMode::Unison)},
        {"PlayMode \"Chord\"", kPlayMode, 1.0f, playModeOf, float(PlayMode::Chord)},
        {"Chord1 +7 on voice 1", kChord1, 7.0f / 36.0f, chordOffsetOf<1>, 7.0f},
        {"Chord5 top on voice 5", kChord5, 1.0f, chordOffsetOf<5>, 36.0f},
        {"Chord3 0 is off", kChord3, 0.0f, chordOffsetOf<3>, off},
        {"the root stays", kChord1, 1.0f, chordOffsetOf<0>, 0.0f},
        {"Chorus on", kChorus, 1.0f, chorusOnOf, 1.0f},
        {"Chorus off", kChorus, 0.0f, chorusOnOf, 0.0f},
        {"CHRate top is 1.5 Hz", kCHRate, 1.0f, chorusRateOf, 1.5f},
        {"CHRate bottom is 0.15 Hz", kCHRate, 0.0f, chorusRateOf, 0.15f},
        {"CHDepth middle is 1", kCHDepth, 0.5f, chorusDepthOf, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapperFixture f;
        // The tolerance is relative plus a small absolute floor, so an expected 0 still has some
        // room. For 1.5 Hz it allows 1.5e-4 + 1e-6.
        EXPECT_NEAR(c.field(f.set(c.param, c.normalized)), c.expected, 1e-4f * std::fabs(c.expected) + 1e-6f);
    }
}

TEST(EngineSettingsMapper, TriggerModeIsLegatoAndGlide) {
    struct Case {
        const char* name;
        int trigMode;
        bool legato;
        MonoRenderer::GlideMode glide;
    };
    const Case cases[] = {
        {"Stacc./Glide", 0, false, MonoRenderer::kGlideAlways},
        {"Leg./Glide", 1, true, MonoRenderer::kGlideAlways},
        {"Stacc./Finger", 2, false, MonoRenderer::kGlideFingered},
        {"Leg./Finger", 3, true, MonoRenderer::kGlideFingered},
        {"Stacc.", 4, false, MonoRenderer::kGlideNever},
        {"Leg.", 5, true, MonoRenderer::kGlideNever},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapperFixture f;
        // Six choices spread over 0..1 in steps of 1/5. For example, index 3 becomes 0.6. Odd
        // indices are legato, and each pair picks always, fingered or never glide.
        const EngineSettings& e = f.set(kTrigMode, static_cast<float>(c.trigMode) / 5.0f);
        EXPECT_EQ(e.legato, c.legato);
        EXPECT_EQ(e.glideMode, c.glide);
    }
}
