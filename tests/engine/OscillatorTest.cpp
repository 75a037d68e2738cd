// Oscillator: pitch, spectra, aliasing, pulse width, hard sync, analog deviations, odd inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SignalMeasure.h"
#include "dsp/StaticTables.h"
#include "engine/Oscillator.h"
#include "engine/RandomSource.h"

namespace {

constexpr int kRate = 88200;
constexpr double kPi = measure::kPi;

class OscillatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildStaticTables(); }
    RandomSource random;
};

// Renders count samples in control blocks of `block`; a sync master renders first each block.
std::vector<float> renderOsc(Oscillator& osc, int count, int block = 32, Oscillator* master = nullptr) {
    std::vector<float> out(static_cast<size_t>(count));
    std::vector<float> buffer(static_cast<size_t>(block + Oscillator::kTail));
    std::vector<float> masterBuffer(buffer.size());
    for (int pos = 0; pos < count; pos += block) {
        const int n = std::min(block, count - pos);
        if (master) master->render(masterBuffer.data(), n);
        osc.render(buffer.data(), n);
        std::copy(buffer.begin(), buffer.begin() + n, out.begin() + pos);
    }
    return out;
}

std::vector<float> tailFrom(const std::vector<float>& s, size_t skip) {
    return std::vector<float>(s.begin() + static_cast<std::ptrdiff_t>(skip), s.end());
}

TEST_F(OscillatorTest, PitchFollowsTheIncrementExactly) {
    const struct {
        const char* name;
        int wave;
    } waves[] = {{"saw", Oscillator::kSaw},
                 {"pulse", Oscillator::kPulse},
                 {"triangle", Oscillator::kTriangle},
                 {"sine", Oscillator::kSine}};
    for (const auto& w : waves) {
        SCOPED_TRACE(w.name);
        Oscillator osc(kRate, nullptr, random);
        osc.setWave(w.wave);
        osc.setFrequency(1234.5f);
        const double expected = osc.phaseIncrement() * static_cast<double>(kRate) / 4294967296.0;
        EXPECT_NEAR(expected, 1234.5, 1e-4);  // the increment truncates by under 2.1e-5 Hz
        const double measured = measure::zeroCrossingHz(renderOsc(osc, 2 * kRate), kRate);
        EXPECT_NEAR(measured / expected, 1.0, 2e-7);
    }
}

// Harmonic amplitudes of 440 Hz waves with a peak-to-peak level of 1, over 44 whole periods.
TEST_F(OscillatorTest, EachWaveformHasItsHarmonics) {
    auto saw = [](int k) { return 1.0 / (kPi * k); };
    auto square = [](int k) { return k % 2 ? 2.0 / (kPi * k) : 0.0; };
    auto triangle = [](int k) { return k % 2 ? 4.0 / (kPi * kPi * k * k) : 0.0; };
    auto sine = [](int k) { return k == 1 ? 0.5 : 0.0; };
    const struct {
        const char* name;
        int wave;
        double (*amplitude)(int);
    } cases[] = {
        {"saw: every harmonic, 1/k", Oscillator::kSaw, saw},
        {"pulse 0.5: odd harmonics only", Oscillator::kPulse, square},
        {"triangle: odd harmonics, 1/k^2", Oscillator::kTriangle, triangle},
        {"sine: the fundamental alone", Oscillator::kSine, sine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Oscillator osc(kRate, nullptr, random);
        osc.setWave(c.wave);
        osc.setFrequency(440.0f);
        const auto s = tailFrom(renderOsc(osc, 8820 + 64), 64);
        for (int k = 1; k <= 8; ++k) {
            SCOPED_TRACE(k);
            const double a = measure::amplitudeAt(s, 440.0 * k, kRate);
            if (c.amplitude(k) > 0.0) {
                EXPECT_NEAR(a / c.amplitude(k), 1.0, 0.01);
            } else {
                EXPECT_LT(a, 5e-4);  // below -60 dB of the fundamental
            }
        }
    }
}

// Waves near the top key of a piano, 4188 Hz (bin 778 of 16384): whatever is not a harmonic
// below 20 kHz is aliasing that survives the decimation to the host rate. The triangle's
// slope corrections matter as much as the steps do: left out, its aliasing is at -45 dB;
// with the wrong sign, -39 dB.
TEST_F(OscillatorTest, HighWavesAliasStayFarBelowTheFundamental) {
    const int n = 16384, bin = 778;
    const double binHz = static_cast<double>(kRate) / n;
    const struct {
        const char* name;
        int wave;
        double maxOtherDb, maxWorstDb;
    } cases[] = {
        {"saw", Oscillator::kSaw, -50.0, -60.0},            // measured -56.6 and -68.6 dB
        {"pulse 0.5", Oscillator::kPulse, -53.0, -62.0},    // measured -59.5 and -68.6 dB
        {"triangle", Oscillator::kTriangle, -75.0, -85.0},  // measured -80.8 and -92.1 dB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Oscillator osc(kRate, nullptr, random);
        osc.setWave(c.wave);
        osc.setFrequency(static_cast<float>(bin * binHz));
        const auto split =
            measure::splitHarmonics(measure::powerSpectrum(tailFrom(renderOsc(osc, n + 64), 64)), bin, binHz, 20000.0);
        EXPECT_LT(split.otherDb, c.maxOtherDb);
        EXPECT_LT(split.worstOtherDb, c.maxWorstDb);
        RecordProperty(std::string(c.name) + " aliasBelow20kHzDb", std::to_string(split.otherDb));
        RecordProperty(std::string(c.name) + " worstAliasBelow20kHzDb", std::to_string(split.worstOtherDb));
    }
}

// The pulse is low for the first `width` of each cycle: the mean over whole periods is
// 0.5 - width, with one rising and one falling edge per cycle even at the narrowest width.
TEST_F(OscillatorTest, PulseWidthSetsTheDutyCycle) {
    for (const float width : {0.005f, 0.3f, 0.5f, 0.995f}) {
        SCOPED_TRACE(width);
        Oscillator osc(kRate, nullptr, random);
        osc.setWave(Oscillator::kPulse);
        osc.setFrequency(88200.0f / 1024.0f);  // a period of exactly 1024 samples
        osc.setPulseWidth(width);
        const auto s = tailFrom(renderOsc(osc, 1024 * 11), 1024);
        EXPECT_NEAR(measure::mean(s), 0.5 - width, 1e-3);
        int rising = 0, falling = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            rising += s[i - 1] < 0.0f && s[i] >= 0.0f;
            falling += s[i - 1] >= 0.0f && s[i] < 0.0f;
        }
        EXPECT_EQ(rising, 10);
        EXPECT_EQ(falling, 10);
    }
}

// Width 0.3 -> 0.7 over one 4096-sample block of one 4096-sample period: phase and edge meet
// halfway; the next cycle, at the new width, rises at 0.7 of the period.
TEST_F(OscillatorTest, PulseWidthChangeMovesTheEdgeLinearlyAcrossTheBlock) {
    Oscillator osc(kRate, nullptr, random);
    osc.setWave(Oscillator::kPulse);
    osc.setFrequency(88200.0f / 4096.0f);
    osc.setPulseWidth(0.3f);
    renderOsc(osc, 4096, 4096);
    osc.resetPhase();
    osc.setPulseWidth(0.7f);
    const auto s = renderOsc(osc, 8192, 4096);
    std::vector<double> rises;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) rises.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    ASSERT_EQ(rises.size(), 2u);
    // Sample i holds phase (i + 1) / 4096 and is delayed by 8: an edge at phase x shows at x * 4096 - 1 + 8.
    // The tolerance covers the 1/128-sample grid and the interpolated crossing of the step.
    EXPECT_NEAR(rises[0], 2048 - 1 + 8, 0.1);
    EXPECT_NEAR(rises[1], 4096 + 0.7 * 4096 - 1 + 8, 0.1);
}

// With sync, oscillator 2 restarts on every wrap of oscillator 1: below 20 kHz its spectrum
// holds only harmonics of the master (bin 50 of 8192, 538 Hz), none of its own. The high
// ratios put the slave's wraps, edges and the resets into the same samples now and then.
TEST_F(OscillatorTest, HardSyncLocksTheSlaveToTheMastersPeriod) {
    const int n = 8192, bin = 50;
    const double binHz = static_cast<double>(kRate) / n;
    const struct {
        const char* name;
        int wave;
        double ratio;
        float width;
        double maxOtherDb;
    } cases[] = {
        {"sync saw", Oscillator::kSyncSaw, 1.37, 0.5f, -60.0},
        {"sync saw, slave at 9.3 kHz", Oscillator::kSyncSaw, 17.3, 0.5f, -50.0},
        {"sync pulse", Oscillator::kSyncPulse, 1.37, 0.4f, -60.0},
        {"sync pulse 0.5, slave at 1.3 kHz", Oscillator::kSyncPulse, 2.5, 0.5f, -60.0},
        {"sync pulse 0.2, slave at 9.3 kHz", Oscillator::kSyncPulse, 17.3, 0.2f, -50.0},
        {"sync pulse 0.7, slave at 17 kHz", Oscillator::kSyncPulse, 31.7, 0.7f, -45.0},
        {"free saw, for contrast", Oscillator::kSaw, 1.37, 0.5f, 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Oscillator master(kRate, nullptr, random);
        Oscillator slave(kRate, &master, random);
        master.setFrequency(static_cast<float>(bin * binHz));
        slave.setFrequency(static_cast<float>(c.ratio * bin * binHz));
        slave.setWave(c.wave);
        slave.setPulseWidth(c.width);
        const auto split = measure::splitHarmonics(
            measure::powerSpectrum(tailFrom(renderOsc(slave, n + 320, 32, &master), 320)), bin, binHz, 20000.0);
        if (c.maxOtherDb < 1e8) {
            EXPECT_LT(split.otherToTotalDb, c.maxOtherDb);
            RecordProperty(std::string(c.name) + " aliasDb", std::to_string(split.otherToTotalDb));
        } else {
            EXPECT_GT(split.otherToTotalDb, -3.0);
        }
    }
}

// The 16-sample tail joins blocks without a seam: splitting the render changes nothing.
TEST_F(OscillatorTest, BlockSizeDoesNotChangeTheOutput) {
    for (int wave = 0; wave <= 6; ++wave) {
        SCOPED_TRACE(wave);
        RandomSource r1, r2;
        Oscillator m1(kRate, nullptr, r1), s1(kRate, &m1, r1);
        Oscillator m2(kRate, nullptr, r2), s2(kRate, &m2, r2);
        for (Oscillator* o : {&m1, &m2}) o->setFrequency(331.0f);
        for (Oscillator* o : {&s1, &s2}) {
            o->setFrequency(1711.0f);
            o->setWave(wave);
            o->setPulseWidth(0.37f);
            o->render(std::vector<float>(48).data(), 32);  // the width's first ramp depends on n
        }
        for (Oscillator* o : {&m1, &m2}) o->render(std::vector<float>(48).data(), 32);
        const auto small = renderOsc(s1, 2048, 32, &m1);
        const auto large = renderOsc(s2, 2048, 2048, &m2);
        for (size_t i = 0; i < small.size(); ++i) {
            ASSERT_NEAR(small[i], large[i], 1e-6f) << i;
        }
        if (wave == 6) {
            EXPECT_EQ(measure::acPower(small) + std::fabs(measure::mean(small)), 0.0);
        }
    }
}

// A block rendered unheard (its mixer gain is 0) leaves the oscillator exactly where a full
// render would: the following blocks, with the corrections that spill into them, are the same
// bit for bit, for every wave, with the frequency and the pulse width moving between blocks.
TEST_F(OscillatorTest, UnheardBlocksLeaveTheSameStateAsFullOnes) {
    for (int wave = 0; wave <= 6; ++wave) {
        SCOPED_TRACE(wave);
        RandomSource r1, r2;
        Oscillator m1(kRate, nullptr, r1), full(kRate, &m1, r1);
        Oscillator m2(kRate, nullptr, r2), skipping(kRate, &m2, r2);
        for (Oscillator* o : {&full, &skipping}) {
            o->setWave(wave);
            o->setAnalog(0.5f);
        }
        std::vector<float> a(32 + Oscillator::kTail), b(a.size()), master(a.size());
        for (int block = 0; block < 200; ++block) {
            const bool heard = block % 3 == 2;
            const float hz = 2500.0f + 900.0f * std::sin(0.1f * static_cast<float>(block));  // wraps often
            for (Oscillator* o : {&m1, &m2}) {
                o->setFrequency(0.37f * hz);
                o->render(master.data(), 32);
            }
            for (Oscillator* o : {&full, &skipping}) {
                o->setFrequency(hz);
                o->setPulseWidth(0.3f + 0.002f * static_cast<float>(block));
            }
            full.render(a.data(), 32);
            skipping.render(b.data(), 32, heard);
            if (!heard) continue;
            for (int i = 0; i < 32; ++i)
                ASSERT_EQ(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]) << block << ' ' << i;
        }
        EXPECT_EQ(full.currentPhase(), skipping.currentPhase());
    }
}

// Frequencies beyond what 32 bits of phase can step, or nonsense, give bounded output.
TEST_F(OscillatorTest, OutOfRangeFrequenciesStayBounded) {
    const struct {
        const char* name;
        float hz;
        std::uint32_t increment;
    } cases[] = {
        {"at the rate", 88200.0f, 0xFFFFFFFFu},
        {"far above the rate", 1e12f, 0xFFFFFFFFu},
        {"negative", -5.0f, 0u},
        {"NaN", std::nanf(""), 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int wave = 0; wave <= 5; ++wave) {
            Oscillator master(kRate, nullptr, random);
            Oscillator osc(kRate, &master, random);
            master.setFrequency(c.hz);
            osc.setFrequency(c.hz);
            osc.setWave(wave);
            EXPECT_EQ(osc.phaseIncrement(), c.increment);
            for (float v : renderOsc(osc, 256, 32, &master)) ASSERT_TRUE(std::fabs(v) < 4.0f) << wave;
        }
    }
}

// Each oscillator draws its own fixed deviations: offsets of (S - 50) x 0.0264 Hz and ratios
// of 0.231 x (S - 50) cents, S a sum of 100 uniform values (standard deviation sqrt(100/12)).
TEST_F(OscillatorTest, AnalogDeviationsFollowTheirDistribution) {
    const double sumDeviation = std::sqrt(100.0 / 12.0);
    double offsetSquares = 0.0, centSquares = 0.0;
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        Oscillator osc(kRate, nullptr, random);
        const double cents = 1200.0 * std::log2(1.0 + osc.analogDeviation());
        ASSERT_LE(std::fabs(osc.analogOffset()), 50 * 0.0264);
        ASSERT_LE(std::fabs(cents), 50 * 0.231 + 1e-3);
        offsetSquares += osc.analogOffset() * osc.analogOffset();
        centSquares += cents * cents;
    }
    EXPECT_NEAR(std::sqrt(offsetSquares / count) / (0.0264 * sumDeviation), 1.0, 0.08);
    EXPECT_NEAR(std::sqrt(centSquares / count) / (0.231 * sumDeviation), 1.0, 0.08);

    // Two oscillators on the same note drift apart only when the amount is above 0.
    Oscillator a(kRate, nullptr, random), b(kRate, nullptr, random);
    a.setFrequency(440.0f);
    b.setFrequency(440.0f);
    EXPECT_EQ(a.phaseIncrement(), b.phaseIncrement());
    a.setAnalog(1.0f);
    b.setAnalog(1.0f);
    EXPECT_NE(a.phaseIncrement(), b.phaseIncrement());
}

}  // namespace
