// Envelope stages with hand-worked levels; FloorToInt under every rounding mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "engine/Envelope.h"
#include "engine/FloorToInt.h"

namespace {

// A 1 ms time at 88200 Hz: 1 - exp(-1 / 2.75625) per control block.
constexpr float kOneMs = 0.30428f;

EnvelopeCoefficients coefficients(float sustain) {
    EnvelopeCoefficients c;
    c.attack = c.decay = c.release = kOneMs;
    c.sustain = sustain;
    return c;
}

// From 0 the attack aims at 1.5: 0.4564, 0.7740, 0.9949, 1.1486 (worked by hand); the fourth
// tick passes 1.0 and hands over to the decay, which comes down from above 1.
TEST(Envelope, AttackReachesFullLevelOnTheFourthTick) {
    const EnvelopeCoefficients c = coefficients(0.5f);
    Envelope env(&c);
    env.gateOn();
    const float expected[] = {0.4564f, 0.7740f, 0.9949f, 1.1486f};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(env.tick(), expected[t], 1e-4f);
        EXPECT_EQ(env.currentStage(), t < 3 ? Envelope::kAttack : Envelope::kDecay);
    }
    EXPECT_NEAR(env.tick(), 1.1486f + (0.5f - 1.1486f) * kOneMs, 1e-4f);
}

TEST(Envelope, ReleaseEndsBelowTheThresholdAndStaysAtZero) {
    const struct {
        const char* name;
        float start;
        int ticksToOff;
    } cases[] = {
        // 1 x 0.69572^n < 0.0001 first at n = 26 (ln 10^4 / -ln 0.69572 = 25.39).
        {"from full level", 1.0f, 26},
        {"from below the threshold", 0.00009f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvelopeCoefficients coef = coefficients(c.start);
        Envelope env(&coef);
        env.gateOn();
        for (int t = 0; t < 200; ++t) env.tick();  // settled on the sustain level
        env.gateOff();
        int ticks = 0;
        while (!env.isOff() && ticks < 1000) {
            env.tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticksToOff);
        EXPECT_GT(env.currentLevel(), 0.0f);  // the ending tick keeps its level ...
        EXPECT_EQ(env.tick(), 0.0f);          // ... the next one is silent
    }
}

TEST(Envelope, ZeroSustainNeverEndsTheDecay) {
    const EnvelopeCoefficients c = coefficients(0.0f);
    Envelope env(&c);
    env.gateOn();
    for (int t = 0; t < 10000; ++t) env.tick();
    EXPECT_EQ(env.currentStage(), Envelope::kDecay);
    EXPECT_LT(env.currentLevel(), 1e-6f);
}

// gateOn restarts the attack from the current level; stop keeps the level for one tick;
// reset clears it at once.
TEST(Envelope, GateOnStopAndReset) {
    const EnvelopeCoefficients c = coefficients(0.5f);
    Envelope env(&c);
    env.gateOn();
    for (int t = 0; t < 200; ++t) env.tick();
    env.gateOn();
    EXPECT_NEAR(env.tick(), 0.5f + 1.0f * kOneMs, 1e-4f);
    env.stop();
    EXPECT_TRUE(env.isOff());
    EXPECT_GT(env.currentLevel(), 0.5f);
    EXPECT_EQ(env.tick(), 0.0f);
    env.gateOn();
    env.tick();
    env.reset();
    EXPECT_EQ(env.currentLevel(), 0.0f);
}

TEST(FloorToInt, RoundsDownInEveryRoundingMode) {
    const struct {
        float in;
        int out;
    } cases[] = {{2.7f, 2}, {2.0f, 2}, {0.0f, 0}, {-0.5f, -1}, {-1.0f, -1}, {-1.2f, -2}, {-2047.99f, -2048}};
    const int saved = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : cases) {
            EXPECT_EQ(floorToInt(c.in), c.out) << c.in << " mode " << mode;
            EXPECT_EQ(floorToInt(static_cast<double>(c.in)), c.out) << c.in << " mode " << mode;
        }
    }
    std::fesetround(saved);
}

}  // namespace
