// The synthesizer's parameter table: display texts, ranges and tags as hosts see them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dsp/Routing.h"
#include "frame/SynthParameterSet.h"

namespace {
// The buffer is shared with displayText by its size. Returning it as a std::string stops at the
// first NUL, so a text written as empty compares equal to "".
std::string shown(const SynthParameterSet& set, int index) {
    char text[64];
    set.displayText(index, text, sizeof text);
    return text;
}
// Unlike shown, this formats a given normalized x, not the stored value.
std::string formatted(const SynthParameterSet& set, int index, float x) {
    char text[64];
    set.formatValue(index, x, text, sizeof text);
    return text;
}
}  // namespace

// Stepped numbers show as whole numbers, list parameters show their entry, and continuous values
// show three decimals.
TEST(SynthParameterSet, FreshSetShowsTheDefaults) {
    SynthParameterSet set(nullptr);
    ASSERT_EQ(set.count(), 92);
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {
        {kWave1, "Saw"},
        {kTune1, "0"},
        {kFine2, "5.000"},
        {kFine3, "-3.700"},
        {kPW1, "50.000"},
        {kGlide, "0.010"},
        {kAnalog, "0.666"},
        {kVCAWarm, "Warm"},
        {kVCAAtt, "0.001"},
        {kVCADec, "0.016"},
        {kChorus, "Off"},
        {kCHDepth, "1.000"},
        {kF1Mode, "LP24"},
        {kF1Warm, "Clean"},
        {kF1Cutoff, "8.400"},
        {kDistMode, "Off"},
        {kDistDrive, "3.663"},
        {kRouting, "A->S->B"},
        {kF2Mode, "Off"},
        {kLFOWave, "Sine"},
        {kVoices, "12"},
        {kPlayMode, "Poly"},
        {kTrigMode, "Stacc./Glide"},
        {kResetMode, "Smart"},
        {kChord1, "0"},
        {kDummy9, "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(set.parameter(c.index).getName());
        EXPECT_EQ(shown(set, c.index), c.text);
    }
}

TEST(SynthParameterSet, DisplayAtTheEndsOfTheRanges) {
    SynthParameterSet set(nullptr);
    struct Case {
        int index;
        float x;
        const char* text;
    };
    const Case cases[] = {
        {kWave1, 1.0f, "Sine"},
        {kWave2, 1.0f, "Sync Pulse"},
        {kVCAAtt, 1.0f, "10.000"},
        {kVCAAtt, 0.5f, "0.100"},
        {kTune1, 0.0f, "-24"},
        {kTune1, 1.0f, "24"},
        {kDistDrive, 1.0f, "11.000"},
        {kDistDrive, 0.0f, "0.000"},
        {kGlide, 1.0f, "10.000"},
        {kGlide, 0.0f, "0.001"},
        {kVCASus, 0.5f, "0.500"},
        {kRouting, 1.0f, "(A+B)->S"},
        {kChord5, 1.0f, "36"},
        {kChorus, 1.0f, "On"},
        {kVoices, 0.0f, "1"},
        {kTrigMode, 0.6f, "Leg./Finger"},
        // Values beyond the range (not reachable from the host) stay inside the lists.
        {kWave1, 2.0f, "Sine"},
        {kLFOWave, -1.0f, "Sine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(set.parameter(c.index).getName());
        EXPECT_EQ(formatted(set, c.index, c.x), c.text);
    }
}

// Three parameters share one tag (VCAVel, VCARel, VCFRel), yet the 92 hash-and-tag pairs stay
// distinct, so only the pair identifies a parameter.
TEST(SynthParameterSet, TagsMayRepeatButHashAndTagPairsAreUnique) {
    SynthParameterSet set(nullptr);
    std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (int i = 0; i < set.count(); ++i) pairs.insert({set.nameHash(i), set.nameTag(i)});
    EXPECT_EQ(pairs.size(), 92u);
    EXPECT_EQ(set.nameTag(kVCAVel), set.nameTag(kVCARel));
    EXPECT_EQ(set.nameTag(kVCAVel), set.nameTag(kVCFRel));
    EXPECT_EQ(set.parameter(kVoices).getName(), "Voices");
    EXPECT_EQ(set.parameter(kDummy1).getName(), "-Dummy1");
}

// Both one below and one past the table give empty text and no binding.
TEST(SynthParameterSet, OutsideTheTableTextsAreEmpty) {
    SynthParameterSet set(nullptr);
    EXPECT_EQ(shown(set, -1), "");
    EXPECT_EQ(shown(set, 92), "");
    EXPECT_EQ(set.binding(92), nullptr);
}

// Saved programs store a step's number: each step keeps its meaning and its text, and a step
// beyond the list (not reachable from the host) takes the nearest end.
TEST(SynthParameterSet, VoiceAndRoutingStepsShowWhatTheyMean) {
    SynthParameterSet set(nullptr);
    using Meaning = std::int32_t (*)(std::int32_t);
    // Both meanings fit one plain function pointer type; the lambda converts to it because it
    // captures nothing.
    const Meaning voices = &SynthParameterSet::voiceCount;
    // Routing::clamped maps a step outside 0..4 to the nearest end, so step 7 gives kParallelABS.
    const Meaning order = [](std::int32_t step) -> std::int32_t { return Routing::clamped(step); };
    struct Case {
        int index;
        int step;
        Meaning means;
        std::int32_t expected;
        const char* text;
    };
    const Case cases[] = {
        {kVoices, 0, voices, 1, "1"},
        {kVoices, 1, voices, 2, "2"},
        {kVoices, 2, voices, 6, "6"},
        {kVoices, 3, voices, 12, "12"},
        {kVoices, -1, voices, 1, "1"},
        {kVoices, 4, voices, 12, "12"},
        {kRouting, 0, order, Routing::kASB, "A->S->B"},
        {kRouting, 1, order, Routing::kSAB, "S->A->B"},
        {kRouting, 2, order, Routing::kABS, "A->B->S"},
        {kRouting, 3, order, Routing::kSParallelAB, "S->(A+B)"},
        {kRouting, 4, order, Routing::kParallelABS, "(A+B)->S"},
        {kRouting, 7, order, Routing::kParallelABS, "(A+B)->S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(set.parameter(c.index).getName() + " step " + std::to_string(c.step));
        EXPECT_EQ(c.means(c.step), c.expected);
        // The step is spread over the parameter's maximum. A step of -1, 4 for voices, or 7 for
        // routing gives x outside 0..1, which must still show the end entry that matches its
        // meaning.
        const float x = static_cast<float>(c.step) / set.parameter(c.index).getMaximum();
        EXPECT_EQ(formatted(set, c.index, x), c.text);
    }
}

// Steps 0..5 alternate staccato and legato and run in pairs through always, fingered and no glide.
// Step 9 takes the last entry, and x = step / 5.
TEST(SynthParameterSet, TriggerStepsAreLegatoAndGlideAsTheyShow) {
    SynthParameterSet set(nullptr);
    struct Case {
        int step;
        const char* text;
        const char* menu;
        bool legato;
        GlideWhen glide;
    };
    const Case cases[] = {
        {0, "Stacc./Glide", "Staccato / Always glide", false, GlideWhen::EveryNote},
        {1, "Leg./Glide", "Legato / Always glide", true, GlideWhen::EveryNote},
        {2, "Stacc./Finger", "Staccato / Fingered glide", false, GlideWhen::Fingered},
        {3, "Leg./Finger", "Legato / Fingered glide", true, GlideWhen::Fingered},
        {4, "Stacc.", "Staccato / No glide", false, GlideWhen::Never},
        {5, "Leg.", "Legato / No glide", true, GlideWhen::Never},
        {9, "Leg.", "Legato / No glide", true, GlideWhen::Never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const TriggerMode& mode = SynthParameterSet::triggerMode(c.step);
        EXPECT_STREQ(mode.menuEntry, c.menu);
        EXPECT_EQ(mode.legato, c.legato);
        EXPECT_EQ(mode.glide, c.glide);
        EXPECT_EQ(formatted(set, kTrigMode, static_cast<float>(c.step) / 5.0f), c.text);
    }
}

// A time parameter's 0..1 spans 1 ms to 10 s on a log scale: the engine takes the exponent, the
// display shows the seconds.
TEST(SynthParameterSet, EnvelopeTimesSpanAMillisecondToTenSeconds) {
    // The exponent is -3 + 4x: 0.25 gives -2, or 0.010 s, and 0.75 gives 0, or 1.000 s.
    SynthParameterSet set(nullptr);
    struct Case {
        float x;
        float log10Seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, -3.0f, "0.001"}, {0.25f, -2.0f, "0.010"}, {0.75f, 0.0f, "1.000"}, {1.0f, 1.0f, "10.000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(SynthParameterSet::envelopeLog10Seconds(c.x), c.log10Seconds);
        // Attack, decay and release of different envelopes share the one mapping.
        for (int index : {kVCAAtt, kVCFDec, kModRel}) EXPECT_EQ(formatted(set, index, c.x), c.text);
    }
}
