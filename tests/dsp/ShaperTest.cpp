// tests/dsp/ShaperTest.cpp: the shaper's tables and curves, its scalar and vector paths, and
// its behaviour on non-finite and huge input.
#include "dsp/Shaper.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/TableLookup.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class ShaperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildShaperTables(); }

    // Shapes `in` through the chosen path; odd lengths exercise the vector path's tail.
    static std::vector<float> shape(const Shaper& s, std::vector<float> in, bool vector) {
        in.push_back(12345.0f);  // sentinel: must survive
        const int n = static_cast<int>(in.size()) - 1;
        if (vector) s.processVector(in.data(), n);
        else s.processScalar(in.data(), n);
        EXPECT_EQ(in.back(), 12345.0f);
        in.pop_back();
        return in;
    }
};

TEST_F(ShaperTest, TablesHoldTheirFunctions) {
    for (int k : {0, 1000, 2048, 2100, 4099})
        EXPECT_NEAR(TransistorTable::values[k], std::tanh((k - 2048) / 128.0), 1e-7) << k;
    for (int k : {0, 64, 128, 200, 1024, 1100, 2049})
        EXPECT_NEAR(SineShapeTable::values[k], std::sin(k * kPi / 128.0), 2e-6) << k;
    EXPECT_EQ(DiodeTable::values[1024 + 128], static_cast<float>(DiodeTable::curve(1.0)));
}

// The diode clipper's telling values (hand-checked solutions of the loop equation).
TEST_F(ShaperTest, DiodeCurveIsTheAsymmetricClipper) {
    struct Point {
        double x, d;
    };
    const Point points[] = {{0.0, 0.0},   {0.5, 0.452},   {1.0, 0.604},   {2.0, 0.690},   {4.0, 0.755},
                            {8.0, 0.813}, {-0.5, -0.459}, {-1.0, -0.625}, {-2.0, -0.717}, {-8.0, -0.846}};
    for (const Point& p : points) {
        SCOPED_TRACE(p.x);
        EXPECT_NEAR(DiodeTable::curve(p.x), p.d, 0.0005);
        Shaper s;
        s.mode = Shaper::kDiode;
        s.drive = 1.0f;
        for (bool vector : {false, true}) EXPECT_NEAR(shape(s, {static_cast<float>(p.x)}, vector)[0], p.d, 0.0006);
    }
}

struct CurveCase {
    const char* name;
    int mode;
    float drive;
    float x;
    double y;
    double tolerance;
};
const double kTanh8 = std::tanh(8.0);
const CurveCase kCurveCases[] = {
    {"transistor", Shaper::kTransistor, 2.0f, 0.3f, std::tanh(0.6), 1e-4},
    {"transistor negative", Shaper::kTransistor, 1.0f, -1.7f, std::tanh(-1.7), 1e-4},
    {"transistor saturates", Shaper::kTransistor, 4.0f, 100.0f, kTanh8, 1e-6},
    {"diode saturates low", Shaper::kDiode, 2.0f, -4.5f, -0.8463, 5e-4},
    {"clip inside", Shaper::kClip, 1.0f, -0.7f, -0.7, 1e-7},
    {"clip at +1", Shaper::kClip, 3.0f, 0.5f, 1.0, 0.0},
    {"clip at -1", Shaper::kClip, 3.0f, -0.5f, -1.0, 0.0},
    {"sine small gain pi x drive", Shaper::kSine, 0.5f, 0.01f, std::sin(kPi * 0.005), 1e-4},
    {"sine folds", Shaper::kSine, 1.0f, 1.3f, std::sin(kPi * 1.3), 3e-4},
    {"sine folds far below", Shaper::kSine, 3.0f, -3.1f, std::sin(kPi * -9.3), 7e-4},
    {"rectified ignores drive", Shaper::kRectified, 7.0f, -0.375f, 0.375, 0.0},
};

TEST_F(ShaperTest, CurvesMatchTheirFunctionsOnBothPaths) {
    for (const CurveCase& c : kCurveCases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vector ? " (vector)" : " (scalar)"));
            Shaper s;
            s.mode = c.mode;
            s.drive = c.drive;
            EXPECT_NEAR(shape(s, {c.x}, vector)[0], c.y, c.tolerance);
        }
    }
}

TEST_F(ShaperTest, OffAndUnityClipAreTransparent) {
    std::vector<float> in;
    for (int i = 0; i < 203; ++i) in.push_back(std::sin(0.37f * i) * (i % 3 ? 1.0f : 0.999f));
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector" : "scalar");
        Shaper clip;
        clip.mode = Shaper::kClip;
        EXPECT_EQ(shape(clip, in, vector), in);
        std::vector<float> odd = in;
        odd[3] = std::numeric_limits<float>::quiet_NaN();
        odd[4] = -std::numeric_limits<float>::infinity();
        Shaper off;
        off.drive = 50.0f;
        const std::vector<float> out = shape(off, odd, vector);
        EXPECT_EQ(std::memcmp(out.data(), odd.data(), odd.size() * sizeof(float)), 0);
    }
}

// The vector path reads from the entry below the position, the scalar one around the nearest
// entry; the results differ by interpolation error only: 1e-4 for the clippers, 1e-3 for the
// sine (whose vector read runs from the entry above once the position is below zero).
TEST_F(ShaperTest, ScalarAndVectorPathsAgree) {
    for (int mode = Shaper::kTransistor; mode <= Shaper::kRectified; ++mode) {
        for (float drive : {0.3f, 1.0f, 6.0f, 40.0f}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " drive " + std::to_string(drive));
            Shaper s;
            s.mode = mode;
            s.drive = drive;
            std::vector<float> in(4001);
            for (size_t i = 0; i < in.size(); ++i) in[i] = -2.0f + 4.0f * i / (in.size() - 1);
            const auto a = shape(s, in, false), b = shape(s, in, true);
            const double tolerance = mode == Shaper::kSine ? 1e-3 : 1e-4;
            for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(a[i], b[i], tolerance) << in[i];
        }
    }
}

// Any input, however broken, reads inside the tables; the table curves and the clip give a
// finite result (NaN counts as 0), the rectifier passes magnitudes.
TEST_F(ShaperTest, NonFiniteAndHugeInputStayInsideTheTables) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> in = {nan, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, 0.25f};
    for (int mode = Shaper::kTransistor; mode <= Shaper::kSine; ++mode) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (vector ? " vector" : " scalar"));
            Shaper s;
            s.mode = mode;
            s.drive = 3.0f;
            const auto out = shape(s, in, vector);
            for (size_t i = 0; i < out.size(); ++i) {
                EXPECT_TRUE(std::isfinite(out[i])) << i;
                EXPECT_LE(std::fabs(out[i]), 1.0f) << i;
            }
            EXPECT_EQ(out[0], shape(s, {0.0f}, vector)[0]);  // NaN shapes like silence
        }
    }
}

TEST_F(ShaperTest, OutOfRangeModesAreClamped) {
    Shaper low, high, off, rectified;
    low.mode = -3;
    high.mode = 17;
    rectified.mode = Shaper::kRectified;
    const std::vector<float> in = {-0.5f, 0.25f, 3.0f};
    EXPECT_EQ(shape(low, in, false), shape(off, in, false));
    EXPECT_EQ(shape(high, in, true), shape(rectified, in, true));
}

// The engine renders with rounding toward negative infinity; index rounding must stay nearest.
TEST(TableLookup, RoundsHalfToEvenInEveryRoundingMode) {
    struct Case {
        float x;
        int rounded;
    };
    const Case cases[] = {{0.4f, 0},  {0.5f, 0},   {0.6f, 1},   {1.5f, 2},   {2.5f, 2},        {-0.4f, 0},
                          {-0.5f, 0}, {-0.6f, -1}, {-1.5f, -2}, {-2.5f, -2}, {-2047.7f, -2048}};
    for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const Case& c : cases) EXPECT_EQ(TableLookup::roundHalfEven(c.x), c.rounded) << c.x << " mode " << mode;
    }
    std::fesetround(FE_TONEAREST);
}

}  // namespace
