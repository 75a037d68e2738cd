// Load-time tables: the telling entries of the step, ramp and sine tables and their guards.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "dsp/BlepRampTable.h"
#include "dsp/BlepStepTable.h"
#include "dsp/OscSineTable.h"
#include "dsp/StaticTables.h"

namespace {

// The tables are built once for the whole suite, before the first test.
class StaticTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildStaticTables(); }
};

// Entry i of a 2048-entry prototype sits at row i % 128, tap i / 128.
struct Entry {
    const char* name;
    int index;
    double value;
};

// The tolerance is relative: for 0.49609 it is about 3e-5. Index 1023 reads row 127, tap 7, and
// index 1024 reads row 0, tap 8.
void expectEntries(float (*at)(int, int), const Entry* entries, int n) {
    for (int e = 0; e < n; ++e) {
        SCOPED_TRACE(entries[e].name);
        const int i = entries[e].index;
        // The stored prototypes carry five significant digits.
        EXPECT_NEAR(at(i % 128, i / 128), entries[e].value, std::fabs(entries[e].value) * 6e-5);
    }
}

TEST_F(StaticTables, StepTableHoldsTheBandLimitedStep) {
    const Entry kEntries[] = {
        {"p[0], tiny pre-ringing", 0, -3.5163e-08},
        {"p[1023], just before the step", 1023, 0.49609},
        {"p[1024], just after the step", 1024, 0.50391},
        {"p[2047], settled", 2047, 1.0},
    };
    expectEntries(&BlepStepTable::at, kEntries, 4);

    // This scan finds the step's overshoot peak across every row and tap.
    float largest = -1.0f;
    for (int r = 0; r < BlepStepTable::kRows; ++r)
        for (int k = 0; k < BlepStepTable::kTaps; ++k) largest = std::fmax(largest, BlepStepTable::at(r, k));
    EXPECT_NEAR(largest, 1.08640f, 5e-5f);

    // Row 128 continues row 0 one tap later, so at(128, 15) corresponds to prototype index 2048,
    // one past the end.
    EXPECT_EQ(BlepStepTable::at(128, 15), 0.0f) << "one past the prototype reads as 0";
    for (int k = 0; k < 15; ++k) EXPECT_EQ(BlepStepTable::at(128, k), BlepStepTable::at(0, k + 1)) << k;
}

TEST_F(StaticTables, RampTableHoldsTheBandLimitedRampResidual) {
    const Entry kEntries[] = {
        {"q[0]", 0, -1.1927e-07},      {"q[945], the minimum", 945, -0.038204},
        {"q[1023]", 1023, 0.096858},   {"q[1024], the maximum", 1024, 0.096862},
        {"q[2047]", 2047, 1.1918e-07},
    };
    expectEntries(&BlepRampTable::at, kEntries, 5);

    float lowest = 1.0f, highest = -1.0f;
    for (int r = 0; r < BlepRampTable::kRows; ++r) {
        for (int k = 0; k < BlepRampTable::kTaps; ++k) {
            lowest = std::fmin(lowest, BlepRampTable::at(r, k));
            highest = std::fmax(highest, BlepRampTable::at(r, k));
        }
    }
    // The minimum, index 945, sits at row 49, tap 7. The maximum, at(0, 8), is index 1024.
    EXPECT_EQ(lowest, BlepRampTable::at(945 % 128, 945 / 128));
    EXPECT_EQ(highest, BlepRampTable::at(0, 8));
    EXPECT_EQ(BlepRampTable::at(128, 15), 0.0f);
}

TEST_F(StaticTables, SineTableUsesTheShortenedCycleConstant) {
    // Entries follow the constant 6.28318, not 2 pi, so entry 256 comes out slightly below zero.
    for (int i = 0; i < OscSineTable::kEntries; ++i)
        EXPECT_NEAR(OscSineTable::at(i), std::sin(i * 6.28318 / 256.0), 1e-7) << i;
    // Not exactly 0: the cycle constant is a little short of 2 pi.
    EXPECT_NEAR(OscSineTable::at(256), -5.3072e-06, 1e-10);
    // A phase of 0x40000000 is a quarter of the 32-bit range, so it must read a quarter cycle.
    EXPECT_NEAR(OscSineTable::interpolate(0x40000000u), std::sin(6.28318 / 4.0), 1e-7);
    // Halfway between entries 1 and 2.
    EXPECT_NEAR(OscSineTable::interpolate(0x01800000u),
                (std::sin(6.28318 / 256.0) + std::sin(2 * 6.28318 / 256.0)) / 2.0, 1e-7);
    // The top phase interpolates toward entry 256, so the table reaches past index 255.
    EXPECT_NEAR(OscSineTable::interpolate(0xFFFFFFFFu), OscSineTable::at(256), 1e-6);
}

// Rows clamp to 0..128, taps are clamped as well, and sine indices clamp to 0..259.
TEST_F(StaticTables, OutOfRangeIndicesReadTheNearestEdge) {
    EXPECT_EQ(BlepStepTable::row(-1), BlepStepTable::row(0));
    EXPECT_EQ(BlepStepTable::row(INT_MAX), BlepStepTable::row(128));
    EXPECT_EQ(BlepRampTable::row(INT_MIN), BlepRampTable::row(0));
    EXPECT_EQ(BlepRampTable::at(129, 16), BlepRampTable::at(128, 15));
    EXPECT_EQ(OscSineTable::at(-7), OscSineTable::at(0));
    EXPECT_EQ(OscSineTable::at(100000), OscSineTable::at(259));
}

// Rebuilding twice must not change the tables. The nonzero check keeps the comparison from passing
// on an unbuilt, all-zero table.
TEST_F(StaticTables, RebuildingLeavesTheTablesUnchanged) {
    const float before = BlepStepTable::at(0, 8);
    buildStaticTables();
    buildStaticTables();
    EXPECT_EQ(BlepStepTable::at(0, 8), before);
    EXPECT_NE(before, 0.0f);
}

}  // namespace
