// The offline resampling filters: designed to the live filters' magnitude and a 100 dB stopband,
// and keeping to it when run through the resampler's kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/FirDesign.h"
#include "dsp/FirResampler.h"
#include "dsp/LiveResamplerTaps.h"
#include "dsp/OfflineFilters.h"
#include "dsp/VectorUnit.h"

namespace {

const float* const kDecimatorTaps = LiveResamplerTaps::kDecimator;

std::vector<float> interpolatorTaps() {
    std::vector<float> h(32);
    LiveResamplerTaps::interpolatorTable(h.data());
    return h;
}

double db(double x) {
    return 20.0 * std::log10(x);
}

TEST(OfflineFilters, FollowTheLiveMagnitudeAndStopTheFoldingBand) {
    const std::vector<float> interpolator = interpolatorTaps();
    struct Case {
        const char* name;
        const float* live;
        int length;
    };
    const Case cases[] = {{"decimator", kDecimatorTaps, 23}, {"interpolator", interpolator.data(), 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> h = OfflineFilters::design(c.live, c.length);
        ASSERT_EQ(static_cast<int>(h.size()), OfflineFilters::kTaps);
        for (int k = 0; k < OfflineFilters::kTaps; ++k) EXPECT_EQ(h[k], h[OfflineFilters::kTaps - 1 - k]);
        double worstPass = 0.0, worstStop = -1000.0;
        for (int i = 0; i <= 1000; ++i) {
            const double f = OfflineFilters::kMatchCycles * i / 1000.0;
            const double ratio =
                FirDesign::magnitude(h.data(), OfflineFilters::kTaps, f) / FirDesign::magnitude(c.live, c.length, f);
            worstPass = std::max(worstPass, std::fabs(db(ratio)));
        }
        for (int i = 0; i <= 5000; ++i) {
            const double f = OfflineFilters::kStopCycles + (0.5 - OfflineFilters::kStopCycles) * i / 5000.0;
            worstStop = std::max(worstStop, db(FirDesign::magnitude(h.data(), OfflineFilters::kTaps, f)));
        }
        EXPECT_LT(worstPass, 0.5);
        EXPECT_LT(worstStop, -100.0);
    }
}

// Amplitude of a sine of cycles per sample in x[begin ..]: a Hann-windowed single-bin DFT.
double amplitude(const std::vector<float>& x, int begin, double cycles) {
    const int n = static_cast<int>(x.size()) - begin;
    double re = 0.0, im = 0.0, sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / n);
        re += w * x[static_cast<std::size_t>(begin + i)] * std::cos(2.0 * M_PI * cycles * i);
        im += w * x[static_cast<std::size_t>(begin + i)] * std::sin(2.0 * M_PI * cycles * i);
        sum += w;
    }
    return 2.0 * std::hypot(re, im) / sum;
}

// Through the resampler's own kernels (vector and scalar): the live gain in the passband, and
// a tone that would fold to 19 kHz at 44.1 kHz comes out more than 100 dB down.
TEST(OfflineFilters, DecimatorKeepsItsResponseInTheKernels) {
    const std::vector<float> h = OfflineFilters::design(kDecimatorTaps, 23);
    for (bool vector : {true, false}) {
        SCOPED_TRACE(vector ? "vector kernel" : "scalar kernel");
        VectorUnit::allow(vector);
        struct Tone {
            double cycles;
            double expectedDb;
        };
        const Tone tones[] = {
            {1000.0 / 88200.0, db(FirDesign::magnitude(kDecimatorTaps, 23, 1000.0 / 88200.0))},
            {15000.0 / 88200.0, db(FirDesign::magnitude(kDecimatorTaps, 23, 15000.0 / 88200.0))},
            {25100.0 / 88200.0, -100.0},
            {40000.0 / 88200.0, -100.0},
        };
        for (const Tone& t : tones) {
            SCOPED_TRACE(t.cycles * 88200.0);
            FirResampler down(true, 1);
            down.setStage(0, h.data(), static_cast<int>(h.size()));
            constexpr int kOut = 4096;
            std::vector<float> in(2 * kOut), out(kOut);
            for (int i = 0; i < 2 * kOut; ++i)
                in[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * M_PI * t.cycles * i));
            down.processBlock(out.data(), in.data(), kOut);
            // The output tone, at the host rate, folded when above its Nyquist frequency.
            const double outCycles = 2.0 * t.cycles <= 0.5 ? 2.0 * t.cycles : 1.0 - 2.0 * t.cycles;
            const double level = db(amplitude(out, 100, outCycles));
            if (t.expectedDb > -100.0) EXPECT_NEAR(level, t.expectedDb, 0.01);
            else EXPECT_LT(level, t.expectedDb);
        }
    }
    VectorUnit::allow(true);
}

}  // namespace
