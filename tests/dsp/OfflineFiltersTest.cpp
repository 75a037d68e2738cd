// The offline resampling filters: designed to the live filters' magnitude and a 100 dB stopband,
// and keeping to it when run through the resampler's kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/FirDesign.h"
#include "dsp/FirResampler.h"
#include "dsp/OfflineFilters.h"
#include "dsp/VectorUnit.h"

namespace {

const float kDecimatorTaps[23] = {
    0.002209598f,  0.0078314403f, 0.0071068569f, -0.0091839368f, -0.020105133f, 0.0061967252f,
    0.040826395f,  -0.068925031f, -0.049374063f, 0.17388058f,    0.41613567f,   0.41613567f,
    0.17388058f,   -0.049374063f, -0.076075442f, 0.0071504135f,  0.040826395f,  0.0061967252f,
    -0.020105133f, -0.0091839368f, 0.0071068569f, 0.0078314403f, 0.002209598f};

const float kInterpolatorHalf[16] = {
    0.0011594621f, 0.0035160235f, 0.0019607269f, -0.0054572034f, -0.0068869255f, 0.0066482541f,
    0.014984526f,  -0.005582815f, -0.027244311f, -0.000072995135f, 0.045644354f, 0.015151824f,
    -0.077288419f, -0.057415996f, 0.17107649f,  0.42231458f};

std::vector<float> interpolatorTaps() {
    std::vector<float> h(32);
    for (int k = 0; k < 16; ++k) h[k] = h[31 - k] = kInterpolatorHalf[k];
    return h;
}

double db(double x) { return 20.0 * std::log10(x); }

TEST(OfflineFilters, FollowTheLiveMagnitudeAndStopTheFoldingBand) {
    const std::vector<float> interpolator = interpolatorTaps();
    struct Case { const char* name; const float* live; int length; };
    const Case cases[] = {{"decimator", kDecimatorTaps, 23}, {"interpolator", interpolator.data(), 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> h = OfflineFilters::design(c.live, c.length);
        ASSERT_EQ(static_cast<int>(h.size()), OfflineFilters::kTaps);
        for (int k = 0; k < OfflineFilters::kTaps; ++k) EXPECT_EQ(h[k], h[OfflineFilters::kTaps - 1 - k]);
        double worstPass = 0.0, worstStop = -1000.0;
        for (int i = 0; i <= 1000; ++i) {
            const double f = OfflineFilters::kMatchCycles * i / 1000.0;
            const double ratio = FirDesign::magnitude(h.data(), OfflineFilters::kTaps, f) /
                                 FirDesign::magnitude(c.live, c.length, f);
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
        struct Tone { double cycles; double expectedDb; };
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
            for (int i = 0; i < 2 * kOut; ++i) in[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * M_PI * t.cycles * i));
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
