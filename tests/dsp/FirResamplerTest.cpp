// 2x resamplers: gains, tap alignment, block splitting, scalar/vector agreement, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/FirResampler.h"
#include "dsp/LiveResamplerTaps.h"
#include "dsp/VectorUnit.h"

namespace {

const float* const kDecimatorTaps = LiveResamplerTaps::kDecimator;

std::vector<float> interpolatorTaps() {
    std::vector<float> h(32);
    LiveResamplerTaps::interpolatorTable(h.data());
    return h;
}

// A 7-tap half-band low-pass: the taps two and four away from the centre are zero.
const float kHalfBandTaps[7] = {-0.03f, 0.0f, 0.28f, 0.5f, 0.28f, 0.0f, -0.03f};

// Restores run-time detection whatever a test forced.
class FirResamplerTest : public ::testing::Test {
protected:
    // VectorUnit::allow sets process-wide state, so a test that forced the scalar path would
    // otherwise leave it forced for every later test.
    void TearDown() override { VectorUnit::allow(true); }
};

// A fixed seed gives identical input to each run a test compares.
std::vector<float> noise(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) x = dist(gen);
    return v;
}

// The interpolator is judged from output 32 and the decimator from output 12, once their histories
// hold no starting zeros.
TEST_F(FirResamplerTest, ConstantInputSettlesAtTheCoefficientSums) {
    const std::vector<float> ih = interpolatorTaps();
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector" : "scalar");
        VectorUnit::allow(vector);
        // The first argument selects decimation, the second the number of stages.
        FirResampler up(false, 1);
        up.setStage(0, ih.data(), 32);
        std::vector<float> in(64, 1.0f), out(128);
        // The count is in lower-rate samples: 64 inputs become 128 outputs here, while the
        // decimator below reads 128 inputs for 64 outputs.
        up.processBlock(out.data(), in.data(), 64);
        for (int i = 32; i < 128; ++i) EXPECT_NEAR(out[i], 1.00502f, 1e-5f) << i;

        FirResampler down(true, 1);
        down.setStage(0, kDecimatorTaps, 23);
        std::vector<float> din(128, 1.0f), dout(64);
        down.processBlock(dout.data(), din.data(), 64);
        for (int i = 12; i < 64; ++i) EXPECT_NEAR(dout[i], 1.01320f, 1e-5f) << i;
    }
}

TEST_F(FirResamplerTest, ImpulseResponsesLineUpWithTheTables) {
    // Decimator: output n = sum h[m] x[2n - m]. An impulse at input 0 yields h[0], h[2], ...;
    // one at input 1 yields h[1], h[3], ... (output 0 sees nothing of it).
    for (int at : {0, 1}) {
        SCOPED_TRACE(at);
        FirResampler down(true, 1);
        down.setStage(0, kDecimatorTaps, 23);
        std::vector<float> in(40, 0.0f), out(20);
        in[static_cast<size_t>(at)] = 1.0f;
        down.processBlock(out.data(), in.data(), 20);
        for (int n = 0; n < 20; ++n) {
            // For example, with the impulse at input 1, output 3 takes m = 5 and so equals h[5]; a
            // negative m means the impulse has not yet reached that output.
            const int m = 2 * n - at;
            EXPECT_EQ(out[n], (m >= 0 && m < 23) ? kDecimatorTaps[m] : 0.0f) << n;
        }
    }
    // Interpolator: an impulse comes out as the whole table, doubled, in order.
    const std::vector<float> ih = interpolatorTaps();
    FirResampler up(false, 1);
    up.setStage(0, ih.data(), 32);
    std::vector<float> in(24, 0.0f), out(48);
    in[0] = 1.0f;
    up.processBlock(out.data(), in.data(), 24);
    // Output 2n + p equals 2 h[2n + p], the same factor 2 the reference applies, so the 32 taps
    // appear in order and everything after them is zero.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(out[i], i < 32 ? 2.0f * ih[i] : 0.0f) << i;
}

// Direct double-precision reference of one decimating or interpolating stage.
std::vector<double> reference(bool decimate, const float* h, int taps, const std::vector<float>& x) {
    std::vector<double> y;
    // Samples before the start read as zero, matching a fresh resampler's empty history.
    auto at = [&](long i) { return i >= 0 && i < static_cast<long>(x.size()) ? double(x[i]) : 0.0; };
    if (decimate) {
        // One output for every two inputs, with an odd input count rounded up by the 2n < size
        // test.
        for (long n = 0; 2 * n < static_cast<long>(x.size()); ++n) {
            double s = 0.0;
            for (int m = 0; m < taps; ++m) s += h[m] * at(2 * n - m);
            y.push_back(s);
        }
    } else {
        for (long n = 0; n < static_cast<long>(x.size()); ++n) {
            for (int phase = 0; phase < 2; ++phase) {
                double s = 0.0;
                // Phase p of input n uses taps p, p + 2, ...: 32 taps split 16 and 16, while 7
                // taps split 4 and 3.
                for (int k = 0; 2 * k + phase < taps; ++k) s += 2.0 * h[2 * k + phase] * at(n - k);
                y.push_back(s);
            }
        }
    }
    return y;
}

struct Config {
    const char* name;
    bool decimate;
    const float* taps;
    int length;
    int stages;
};

std::vector<Config> setups() {
    // Static, so the ih.data() pointers stored in the returned configs stay valid after the call.
    static const std::vector<float> ih = interpolatorTaps();
    return {
        {"decimator 23 taps", true, kDecimatorTaps, 23, 1},     {"interpolator 32 taps", false, ih.data(), 32, 1},
        {"half-band decimator", true, kHalfBandTaps, 7, 1},     {"half-band interpolator", false, kHalfBandTaps, 7, 1},
        {"three-stage decimator", true, kDecimatorTaps, 23, 3}, {"two-stage interpolator", false, ih.data(), 32, 2},
    };
}

// Runs a fresh resampler over lower-rate block sizes `blocks` and returns all outputs.
std::vector<float> run(const Config& s, const std::vector<float>& in, const std::vector<int>& blocks) {
    FirResampler r(s.decimate, s.stages);
    for (int i = 0; i < s.stages; ++i) r.setStage(i, s.taps, s.length);
    // Each stage doubles or halves the rate, so three stages give a factor of 8.
    const int factor = 1 << s.stages;
    std::vector<float> out;
    size_t pos = 0;
    for (int b : blocks) {
        // The -99 fill makes any output the resampler failed to write show up in the comparisons.
        std::vector<float> o(static_cast<size_t>(s.decimate ? b : b * factor), -99.0f);
        r.processBlock(o.data(), in.data() + pos, b);
        // The position advances in input samples: a decimator reads b * factor of them per call.
        pos += static_cast<size_t>(s.decimate ? b * factor : b);
        out.insert(out.end(), o.begin(), o.end());
    }
    return out;
}

TEST_F(FirResamplerTest, SplittingABlockChangesNothing) {
    // Blocks shorter than the history, an empty call, and longer than one 2048-sample chunk.
    const std::vector<int> pieces = {1, 7, 0, 3, 30, 2049, 5000 - 2090};
    for (const Config& s : setups()) {
        SCOPED_TRACE(s.name);
        const int factor = 1 << s.stages;
        const std::vector<float> in = noise(s.decimate ? 5000 * factor : 5000, 7);
        const std::vector<float> whole = run(s, in, {5000});
        const std::vector<float> split = run(s, in, pieces);
        ASSERT_EQ(whole.size(), split.size());
        // Bitwise equality: splitting must not change even the rounding of a single sample.
        EXPECT_EQ(0, std::memcmp(whole.data(), split.data(), whole.size() * sizeof(float)));
        // Only single-stage setups have a reference; multi-stage chains are checked against their
        // own unsplit run.
        if (s.stages == 1) {
            const std::vector<double> ref = reference(s.decimate, s.taps, s.length, in);
            ASSERT_EQ(ref.size(), whole.size());
            // The 2e-6 tolerance covers float accumulation against the double-precision reference.
            for (size_t i = 0; i < ref.size(); ++i) ASSERT_NEAR(whole[i], ref[i], 2e-6) << i;
        }
    }
}

TEST_F(FirResamplerTest, ScalarAndVectorKernelsAgreeExactly) {
    if (!VectorUnit::available()) GTEST_SKIP() << "no vector unit on this processor";
    // The pieces add up to 5048 and include a full 2048-sample block.
    const std::vector<int> pieces = {5, 1000, 2048, 1995};
    for (const Config& s : setups()) {
        SCOPED_TRACE(s.name);
        const int factor = 1 << s.stages;
        const std::vector<float> in = noise(s.decimate ? 5048 * factor : 5048, 11);
        VectorUnit::allow(false);
        const std::vector<float> scalar = run(s, in, pieces);
        VectorUnit::allow(true);
        const std::vector<float> vector = run(s, in, pieces);
        ASSERT_EQ(scalar.size(), vector.size());
        EXPECT_EQ(0, std::memcmp(scalar.data(), vector.data(), scalar.size() * sizeof(float)));
    }
}

// The cases show a half-band table needs an odd length of at least 7 taps after negligible end
// taps are trimmed, a non-zero centre, and zeros at the taps an even distance from the centre.
TEST_F(FirResamplerTest, HalfBandIsDetectedFromTheTrimmedTable) {
    struct Case {
        const char* name;
        std::vector<float> h;
        bool halfBand;
    };
    const Case kCases[] = {
        {"seven-tap half-band", {-0.03f, 0.0f, 0.28f, 0.5f, 0.28f, 0.0f, -0.03f}, true},
        {"negligible ends are dropped", {1e-12f, -0.03f, 0.0f, 0.28f, 0.5f, 0.28f, 0.0f, -0.03f, -1e-11f}, true},
        {"zero centre", {-0.03f, 0.0f, 0.28f, 0.0f, 0.28f, 0.0f, -0.03f}, false},
        {"a non-zero even tap", {-0.03f, 0.01f, 0.28f, 0.5f, 0.28f, 0.0f, -0.03f}, false},
        {"too short", {0.28f, 0.0f, 0.5f, 0.0f, 0.28f}, false},
        {"the decimator table", std::vector<float>(kDecimatorTaps, kDecimatorTaps + 23), false},
        {"the interpolator table (even length)", interpolatorTaps(), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (bool decimate : {true, false}) {
            FirResampler r(decimate, 1);
            r.setStage(0, c.h.data(), static_cast<int>(c.h.size()));
            // Detection must give the same answer whether the table feeds a decimating or an
            // interpolating stage.
            EXPECT_EQ(r.stage(0).isHalfBand(), c.halfBand);
        }
    }
}

// A whole block of a bad value is followed by a block of 0.25, and only that second block's
// output, written into the same buffer, has to be finite.
TEST_F(FirResamplerTest, NonFiniteInputDoesNotOutliveItsBlock) {
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1e30f};
    for (bool vector : {false, true}) {
        VectorUnit::allow(vector);
        for (const Config& s : setups()) {
            SCOPED_TRACE(std::string(s.name) + (vector ? " vector" : " scalar"));
            FirResampler r(s.decimate, s.stages);
            for (int i = 0; i < s.stages; ++i) r.setStage(i, s.taps, s.length);
            const int factor = 1 << s.stages;
            for (float bad : kBad) {
                for (int count : {1, 40}) {  // shorter and longer than the history
                    std::vector<float> in(static_cast<size_t>(s.decimate ? count * factor : count), bad);
                    std::vector<float> out(static_cast<size_t>(s.decimate ? count : count * factor));
                    r.processBlock(out.data(), in.data(), count);
                    std::fill(in.begin(), in.end(), 0.25f);
                    r.processBlock(out.data(), in.data(), count);
                    for (float y : out) ASSERT_TRUE(std::isfinite(y)) << bad << " count " << count;
                }
            }
        }
    }
}

}  // namespace

// The live resampler's lengths, which the engine builds its filters and its delay from: 23
// decimator taps (DC gain 1.0132) and 32 interpolator taps, of which interpolatorTable writes
// exactly that many, mirrored.
TEST(LiveResamplerTaps, TableLengthsAreTheLiveFiltersLengths) {
    // These counts are what the engine sizes its filters and delay from, so a change in a table
    // must change them too.
    EXPECT_EQ(LiveResamplerTaps::kDecimatorCount, 23);
    EXPECT_EQ(LiveResamplerTaps::kInterpolatorCount, 32);
    double gain = 0.0;
    for (int k = 0; k < LiveResamplerTaps::kDecimatorCount; ++k) gain += LiveResamplerTaps::kDecimator[k];
    EXPECT_NEAR(gain, 1.01320, 1e-5);
    // One extra sentinel element, still 99 afterwards, shows that interpolatorTable writes exactly
    // kInterpolatorCount values.
    std::vector<float> h(LiveResamplerTaps::kInterpolatorCount + 1, 99.0f);
    LiveResamplerTaps::interpolatorTable(h.data());
    EXPECT_EQ(h.back(), 99.0f);
    // Each tap must equal its mirror, and none may be zero, so the table is symmetric with no dead
    // taps.
    for (int k = 0; k < LiveResamplerTaps::kInterpolatorCount; ++k) {
        EXPECT_EQ(h[static_cast<size_t>(k)], h[static_cast<size_t>(LiveResamplerTaps::kInterpolatorCount - 1 - k)])
            << k;
        EXPECT_NE(h[static_cast<size_t>(k)], 0.0f) << k;
    }
}
