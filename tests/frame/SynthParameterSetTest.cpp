// The synthesizer's parameter table: display texts, ranges and tags as hosts see them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/SynthParameterSet.h"

namespace {
std::string shown(const SynthParameterSet& set, int index) {
    char text[64];
    set.displayText(index, text, sizeof text);
    return text;
}
std::string formatted(const SynthParameterSet& set, int index, float x) {
    char text[64];
    set.formatValue(index, x, text, sizeof text);
    return text;
}
}  // namespace

TEST(SynthParameterSet, FreshSetShowsTheDefaults) {
    SynthParameterSet set(nullptr);
    ASSERT_EQ(set.count(), 92);
    struct Case { int index; const char* text; };
    const Case cases[] = {
        {kWave1, "Saw"},      {kTune1, "0"},        {kFine2, "5.000"},   {kFine3, "-3.700"},
        {kPW1, "50.000"},     {kGlide, "0.010"},    {kAnalog, "0.666"},  {kVCAWarm, "Warm"},
        {kVCAAtt, "0.001"},   {kVCADec, "0.016"},   {kChorus, "Off"},    {kCHDepth, "1.000"},
        {kF1Mode, "LP24"},    {kF1Warm, "Clean"},   {kF1Cutoff, "8.400"}, {kDistMode, "Off"},
        {kDistDrive, "3.663"}, {kRouting, "A->S->B"}, {kF2Mode, "Off"},   {kLFOWave, "Sine"},
        {kVoices, "12"},      {kPlayMode, "Poly"},  {kTrigMode, "Stacc./Glide"},
        {kResetMode, "Smart"}, {kChord1, "0"},      {kDummy9, "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(set.parameter(c.index).getName());
        EXPECT_EQ(shown(set, c.index), c.text);
    }
}

TEST(SynthParameterSet, DisplayAtTheEndsOfTheRanges) {
    SynthParameterSet set(nullptr);
    struct Case { int index; float x; const char* text; };
    const Case cases[] = {
        {kWave1, 1.0f, "Sine"},        {kWave2, 1.0f, "Sync Pulse"}, {kVCAAtt, 1.0f, "10.000"},
        {kVCAAtt, 0.5f, "0.100"},      {kTune1, 0.0f, "-24"},        {kTune1, 1.0f, "24"},
        {kDistDrive, 1.0f, "11.000"},  {kDistDrive, 0.0f, "0.000"},  {kGlide, 1.0f, "10.000"},
        {kGlide, 0.0f, "0.001"},       {kVCASus, 0.5f, "0.500"},     {kRouting, 1.0f, "(A+B)->S"},
        {kChord5, 1.0f, "36"},         {kChorus, 1.0f, "On"},        {kVoices, 0.0f, "1"},
        {kTrigMode, 0.6f, "Leg./Finger"},
        // Values beyond the range (not reachable from the host) stay inside the lists.
        {kWave1, 2.0f, "Sine"},        {kLFOWave, -1.0f, "Sine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(set.parameter(c.index).getName());
        EXPECT_EQ(formatted(set, c.index, c.x), c.text);
    }
}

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

TEST(SynthParameterSet, OutsideTheTableTextsAreEmpty) {
    SynthParameterSet set(nullptr);
    EXPECT_EQ(shown(set, -1), "");
    EXPECT_EQ(shown(set, 92), "");
    EXPECT_EQ(set.binding(92), nullptr);
}
