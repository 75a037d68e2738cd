// Chorus: delay sweep ranges per rate and depth, stereo phase, echo placement, pre-filter bands,
// bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/ChorusPair.h"

namespace {

struct Sweep {
    float lowest = 1e9f, highest = -1e9f;
    std::vector<float> trace;
};

// Runs a unit one sample at a time over two full LFO cycles and records its delay.
Sweep sweep(Chorus& unit, float rateHz) {
    Sweep s;
    const int n = static_cast<int>(2.0f * static_cast<float>(unit.getSampleRate()) / rateHz);
    float x = 0.0f;
    for (int i = 0; i < n; ++i) {
        unit.processBlock(&x, &x, 1);
        if (i < 2000) continue;  // the running averages fill first
        s.lowest = std::min(s.lowest, unit.lastDelay());
        s.highest = std::max(s.highest, unit.lastDelay());
        s.trace.push_back(unit.lastDelay());
    }
    return s;
}

TEST(Chorus, DelaySweepsTheRangeSetByRateAndDepth) {
    struct Case {
        const char* name;
        int32_t rate;
        bool right;
        float depth;
        float lowest;
        float highest;
    };
    // Hand-worked: M = (min + max) / 2, H = (max - min) / 2, sweep M -/+ H * D, with
    // min = trunc(rate * short / 44100), max = trunc(rate * long / 44100).
    const Case kCases[] = {
        {"left at 44.1 kHz", 44100, false, 1.0f, 68.0f, 230.0f},
        {"right at 44.1 kHz", 44100, true, 1.0f, 83.0f, 247.0f},
        {"left, smallest depth", 44100, false, 0.25f, 128.75f, 169.25f},
        {"left, largest depth", 44100, false, 1.75f, 7.25f, 290.75f},
        {"left at 96 kHz", 96000, false, 1.0f, 148.0f, 500.0f},
        {"right at 96 kHz", 96000, true, 1.0f, 180.0f, 537.0f},
        {"depth 0 holds the midpoint", 44100, true, 0.0f, 165.0f, 165.0f},
        {"right at 192 kHz, largest depth: beyond 1024 samples", 192000, true, 1.75f, 93.25f, 1342.75f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ChorusPair pair;
        pair.changeSampleRate(c.rate);
        pair.setRate(1.5f);
        pair.setDepth(c.depth);
        const Sweep s = sweep(c.right ? pair.right : pair.left, 1.5f);
        // The averages lag the triangle a little at its turning points.
        const float slack = 0.01f * (c.highest - c.lowest) + 0.05f;
        EXPECT_NEAR(s.lowest, c.lowest, slack);
        EXPECT_NEAR(s.highest, c.highest, slack);
    }
}

TEST(Chorus, UnitsSweepInOppositeDirections) {
    ChorusPair pair;
    pair.setRate(1.0f);
    const Sweep l = sweep(pair.left, 1.0f), r = sweep(pair.right, 1.0f);
    ASSERT_EQ(l.trace.size(), r.trace.size());
    auto mean = [](const std::vector<float>& v) {
        double s = 0;
        for (float x : v) s += x;
        return s / v.size();
    };
    const double ml = mean(l.trace), mr = mean(r.trace);
    double cov = 0, vl = 0, vr = 0;
    for (size_t i = 0; i < l.trace.size(); ++i) {
        cov += (l.trace[i] - ml) * (r.trace[i] - mr);
        vl += (l.trace[i] - ml) * (l.trace[i] - ml);
        vr += (r.trace[i] - mr) * (r.trace[i] - mr);
    }
    EXPECT_LT(cov / std::sqrt(vl * vr), -0.95);
}

// Depth 0 holds the delay at the midpoint; an impulse must come back that late, after the dry
// copy, and nowhere else (in particular not wrapped around a 1024-sample line).
TEST(Chorus, EchoArrivesAtTheMidpointDelay) {
    struct Case {
        const char* name;
        int32_t rate;
        int echoAt;
    };
    const Case kCases[] = {
        {"44.1 kHz", 44100, 165},   // right unit: (83 + 247) / 2
        {"384 kHz", 384000, 1436},  // (722 + 2150) / 2, longer than 1024 samples
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Chorus unit(83, 247, 0x80000000u);
        unit.changeSampleRate(c.rate);
        unit.setDepth(0.0f);
        std::vector<float> buf(3000, 0.0f);
        buf[0] = 1.0f;
        unit.processBlock(buf.data(), buf.data(), static_cast<int>(buf.size()));
        EXPECT_FLOAT_EQ(buf[0], 0.73f);  // the dry path
        int peak = 1;
        for (int i = 1; i < 3000; ++i)
            if (std::fabs(buf[i]) > std::fabs(buf[peak])) peak = i;
        // The low-pass pre-filter adds a few samples of its own (more at high rates, where its
        // cutoff is a smaller fraction of the rate).
        EXPECT_GE(peak, c.echoAt);
        EXPECT_LE(peak, c.echoAt + 8);
        double early = 0;
        for (int i = 1; i < c.echoAt - 10; ++i) early += std::fabs(buf[i]);
        EXPECT_LT(early, 1e-6);
    }
}

TEST(Chorus, PreFilterBandFollowsTheHostRate) {
    struct Case {
        int32_t rate;
        int set;
    };
    const Case kCases[] = {{22050, 0}, {44100, 0}, {46000, 0}, {46001, 1}, {48000, 1}, {56000, 1},
                           {56001, 2}, {88200, 2}, {93000, 2}, {93001, 3}, {192000, 3}};
    Chorus unit(68, 230, 0u);
    for (const Case& c : kCases) {
        unit.changeSampleRate(c.rate);
        EXPECT_EQ(unit.preFilterSet(), c.set) << c.rate;
    }
    unit.changeSampleRate(0);  // ignored
    EXPECT_EQ(unit.getSampleRate(), 192000);
}

// Settled levels through the pre-filter and the fixed gains. A constant comes out at
// 0.73 + 0.65 x the pre-filter's DC gain, worked out from each set's coefficients: about 1 in
// every band but 46 to 56 kHz, whose first section gives 2c / (1 + d) = 1.100. Every set
// blocks the Nyquist frequency, so an alternating signal keeps only the dry gain.
TEST(Chorus, PreFilterAndGainsSettleAtTheirLevels) {
    struct Case {
        int32_t rate;
        float dc;
    };
    const Case kCases[] = {{44100, 1.37984f}, {48000, 1.44494f}, {88200, 1.38f}, {192000, 1.38f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rate);
        for (bool right : {false, true}) {
            ChorusPair pair;
            pair.changeSampleRate(c.rate);
            Chorus& unit = right ? pair.right : pair.left;
            std::vector<float> dc(20000, 1.0f);
            unit.processBlock(dc.data(), dc.data(), static_cast<int>(dc.size()));
            EXPECT_NEAR(dc.back(), c.dc, 2e-4f);
            std::vector<float> nyquist(20000);
            for (size_t i = 0; i < nyquist.size(); ++i) nyquist[i] = i % 2 ? -1.0f : 1.0f;
            unit.processBlock(nyquist.data(), nyquist.data(), static_cast<int>(nyquist.size()));
            // The lower bands' biquad zero sits a hair off -1 (b0 + b0 - b1 = -0.0001).
            for (size_t i = nyquist.size() - 100; i < nyquist.size(); ++i)
                ASSERT_NEAR(std::fabs(nyquist[i]), 0.73f, 1e-3f) << i;
        }
    }
}

TEST(Chorus, NonFiniteInputDoesNotOutliveItsBlock) {
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1e30f, 3e38f};
    for (float bad : kBad) {
        SCOPED_TRACE(bad);
        ChorusPair pair;
        std::vector<float> l(300, 0.1f), r(300, -0.1f);
        l[17] = bad;
        r[299] = bad;
        pair.processBlock(l.data(), r.data(), 300);
        std::fill(l.begin(), l.end(), 0.5f);
        std::fill(r.begin(), r.end(), 0.5f);
        for (int block = 0; block < 20; ++block) {
            pair.processBlock(l.data(), r.data(), 300);
            for (int i = 0; i < 300; ++i) {
                ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << "block " << block << " sample " << i;
            }
        }
    }
    // Bad settings: the delay stays within the line, the LFO stays defined.
    const float kBadSettings[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -1e30f, 1e30f};
    for (float bad : kBadSettings) {
        SCOPED_TRACE(bad);
        ChorusPair pair;
        pair.setRate(bad);
        pair.setDepth(bad);
        std::vector<float> l(500, 0.25f), r(500, 0.25f);
        pair.processBlock(l.data(), r.data(), 500);
        for (int i = 0; i < 500; ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
        EXPECT_GE(pair.right.lastDelay(), 1.0f);
        EXPECT_LE(pair.right.lastDelay(), static_cast<float>(Chorus::kLineSize - 2));
    }
}

}  // namespace
