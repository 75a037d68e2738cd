// tests/bank/FactoryBankTest.cpp: the embedded factory bank holds 128 named, different programs,
// and every one of them plays: audible, below full scale, finite, and silent again after the
// keys are released.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "TimelineHost.h"
#include "ProgramTake.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr int kPrograms = 128;
constexpr std::size_t kMaxNameLength = 23;  // what the program blobs and hosts keep
constexpr double kAudibleDb = -45.0;
constexpr double kPeakLimit = 0.99;  // a little headroom below full scale
// A release may ring on, but no factory program drones: each falls below -80 dBFS within this
// many seconds of the keys going up.
constexpr double kMaxTailSeconds = 10.0;

std::string nameAt(vst::AEffect* effect, int slot) {
    char name[64] = {};
    effect->dispatcher(effect, vst::kEffGetProgramNameIndexed, slot, 0, name, 0.0f);
    return name;
}

// "Init <number>": what a slot without a factory program is called.
bool isPlaceholder(const std::string& name) {
    return name.size() > 5 && name.rfind("Init ", 0) == 0 &&
           name.find_first_not_of("0123456789", 5) == std::string::npos;
}

}  // namespace

TEST(FactoryBank, NamesAreDistinctShortAndNotPlaceholders) {
    TimelineHost host;
    ASSERT_TRUE(host.loaded());
    std::set<std::string> seen;
    for (int slot = 0; slot < kPrograms; ++slot) {
        const std::string name = nameAt(host.aeffect(), slot);
        SCOPED_TRACE("slot " + std::to_string(slot) + " \"" + name + "\"");
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), kMaxNameLength);
        EXPECT_FALSE(isPlaceholder(name)) << "an unfilled slot";
        EXPECT_TRUE(seen.insert(name).second) << "a second program with this name";
        EXPECT_EQ(name.find_first_not_of(' '), 0u) << "leading blank";
        EXPECT_NE(name.back(), ' ') << "trailing blank";
    }
}

TEST(FactoryBank, NoTwoProgramsHoldTheSameSettings) {
    TimelineHost host;
    ASSERT_TRUE(host.loaded());
    vst::AEffect* effect = host.aeffect();
    std::vector<std::vector<float>> settings;
    std::string twins;
    for (int slot = 0; slot < kPrograms; ++slot) {
        effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
        std::vector<float> values;
        for (int i = 0; i < kDummy1; ++i) values.push_back(effect->getParameter(effect, i));
        for (std::size_t earlier = 0; earlier < settings.size(); ++earlier) {
            if (settings[earlier] == values) twins += " " + std::to_string(earlier) + "=" + std::to_string(slot);
        }
        settings.push_back(values);
    }
    EXPECT_TRUE(twins.empty()) << "slots with the same settings:" << twins;
}

TEST(FactoryBank, EveryProgramSoundsStaysBelowFullScaleAndEnds) {
    ProgramAuditioner audition;
    ASSERT_TRUE(audition.loaded());
    for (int slot = 0; slot < kPrograms; ++slot) {
        const ProgramTake t = audition.play(slot);
        char trace[160];
        std::snprintf(trace, sizeof trace,
                      "slot %d \"%s\"%s: loudest %.1f dBFS, peak %.3f, silent %.1f s after release", slot,
                      t.name.c_str(), t.usesInput ? " (with input tone)" : "", t.loudestDb, t.peak, t.silentAfter);
        SCOPED_TRACE(trace);
        EXPECT_TRUE(t.finite);
        EXPECT_GT(t.loudestDb, kAudibleDb);
        EXPECT_LT(t.peak, kPeakLimit);
        EXPECT_LE(t.silentAfter, kMaxTailSeconds) << "the sound does not die away after the release";
    }
}

// A freshly loaded plug-in starts every oscillator at phase 0 and every voice at the same pitch,
// so the voices of a unison program add up in phase on the first note: the loudest case, which
// the instance above, warmed up by the programs before, does not meet.
TEST(FactoryBank, UnisonProgramsStayBelowFullScaleOnAFreshPlugIn) {
    std::vector<int> unison;
    {
        TimelineHost host;
        ASSERT_TRUE(host.loaded());
        vst::AEffect* effect = host.aeffect();
        for (int slot = 0; slot < kPrograms; ++slot) {
            effect->dispatcher(effect, vst::kEffSetProgram, 0, slot, nullptr, 0.0f);
            if (std::lround(effect->getParameter(effect, kPlayMode) * 3.0f) == 2) unison.push_back(slot);
        }
    }
    ASSERT_FALSE(unison.empty());
    for (int slot : unison) {
        ProgramAuditioner audition;
        ASSERT_TRUE(audition.loaded());
        const ProgramTake t = audition.play(slot);
        SCOPED_TRACE("slot " + std::to_string(slot) + " \"" + t.name + "\"");
        EXPECT_TRUE(t.finite);
        EXPECT_LT(t.peak, kPeakLimit);
    }
}
