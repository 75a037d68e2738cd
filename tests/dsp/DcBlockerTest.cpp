// DcBlocker: its response at the rates hosts use, measured with sines; DC removal; recovery
// from non-finite and huge input; stability at extreme rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/DcBlocker.h"

namespace {

// Level change in dB of a sine at hz through a fresh blocker, measured after it settles.
double measuredGainDb(double rateHz, double hz) {
    DcBlocker blocker;
    blocker.setSampleRate(rateHz);
    const double settle = 2.0, measure = 2.0;  // seconds: whole cycles of every tested tone
    const auto frames = static_cast<std::size_t>((settle + measure) * rateHz);
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / rateHz));
    std::vector<float> in = s;
    blocker.processBlock(s.data(), static_cast<int>(frames));
    double inSum = 0.0, outSum = 0.0;
    for (auto i = static_cast<std::size_t>(settle * rateHz); i < frames; ++i) {
        inSum += static_cast<double>(in[i]) * in[i];
        outSum += static_cast<double>(s[i]) * s[i];
    }
    return 10.0 * std::log10(outSum / inSum);
}

}  // namespace

TEST(DcBlocker, KeepsBassAndRemovesSubAudioAtEveryCommonRate) {
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}) {
        SCOPED_TRACE(rate);
        EXPECT_GT(measuredGainDb(rate, 40.0), -0.5);
        EXPECT_GT(measuredGainDb(rate, 1000.0), -0.01);
        EXPECT_LT(measuredGainDb(rate, 5.0), -30.0);
        EXPECT_LT(measuredGainDb(rate, 2.0), -30.0);
        DcBlocker blocker;
        blocker.setSampleRate(rate);
        EXPECT_NEAR(20.0 * std::log10(blocker.gainAt(15.0)), -3.01, 0.05) << "the corner";
        EXPECT_NEAR(blocker.gainAt(40.0), std::pow(10.0, measuredGainDb(rate, 40.0) / 20.0), 1e-3);
    }
}

TEST(DcBlocker, StepOfDcDecaysToNothingWithinASecond) {
    DcBlocker blocker;
    blocker.setSampleRate(48000.0);
    std::vector<float> s(96000, 0.3f);
    blocker.processBlock(s.data(), static_cast<int>(s.size()));
    double peakAfterOneSecond = 0.0;
    for (std::size_t i = 48000; i < s.size(); ++i)
        peakAfterOneSecond = std::max(peakAfterOneSecond, std::fabs(double(s[i])));
    EXPECT_LT(peakAfterOneSecond, 1e-4);
    EXPECT_GT(std::fabs(s[0]), 0.29f) << "the edge itself passes";
}

TEST(DcBlocker, NonFiniteAndHugeInputLeaveAFiniteStateThatStillFilters) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const std::vector<std::vector<float>> kBad = {
        {nan}, {inf}, {-inf}, {0.5f, nan, 0.5f, inf, -inf}, std::vector<float>(64, big), {big, -big, big},
    };
    for (std::size_t c = 0; c < kBad.size(); ++c) {
        SCOPED_TRACE(c);
        DcBlocker blocker;
        std::vector<float> bad = kBad[c];
        blocker.processBlock(bad.data(), static_cast<int>(bad.size()));
        // One second of DC afterwards: finite throughout and settled to nothing at its end.
        std::vector<float> s(44100, 0.25f);
        blocker.processBlock(s.data(), static_cast<int>(s.size()));
        for (float v : s) ASSERT_TRUE(std::isfinite(v));
        EXPECT_LT(std::fabs(s.back()), 1e-3f);
    }
}

TEST(DcBlocker, ExtremeRatesStayStableAndBadRatesAreIgnored) {
    for (double rate : {1.0, 8.0, 100.0, 1000000.0}) {
        SCOPED_TRACE(rate);
        DcBlocker blocker;
        blocker.setSampleRate(rate);
        EXPECT_EQ(blocker.sampleRate(), rate);
        std::vector<float> s(20000);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = (i / 3) % 2 ? 0.5f : -0.5f;
        blocker.processBlock(s.data(), static_cast<int>(s.size()));
        for (float v : s) ASSERT_LT(std::fabs(v), 2.0f);
    }
    DcBlocker blocker;
    blocker.setSampleRate(96000.0);
    for (double bad :
         {0.0, 0.5, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        blocker.setSampleRate(bad);
        EXPECT_EQ(blocker.sampleRate(), 96000.0);
    }
}

// Rendering rounds toward negative infinity; a decay must still end in exact zeros, not in a
// cycle of denormals that costs time and keeps a host's silence detection awake.
TEST(DcBlocker, DecayEndsInExactSilenceWhenRoundingDown) {
    const int previous = std::fegetround();
    std::fesetround(FE_DOWNWARD);
    DcBlocker blocker;
    std::vector<float> s(44100, 0.0f);
    s[0] = 1.0f;
    for (int second = 0; second < 3; ++second) {
        blocker.processBlock(s.data(), static_cast<int>(s.size()));
        std::fill(s.begin(), s.end(), 0.0f);
    }
    blocker.processBlock(s.data(), static_cast<int>(s.size()));
    std::fesetround(previous);
    for (float v : s) ASSERT_EQ(v, 0.0f);
}

// The pair runs both channels in one loop; each must come out as from its own blocker, block
// after block, including a block that leaves a huge state to clear and a shared buffer.
TEST(DcBlocker, PairGivesEachChannelItsOwnBlockersSamples) {
    DcBlocker pairL, pairR, soloL, soloR;
    for (DcBlocker* d : {&pairL, &pairR, &soloL, &soloR}) d->setSampleRate(48000.0);
    const float big = std::numeric_limits<float>::max();
    for (int block = 0; block < 6; ++block) {
        SCOPED_TRACE(block);
        std::vector<float> l(97), r(97);
        for (std::size_t i = 0; i < l.size(); ++i) {
            l[i] = static_cast<float>(0.3 + 0.5 * std::sin(0.01 * (block * 97.0 + i)));
            r[i] = block == 3 ? big : static_cast<float>(-0.2 + 0.4 * std::sin(0.037 * (block * 97.0 + i)));
        }
        std::vector<float> wantL = l, wantR = r;
        soloL.processBlock(wantL.data(), static_cast<int>(wantL.size()));
        soloR.processBlock(wantR.data(), static_cast<int>(wantR.size()));
        DcBlocker::processPair(pairL, l.data(), pairR, r.data(), static_cast<int>(l.size()));
        EXPECT_EQ(l, wantL);
        EXPECT_EQ(r, wantR);
    }
    // One buffer for both: the right blocker filters what the left one wrote, as in two calls.
    std::vector<float> shared(64, 0.25f), want(64, 0.25f);
    soloL.processBlock(want.data(), 64);
    soloR.processBlock(want.data(), 64);
    DcBlocker::processPair(pairL, shared.data(), pairR, shared.data(), 64);
    EXPECT_EQ(shared, want);
}
