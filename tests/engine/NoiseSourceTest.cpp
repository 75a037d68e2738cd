// NoiseSource: level scales with the rate, bounded triangular distribution, zero mean.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SignalMeasure.h"
#include "engine/NoiseSource.h"
#include "engine/RandomSource.h"

namespace {

// The sum of two uniform values in [-level, level): range +-2 level, variance 2 level^2 / 3.
TEST(NoiseSource, LevelFollowsTheRate) {
    const struct {
        int rate;
        double level;
    } cases[] = {{88200, 1.4}, {44100, 0.7}, {192000, 0.7 * 192000 / 44100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        RandomSource random;
        NoiseSource noise(88200, random);
        noise.setRate(c.rate);
        std::vector<float> s(200000);
        noise.render(s.data(), static_cast<int>(s.size()));
        for (float v : s) ASSERT_LT(std::fabs(v), 2.0 * c.level);
        EXPECT_NEAR(measure::mean(s), 0.0, 0.01 * c.level);
        EXPECT_NEAR(std::sqrt(measure::acPower(s)) / (c.level * std::sqrt(2.0 / 3.0)), 1.0, 0.01);
    }
}

// Voices draw from one sequence per instance: two sources of one instance interleave it,
// while another instance's sequence is untouched by them.
TEST(NoiseSource, VoicesOfOneInstanceShareOneSequence) {
    RandomSource one, other;
    NoiseSource a(88200, one), b(88200, one), c(88200, other);
    float x[4], y[4], z[8];
    a.render(x, 4);
    b.render(y, 4);
    c.render(z, 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(x[i], z[i]);
        EXPECT_EQ(y[i], z[i + 4]);
    }
    // The sequence starts from 22222 with s = s x 196314165 + 907633515 (mod 2^32), two steps
    // per sample; the first samples at 88200 Hz, worked out in 64-bit integers.
    const double expected[3] = {-1.2954790824, 1.1330257843, 0.9601338490};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(z[i], expected[i], 1e-6) << i;
}

// A voice that skips the samples nobody hears moves the shared sequence on exactly as if it
// had rendered them, so the samples after the skip are the same.
TEST(NoiseSource, SkippingMovesTheSequenceAsRenderingDoes) {
    for (int n : {0, 1, 2, 31, 32, 33, 1000}) {
        SCOPED_TRACE(n);
        RandomSource skipped, rendered;
        NoiseSource a(88200, skipped), b(88200, rendered);
        std::vector<float> lost(static_cast<size_t>(n) + 1);
        a.skip(n);
        b.render(lost.data(), n);
        float x[8], y[8];
        a.render(x, 8);
        b.render(y, 8);
        for (int i = 0; i < 8; ++i) ASSERT_EQ(x[i], y[i]) << i;
    }
}

}  // namespace
