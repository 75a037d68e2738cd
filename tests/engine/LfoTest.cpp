// Lfo: wave shapes at known phases, rate, the random waves.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/Lfo.h"
#include "engine/RandomSource.h"

namespace {

// At a rate of 128 Hz a tick lasts exactly 0.25 s, so 1 Hz steps a quarter cycle per tick:
// the ticks land on u = 0.25, 0.5, 0.75, 0.
TEST(Lfo, WavesAtTheQuarterPoints) {
    const struct {
        const char* name;
        int wave;
        float at[4];
    } cases[] = {
        {"sine", Lfo::kSine, {1.0f, 0.0f, -1.0f, 0.0f}},
        {"triangle", Lfo::kTriangle, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {"square", Lfo::kSquare, {1.0f, 1.0f, -1.0f, 1.0f}},
        {"positive square", Lfo::kPosSquare, {1.0f, 1.0f, 0.0f, 1.0f}},
        {"beyond the last wave: silence", 6, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RandomSource random;
        Lfo lfo(random);
        lfo.setRate(128);
        lfo.setFrequency(1.0f);
        lfo.setWave(c.wave);
        EXPECT_EQ(lfo.phaseIncrement(), 1u << 30);
        for (int cycle = 0; cycle < 2; ++cycle)
            for (int q = 0; q < 4; ++q) {
                const float v = lfo.tick();
                EXPECT_NEAR(v, c.at[q], 1e-5f) << q;
                EXPECT_EQ(lfo.output(), v);
            }
    }
}

// The vibrato range, 0.05 to 50 Hz, at two doubled rates: a triangle's period in ticks.
TEST(Lfo, RateSetsThePeriod) {
    const struct {
        int rate;
        float hz;
    } cases[] = {{88200, 0.05f}, {88200, 5.0f}, {88200, 50.0f}, {96000, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        RandomSource random;
        Lfo lfo(random);
        lfo.setRate(c.rate);
        lfo.setFrequency(c.hz);
        lfo.setWave(Lfo::kTriangle);
        // Count wraps (the triangle passes 0 upward at u = 0) over many cycles.
        const double ticksPerCycle = c.rate / 32.0 / c.hz;
        const int ticks = static_cast<int>(ticksPerCycle * 20);
        std::vector<float> out(static_cast<size_t>(ticks));
        for (float& v : out) v = lfo.tick();
        int peaks = 0;
        for (size_t i = 1; i + 1 < out.size(); ++i) peaks += out[i] > out[i - 1] && out[i] >= out[i + 1];
        EXPECT_NEAR(peaks, 20, 1);
        const double hz = lfo.phaseIncrement() / 4294967296.0 * c.rate / 32.0;
        EXPECT_NEAR(hz / c.hz, 1.0, 1e-4);
    }
}

// Sample and hold takes a new value at the wrap and at the half cycle, two per cycle.
TEST(Lfo, SampleAndHoldChangesTwicePerCycle) {
    RandomSource random;
    Lfo lfo(random);
    lfo.setRate(128);
    lfo.setFrequency(1.0f);  // four ticks per cycle, half cycle on ticks 2 and 4
    lfo.setWave(Lfo::kSampleHold);
    std::vector<float> out(40);
    for (float& v : out) v = lfo.tick();
    std::set<float> values;
    for (size_t i = 1; i + 1 < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]) << i;  // held between the changes
        EXPECT_LE(std::fabs(out[i]), 2.0f);
        values.insert(out[i]);
    }
    EXPECT_GE(values.size(), 15u);
}

// The noise wave: a new target every tick, smoothed twice; bounded by 8 x 2 and slow at a low
// frequency.
TEST(Lfo, NoiseIsBoundedAndSmooth) {
    RandomSource random;
    Lfo lfo(random);
    lfo.setFrequency(1.0f);
    lfo.setWave(Lfo::kNoise);
    float last = 0.0f, largestStep = 0.0f, largest = 0.0f;
    for (int t = 0; t < 100000; ++t) {
        const float v = lfo.tick();
        largestStep = std::max(largestStep, std::fabs(v - last));
        largest = std::max(largest, std::fabs(v));
        last = v;
    }
    EXPECT_LE(largest, 16.0f);
    EXPECT_GT(largest, 0.1f);
    // Per tick the smoothing coefficient is 4 pi x 1 Hz x 32 / 88200 = 0.00456.
    EXPECT_LT(largestStep, 0.01f);
}

// At a low host rate a tick lasts long: 50 Hz at a doubled rate of 2000 Hz would give a
// smoothing coefficient of 10, and a one-pole step above 2 diverges to infinity and then NaN,
// which would stay in the states after the rate is back to normal.
TEST(Lfo, NoiseStaysBoundedAtLowRates) {
    for (const int rate : {8000, 2000, 2}) {
        SCOPED_TRACE(rate);
        RandomSource random;
        Lfo lfo(random);
        lfo.setRate(rate);
        lfo.setFrequency(50.0f);
        lfo.setWave(Lfo::kNoise);
        for (int t = 0; t < 1000; ++t) ASSERT_LE(std::fabs(lfo.tick()), 16.0f) << t;
        lfo.setRate(88200);
        for (int t = 0; t < 100; ++t) ASSERT_LE(std::fabs(lfo.tick()), 16.0f) << t;
    }
}

}  // namespace
