// tests/bank/BankLoudnessTest.cpp: every factory program, played with the standard phrase,
// lands at the bank's common loudness within its tolerance and keeps a decibel of true-peak
// headroom on a hard four-note chord. One test per sixteen slots, so that CTest can spread
// the bank over the cores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "BankAudition.h"

namespace {
constexpr int kSlotsPerTest = 16;
}

class BankLoudness : public ::testing::TestWithParam<int> {};

TEST_P(BankLoudness, EveryProgramMeetsTheLoudnessAndTruePeakTargets) {
    const int first = GetParam();
    for (int slot = first; slot < first + kSlotsPerTest; ++slot) {
        const BankEntry e = auditionProgram(slot);
        char trace[200];
        std::snprintf(trace, sizeof trace, "slot %d \"%s\" (%s%s, %s): %.1f LUFS, true peak %.1f dBTP", slot,
                      e.name.c_str(), e.category.c_str(), e.usesInput ? ", input tone" : "",
                      e.percussive ? "percussive" : "sustained", e.lufs, e.truePeakDb);
        SCOPED_TRACE(trace);
        ASSERT_TRUE(e.finite);
        EXPECT_NEAR(e.lufs, BankTargets::kTargetLufs, e.tolerance());
        EXPECT_LE(e.truePeakDb, BankTargets::kTruePeakLimitDb);
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, BankLoudness, ::testing::Range(0, 128, kSlotsPerTest),
                         [](const ::testing::TestParamInfo<int>& info) { return "From" + std::to_string(info.param); });
