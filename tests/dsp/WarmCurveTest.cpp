// The warm amplifier's curve: tanh from the transistor table, its edges, and the four-lane read
// agreeing with the one-sample read bit for bit (the voice's own path and the lanes use both).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/ShaperTables.h"
#include "dsp/WarmCurve.h"

namespace {

// Infinity is tested with both signs in each test below.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Outside the table the curve holds values[0] below and values[kSize - 2] above. NaN must read as
// zero, the table's centre.
TEST(WarmCurve, ReadsTanhInsideTheTableAndHoldsItsEdgesOutside) {
    buildShaperTables();
    const float first = TransistorTable::values[0];
    const float last = TransistorTable::values[TransistorTable::kSize - 2];
    const struct {
        const char* name;
        float x;
        float expected;
        float tolerance;
    } cases[] = {
        {"zero", 0.0f, 0.0f, 0.0f},
        {"one", 1.0f, std::tanh(1.0f), 1e-5f},
        {"between entries", -0.3712f, std::tanh(-0.3712f), 2e-5f},
        {"near the top of the table", 15.9f, std::tanh(15.9f), 1e-5f},
        {"beyond the top", 40.0f, last, 0.0f},
        {"beyond the bottom", -40.0f, first, 0.0f},
        {"plus infinity", kInf, last, 0.0f},
        {"minus infinity", -kInf, first, 0.0f},
        {"NaN reads the centre", std::nanf(""), 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(WarmCurve::sample(c.x), c.expected, c.tolerance);
    }
}

// The inputs include signed zeros, the ±16 edges, huge values, infinities and NaN. Twenty inputs
// make five groups of four. memcmp requires identical bits, so -0.0 and 0.0 are told apart.
TEST(WarmCurve, FourLanesReadWhatOneSampleReads) {
    buildShaperTables();
    float in[] = {0.0f,   -0.0f,  1e-9f, 0.5f,  -0.5f, 0.00390625f, 3.3f,          -7.77f,    15.99f,    16.0f,
                  -16.0f, 16.01f, 1e6f,  -1e6f, kInf,  -kInf,       std::nanf(""), 0.123456f, -0.98765f, 2.0f};
    constexpr int n = sizeof(in) / sizeof(in[0]);
    for (int k = 0; k + 4 <= n; k += 4) {
        alignas(16) float four[4];
        _mm_store_ps(four, WarmCurve::four(_mm_loadu_ps(in + k)));
        for (int j = 0; j < 4; ++j) {
            const float one = WarmCurve::sample(in[k + j]);
            EXPECT_EQ(std::memcmp(&four[j], &one, sizeof(float)), 0) << in[k + j];
        }
    }
}

}  // namespace
