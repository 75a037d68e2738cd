// tests/sound/LevelTest.cpp: the absolute output level of one note, worked out by hand along
// the signal path: oscillator at +-0.5 x Mix, amplifier gain VCAAmount / 200 (clean: at most 1;
// warm: tanh first), a centred voice at sqrt(0.5) per side, and the decimator's gain at the
// tone's frequency.
#include <gtest/gtest.h>

#include <cmath>

#include "TimelineHost.h"
#include "SignalAnalysis.h"
#include "frame/SynthParameterSet.h"

namespace {

constexpr int kSine = 3;
// The 23-tap decimator's magnitude at 440 Hz of 88200 Hz, evaluated from its coefficient list
// (its gain at DC is their sum, 1.01320).
constexpr double kDecimatorAt440 = 1.01254;

}  // namespace

TEST(Level, OneSineNoteReadsTheLevelOfItsSignalPath) {
    const double side = std::sqrt(0.5) * kDecimatorAt440;
    // Fundamental of tanh(a sin x): the warm amplifier's curve, integrated numerically.
    auto warmFundamental = [](double a) {
        double sum = 0.0;
        const int n = 4096;
        for (int i = 0; i < n; ++i) {
            const double x = 2.0 * M_PI * (i + 0.5) / n;
            sum += std::tanh(a * std::sin(x)) * std::sin(x);
        }
        return 2.0 * sum / n;
    };
    struct Case {
        const char* name;
        float mix1, amount;
        bool warm;
        double amplitude;
    };
    const Case cases[] = {
        {"Mix1 100, VCAAmount 100, clean", 0.5f, 0.5f, false, 0.5 * 0.5 * side},
        {"VCAAmount 200 is unity gain", 0.5f, 1.0f, false, 0.5 * side},
        {"Mix1 200 doubles the oscillator", 1.0f, 0.5f, false, 1.0 * 0.5 * side},
        {"VCAAmount 50", 0.5f, 0.25f, false, 0.5 * 0.25 * side},
        {"warm amplifier", 0.5f, 0.5f, true, warmFundamental(0.5) * 0.5 * side},
        {"warm, Mix1 200", 1.0f, 0.5f, true, warmFundamental(1.0) * 0.5 * side},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineHost host;
        ASSERT_TRUE(host.loaded());
        host.loadPlainPatch(kSine);
        host.setParameter(kMix1, c.mix1);
        host.setParameter(kVCAAmount, c.amount);
        host.setStep(kVCAWarm, c.warm ? 1 : 0, 1);
        host.noteOn(0, 69);
        const int frames = static_cast<int>(0.5 * host.rate());
        const StereoAudio a = host.render(frames, 512);
        for (const std::vector<float>* channel : {&a.left, &a.right}) {
            const double measured = analysis::toneAmplitude(*channel, static_cast<std::size_t>(frames / 2),
                                                            static_cast<std::size_t>(frames), 440.0, host.rate());
            EXPECT_NEAR(measured / c.amplitude, 1.0, 0.002);
        }
    }
}
