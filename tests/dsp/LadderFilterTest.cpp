// tests/dsp/LadderFilterTest.cpp: the ladder filter's levels, responses, self-oscillation,
// bypass, robustness, and agreement between the single-voice kernel and the lane kernels.
#include "dsp/LadderFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "dsp/LaneKernels.h"
#include "dsp/TanhTable.h"
#include "dsp/VectorUnit.h"

namespace {

constexpr int kRate = 88200;
constexpr int kBlock = 32;
constexpr double kPi = 3.14159265358979323846;

// Twelve filters run either through processBlock (each filter alone, path kScalar) or together
// in the lanes of one processLanes call at an instruction set. Tests look at the first (a) and
// the last (b); the others take the same input and settings, so every lane position is used.
struct FilterRig {
    static constexpr int kVoices = 12;
    std::array<LadderFilter, kVoices> filters;
    LadderFilter& a = filters[0];
    LadderFilter& b = filters[kVoices - 1];
    VectorUnit::Level path;

    explicit FilterRig(VectorUnit::Level level) : path(level) {
        for (LadderFilter& f : filters) f.init(kRate);
    }
    void each(const std::function<void(LadderFilter&)>& set) {
        for (LadderFilter& f : filters) set(f);
    }
    // Runs `seconds` of input through every filter; returns a's output and b's in outB.
    std::vector<float> run(double seconds, const std::function<float(int)>& input, std::vector<float>* outB = nullptr) {
        const int n = static_cast<int>(seconds * kRate) / kBlock * kBlock;
        std::vector<float> x(n), y(n);
        for (int i = 0; i < n; ++i) x[i] = y[i] = input(i);
        LadderFilter* lanes[kVoices];
        for (int j = 0; j < kVoices; ++j) lanes[j] = &filters[static_cast<size_t>(j)];
        const int stride =
            path == VectorUnit::kScalar ? kVoices : VectorUnit::lanes(path) * LaneKernels::vectorsFor(path, kVoices);
        alignas(64) float block[kBlock * LaneKernels::kMaxLanes];
        std::vector<float> single(kBlock);
        for (int i = 0; i < n; i += kBlock) {
            if (path == VectorUnit::kScalar) {
                const std::vector<float> in(x.begin() + i, x.begin() + i + kBlock);
                for (int j : {0, kVoices - 1}) {  // alone, the others play no part
                    single = in;
                    filters[static_cast<size_t>(j)].processBlock(single.data(), kBlock);
                    if (j == 0) std::copy(single.begin(), single.end(), x.begin() + i);
                    if (j == kVoices - 1) std::copy(single.begin(), single.end(), y.begin() + i);
                }
                continue;
            }
            for (int k = 0; k < kBlock; ++k)
                for (int j = 0; j < stride; ++j)
                    block[k * stride + j] = j < kVoices ? x[static_cast<size_t>(i + k)] : 0.0f;
            LadderFilter::processLanes(path, block, stride, lanes, kVoices, kBlock);
            for (int k = 0; k < kBlock; ++k) {
                x[static_cast<size_t>(i + k)] = block[k * stride];
                y[static_cast<size_t>(i + k)] = block[k * stride + kVoices - 1];
            }
        }
        if (outB) *outB = y;
        return x;
    }
};

double mean(const std::vector<float>& s, size_t from) {
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i) sum += s[i];
    return sum / static_cast<double>(s.size() - from);
}

// Amplitude of the component at frequencyHz over the second half of s.
double amplitudeAt(const std::vector<float>& s, double frequencyHz) {
    std::complex<double> acc;
    const size_t from = s.size() / 2;
    for (size_t i = from; i < s.size(); ++i)
        acc += static_cast<double>(s[i]) * std::polar(1.0, -2.0 * kPi * frequencyHz * i / kRate);
    return 2.0 * std::abs(acc) / static_cast<double>(s.size() - from);
}

// Peak and frequency (from upward zero crossings) over the last second of s.
struct Tone {
    double peak = 0.0, frequencyHz = 0.0;
};
Tone measureTone(const std::vector<float>& s) {
    Tone t;
    double first = -1.0, last = -1.0;
    int cycles = 0;
    for (size_t i = s.size() - kRate; i < s.size(); ++i) {
        t.peak = std::max(t.peak, static_cast<double>(std::fabs(s[i])));
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            const double at = (i - 1) + s[i - 1] / static_cast<double>(s[i - 1] - s[i]);
            if (first < 0.0) {
                first = at;
            } else {
                last = at;
                ++cycles;
            }
        }
    }
    if (cycles > 0) t.frequencyHz = cycles * kRate / (last - first);
    return t;
}

// Each path runs only where the processor has its instruction set.
class LadderFilterPaths : public ::testing::TestWithParam<VectorUnit::Level> {
protected:
    void SetUp() override {
        if (VectorUnit::detected() < GetParam()) GTEST_SKIP() << "no " << VectorUnit::name(GetParam()) << " here";
    }
    VectorUnit::Level path() const { return GetParam(); }
};

struct DcCase {
    const char* name;
    bool warm;
    int rounding;
};
const DcCase kDcCases[] = {
    {"clean", false, FE_TONEAREST},
    {"warm", true, FE_TONEAREST},
    {"clean, engine rounding", false, FE_DOWNWARD},
    {"warm, engine rounding", true, FE_DOWNWARD},
};

// Input and output gains cancel and every stage's fixed point is its input; only the table
// interpolation and the noise term are left (the noise makes single samples wander ~0.2 %).
TEST_P(LadderFilterPaths, Lp24PassesDcAtUnityGain) {
    for (const DcCase& c : kDcCases) {
        SCOPED_TRACE(c.name);
        FilterRig rig(path());
        rig.each([&](LadderFilter& f) { f.warm = c.warm; });
        std::fesetround(c.rounding);
        std::vector<float> outB;
        const std::vector<float> out = rig.run(
            1.0, [](int) { return 0.1f; }, &outB);
        std::fesetround(FE_TONEAREST);
        EXPECT_NEAR(mean(out, out.size() / 2), 0.1, 0.0002);
        EXPECT_NEAR(mean(outB, outB.size() / 2), 0.1, 0.0002);
    }
}

// Small-signal gains against the analog prototype: four one-pole stages 1/(1+s) mixed by the
// response weights, with s = j f / fc. At 640 Hz the discretisation barely shows.
TEST_P(LadderFilterPaths, ResponsesFollowTheAnalogPrototype) {
    const double octaves = 5.0, cutoffHz = 20.0 * std::pow(2.0, octaves);
    struct Response {
        const char* name;
        int mode;
        std::function<std::complex<double>(std::complex<double>)> h;
    };
    const Response responses[] = {
        {"LP24", LadderFilter::kLp24, [](std::complex<double> p) { return p * p * p * p; }},
        {"BP24", LadderFilter::kBp24, [](std::complex<double> p) { return 3.0 * p * p * (1.0 - p) * (1.0 - p); }},
        {"LP12", LadderFilter::kLp12, [](std::complex<double> p) { return p * p; }},
        {"BP12", LadderFilter::kBp12, [](std::complex<double> p) { return 1.5 * p * (1.0 - p); }},
        {"HP12", LadderFilter::kHp12, [](std::complex<double> p) { return (1.0 - p) * (1.0 - p); }},
    };
    for (const Response& r : responses) {
        for (double ratio : {0.125, 1.0, 8.0}) {
            SCOPED_TRACE(std::string(r.name) + " at cutoff x " + std::to_string(ratio));
            FilterRig rig(path());
            rig.each([&](LadderFilter& f) {
                f.mode = r.mode;
                f.setCutoffNow(static_cast<float>(octaves));
                f.setCutoffTarget(static_cast<float>(octaves));
            });
            const double hz = cutoffHz * ratio;
            const auto out =
                rig.run(1.0, [&](int i) { return static_cast<float>(0.01 * std::sin(2.0 * kPi * hz * i / kRate)); });
            const std::complex<double> pole = 1.0 / (1.0 + std::complex<double>(0.0, ratio));
            EXPECT_NEAR(amplitudeAt(out, hz) / 0.01, std::abs(r.h(pole)), 0.03);
        }
    }
}

struct OscillationCase {
    const char* name;
    float resonance;
    bool warm;
    double frequencyHz, peak;
};
// Reference figures from an independent model of this filter, LP24 at 7 octaves.
const OscillationCase kOscillationCases[] = {
    {"r 1.05 clean", 1.05f, false, 2530.0, 0.607},
    {"r 1.1 clean", 1.1f, false, 2506.0, 0.826},
    {"r 1.05 warm", 1.05f, true, 2530.0, 0.607 / 3.0},
    {"r 1.1 warm", 1.1f, true, 2506.0, 0.826 / 3.0},
};

TEST_P(LadderFilterPaths, SelfOscillatesJustBelowCutoff) {
    for (const OscillationCase& c : kOscillationCases) {
        SCOPED_TRACE(c.name);
        FilterRig rig(path());
        rig.each([&](LadderFilter& f) {
            f.setResonance(c.resonance);
            f.warm = c.warm;
        });
        std::vector<float> outB;
        const auto out = rig.run(
            4.0, [](int i) { return i == 0 ? 0.1f : 0.0f; }, &outB);
        for (const std::vector<float>* s : {&out, const_cast<const std::vector<float>*>(&outB)}) {
            const Tone t = measureTone(*s);
            EXPECT_NEAR(t.frequencyHz, c.frequencyHz, 3.0);
            EXPECT_NEAR(t.peak, c.peak, 0.01);
        }
    }
}

// Across lanes each lane keeps its own coefficients: lane a at r = 1.05, lane b at r = 1.1.
TEST(LadderFilterLanes, LanesKeepTheirOwnSettings) {
    FilterRig rig(VectorUnit::detected());
    rig.a.setResonance(1.05f);
    rig.b.setResonance(1.1f);
    std::vector<float> outB;
    const auto out = rig.run(
        4.0, [](int i) { return i == 0 ? 0.1f : 0.0f; }, &outB);
    EXPECT_NEAR(measureTone(out).frequencyHz, 2530.0, 3.0);
    EXPECT_NEAR(measureTone(outB).frequencyHz, 2506.0, 3.0);
    EXPECT_NEAR(measureTone(out).peak, 0.607, 0.01);
    EXPECT_NEAR(measureTone(outB).peak, 0.826, 0.01);
}

TEST_P(LadderFilterPaths, EdgeOfOscillationRingsOnlyFaintly) {
    for (float r : {0.9f, 1.0f}) {
        SCOPED_TRACE(r);
        FilterRig rig(path());
        rig.each([&](LadderFilter& f) { f.setResonance(r); });
        const auto out = rig.run(4.0, [](int i) { return i == 0 ? 0.1f : 0.0f; });
        EXPECT_LT(measureTone(out).peak, 0.01);
    }
}

TEST_P(LadderFilterPaths, OffLeavesTheBufferAndAdvancesCoefficients) {
    FilterRig rig(path());
    rig.each([](LadderFilter& f) { f.setResonance(0.5f); });
    rig.run(0.01, [](int i) { return std::sin(0.05f * i); });  // give the states some history
    const LadderFilter before = rig.a;
    rig.each([](LadderFilter& f) {
        f.mode = LadderFilter::kOff;
        f.setCutoffTarget(3.0f);
    });
    std::vector<float> in(kBlock), outB;
    for (int i = 0; i < kBlock; ++i) in[i] = std::sin(0.3f * i) * 3.0f;
    in[5] = std::numeric_limits<float>::quiet_NaN();
    const auto out = rig.run(
        static_cast<double>(kBlock) / kRate, [&](int i) { return in[i]; }, &outB);
    for (int i = 0; i < kBlock; ++i) {
        EXPECT_EQ(std::memcmp(&out[i], &in[i], sizeof(float)), 0) << i;
        EXPECT_EQ(std::memcmp(&outB[i], &in[i], sizeof(float)), 0) << i;
    }
    for (const LadderFilter* f : {&rig.a, &rig.b}) {
        EXPECT_EQ(f->cutoffCoef, f->cutoffCoefTarget);
        EXPECT_EQ(f->resoComp, f->resoCompTarget);
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rig.a.stage[k], before.stage[k]);  // frozen, not cleared
}

TEST(TanhTable, HoldsTanhInTableUnits) {
    LadderFilter f;
    f.init(kRate);  // builds the table
    for (int k : {0, 1, 1000, 2048, 2049, 2300, 4099})
        EXPECT_NEAR(TanhTable::values[k], std::tanh((k - 2048) / 128.0), 1e-7) << k;
    // The filters read base + slope * f from the segment tables: each segment must run exactly
    // from one entry to the next, or the kernels would no longer interpolate `values`.
    for (int k = 0; k < TanhTable::kSegments; ++k) {
        const TanhTable::Segment& s = TanhTable::segments[k];
        const TanhTable::SegmentSingle& single = TanhTable::segmentsSingle[k];
        ASSERT_EQ(s.base, TanhTable::values[k]) << k;
        ASSERT_EQ(s.base + s.slope, TanhTable::values[k + 1]) << k;
        ASSERT_EQ(single.base, TanhTable::values[k]) << k;
        ASSERT_EQ(static_cast<double>(single.slope), s.slope) << k;
    }
}

TEST(LadderFilterCoefficients, CutoffIsLimitedByTheRate) {
    struct Case {
        const char* name;
        std::int32_t rate;
        double octaves;
        double limitHz;
    };
    const Case cases[] = {
        {"0.275 x 88200 Hz (w = 0.55)", 88200, 12.0, 24255.0},
        {"far above the limit", 88200, 40.0, 24255.0},
        {"33 kHz at 192 kHz", 192000, 12.0, 33000.0},
        {"NaN lands on the limit", 88200, std::nan(""), 24255.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto top = LadderFilter::coefficientsFor(std::log2(c.limitHz / 20.0), c.rate);
        const auto k = LadderFilter::coefficientsFor(c.octaves, c.rate);
        EXPECT_EQ(k.cutoffCoef, top.cutoffCoef);
        EXPECT_EQ(k.resoComp, top.resoComp);
    }
    // Below the limit the cutoff still moves the coefficient.
    EXPECT_LT(LadderFilter::coefficientsFor(10.0, 88200).cutoffCoef,
              LadderFilter::coefficientsFor(10.5, 88200).cutoffCoef);
}

// Stage gain g and resonance compensation c, worked out by hand from the cutoff polynomials
// (w = 2 f / rate; g = pi * (0.99829576883594 w - ... ), c = 1.00041980769964 + ...).
TEST(LadderFilterCoefficients, FollowTheCutoffPolynomials) {
    struct Case {
        double octaves;
        std::int32_t rate;
        double g, c;
    };
    const Case cases[] = {
        {7.0, 88200, 0.16643545, 1.00954218},     // 2560 Hz, w = 0.0580499
        {0.0, 88200, 0.00142127259, 1.00052225},  // 20 Hz
        {12.0, 88200, 0.946833394, 0.93010671},   // at the 0.275 x rate limit, w = 0.55
        {10.0, 96000, 0.817394549, 0.95884428},   // 20480 Hz
        {11.0, 384000, 0.424795236, 1.00846644},  // 40960 Hz, limited to 33 kHz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.octaves) + " octaves at " + std::to_string(c.rate));
        const auto k = LadderFilter::coefficientsFor(c.octaves, c.rate);
        EXPECT_NEAR(k.cutoffCoef, c.g, 1e-6 * c.g);
        EXPECT_NEAR(k.resoComp, c.c, 1e-6);
    }
}

// The clean drive is three times smaller, so an audio-rate tone distorts less.
TEST_P(LadderFilterPaths, WarmDistortsMore) {
    double third[2];
    for (int warm = 0; warm < 2; ++warm) {
        FilterRig rig(path());
        rig.each([&](LadderFilter& f) {
            f.warm = warm != 0;
            f.setCutoffNow(10.0f);
            f.setCutoffTarget(10.0f);
        });
        const auto out =
            rig.run(0.5, [](int i) { return static_cast<float>(0.5 * std::sin(2.0 * kPi * 200.0 * i / kRate)); });
        third[warm] = amplitudeAt(out, 600.0) / amplitudeAt(out, 200.0);
    }
    EXPECT_GT(third[1], 3.0 * third[0]);
}

TEST_P(LadderFilterPaths, SilenceNeverTurnsDenormal) {
    FilterRig rig(path());
    rig.run(0.01, [](int) { return 0.5f; });
    const auto out = rig.run(10.0, [](int) { return 0.0f; });
    for (float s : out) {
        ASSERT_NE(std::fpclassify(s), FP_SUBNORMAL);
    }
    for (const LadderFilter* f : {&rig.a, &rig.b}) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_NE(std::fpclassify(f->stage[k]), FP_SUBNORMAL);
            EXPECT_NE(std::fpclassify(f->stageInPrev[k]), FP_SUBNORMAL);
        }
    }
}

// A bad block (input or settings) must not poison the filter: once the input is finite again
// the output is finite, and the DC level comes back.
TEST_P(LadderFilterPaths, RecoversFromNonFiniteAndHugeInput) {
    struct Bad {
        const char* name;
        float sample;
        float resonance;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Bad bads[] = {
        {"NaN input", nan, 0.0f},     {"+inf input", inf, 0.0f},     {"-inf input", -inf, 0.0f},
        {"1e30 input", 1e30f, 0.0f},  {"-1e30 input", -1e30f, 0.0f}, {"NaN resonance", 0.1f, nan},
        {"inf resonance", 0.1f, inf},
    };
    for (int mode = LadderFilter::kLp24; mode <= LadderFilter::kHp12; ++mode) {
        for (const Bad& bad : bads) {
            SCOPED_TRACE(std::string(bad.name) + ", mode " + std::to_string(mode));
            FilterRig rig(path());
            rig.each([&](LadderFilter& f) {
                f.mode = mode;
                f.setResonance(bad.resonance);
            });
            rig.run(0.05, [&](int) { return bad.sample; });
            rig.each([&](LadderFilter& f) { f.setResonance(0.0f); });
            std::vector<float> outB;
            const auto out = rig.run(
                0.5, [](int) { return 0.1f; }, &outB);
            for (size_t i = 0; i < out.size(); ++i) {
                ASSERT_TRUE(std::isfinite(out[i])) << i;
                ASSERT_TRUE(std::isfinite(outB[i])) << i;
            }
            if (mode == LadderFilter::kLp24) {
                EXPECT_NEAR(mean(out, out.size() / 2), 0.1, 0.0002);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LadderFilterPaths,
                         ::testing::Values(VectorUnit::kScalar, VectorUnit::kSse2, VectorUnit::kAvx2,
                                           VectorUnit::kAvx512),
                         [](const ::testing::TestParamInfo<VectorUnit::Level>& p) {
                             return p.param == VectorUnit::kScalar ? std::string("Single")
                                                                   : std::string(VectorUnit::name(p.param));
                         });

// A moving-cutoff saw at resonance 0.7, a different phase and resonance in every lane.
struct LaneSweep {
    static constexpr int kBlocks = 600;
    // Output of every lane, block after block, for `voices` voices at an instruction set.
    static std::vector<float> run(VectorUnit::Level level, int voices, int mode, bool warm) {
        std::vector<LadderFilter> filters(static_cast<size_t>(voices));
        std::vector<LadderFilter*> lanes;
        for (int j = 0; j < voices; ++j) {
            LadderFilter& f = filters[static_cast<size_t>(j)];
            f.init(kRate);
            f.mode = mode;
            f.warm = warm;
            f.setResonance(0.7f + 0.02f * static_cast<float>(j));
            lanes.push_back(&f);
        }
        FilterNoiseSeed seed;
        for (LadderFilter& f : filters) f.setNoiseSeed(&seed);
        const int stride = VectorUnit::lanes(level) * LaneKernels::vectorsFor(level, voices);
        alignas(64) float block[kBlock * LaneKernels::kMaxLanes] = {};
        std::vector<float> out;
        for (int b = 0; b < kBlocks; ++b) {
            for (int j = 0; j < voices; ++j)
                filters[static_cast<size_t>(j)].setCutoffTarget(static_cast<float>(6.0 + 3.0 * std::sin(b * 0.03 + j)));
            for (int k = 0; k < kBlock; ++k)
                for (int j = 0; j < stride; ++j) {
                    const double t = (b * kBlock + k) * (0.01 + 0.002 * j);
                    block[k * stride + j] = j < voices ? static_cast<float>(0.8 * (t - std::floor(t) - 0.5)) : 0.0f;
                }
            LadderFilter::processLanes(level, block, stride, lanes.data(), voices, kBlock);
            for (int k = 0; k < kBlock; ++k)
                for (int j = 0; j < voices; ++j) out.push_back(block[k * stride + j]);
        }
        return out;
    }
};

// Every instruction set, with table reads by loads or by gathers, gives the same samples: the
// same single-precision operations in the same order in every lane.
TEST(LadderFilterLanes, EveryInstructionSetGivesTheSameSamples) {
    for (int mode : {LadderFilter::kLp24, LadderFilter::kHp12}) {
        for (int voices : {2, 5, 12}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(voices) + " voices");
            const std::vector<float> reference =
                LaneSweep::run(VectorUnit::kSse2, voices, mode, mode == LadderFilter::kHp12);
            // Eight lanes have two builds: AVX2's, and one with AVX-512's registers where the
            // processor has them.
            struct Build {
                VectorUnit::Level lanes, cap;
                const char* name;
            };
            const Build builds[] = {{VectorUnit::kAvx2, VectorUnit::kAvx2, "avx2"},
                                    {VectorUnit::kAvx2, VectorUnit::kAvx512, "avx2 with avx512 registers"},
                                    {VectorUnit::kAvx512, VectorUnit::kAvx512, "avx512"}};
            for (const Build& build : builds) {
                if (VectorUnit::detected() < build.cap) continue;
                for (bool gather : {false, true}) {
                    SCOPED_TRACE(std::string(build.name) + (gather ? " gather" : " loads"));
                    LaneKernels::useHardwareGather(gather);
                    VectorUnit::limit(build.cap);
                    const std::vector<float> out =
                        LaneSweep::run(build.lanes, voices, mode, mode == LadderFilter::kHp12);
                    VectorUnit::limit(VectorUnit::kAvx512);
                    LaneKernels::useHardwareGather(false);
                    ASSERT_EQ(out.size(), reference.size());
                    EXPECT_EQ(std::memcmp(out.data(), reference.data(), sizeof(float) * out.size()), 0);
                }
            }
        }
    }
}

// The lane kernel differs from the single-voice one only in rounding: single-precision states
// and the table read from the entry below instead of the nearest one. On a moving-cutoff saw at
// resonance 0.7 that stays within 1e-3 (about -60 dB) in every response.
TEST(LadderFilterLanes, AgreesWithTheSingleVoiceKernel) {
    for (int mode = LadderFilter::kLp24; mode <= LadderFilter::kHp12; ++mode) {
        for (bool warm : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (warm ? " warm" : " clean"));
            FilterRig single(VectorUnit::kScalar), lanes(VectorUnit::detected());
            for (FilterRig* rig : {&single, &lanes})
                rig->each([&](LadderFilter& f) {
                    f.mode = mode;
                    f.warm = warm;
                    f.setResonance(0.7f);
                });
            std::uint32_t phase = 0;
            double worst = 0.0;
            for (int block = 0; block < 4000; ++block) {
                const float octaves = static_cast<float>(6.0 + 3.0 * std::sin(block * 0.01));
                for (FilterRig* rig : {&single, &lanes})
                    rig->each([&](LadderFilter& f) { f.setCutoffTarget(octaves); });
                std::vector<float> in(kBlock);
                for (int i = 0; i < kBlock; ++i) {
                    phase += 40000000u;
                    in[i] = 0.8f * static_cast<float>(static_cast<std::int32_t>(phase) / 2147483648.0);
                }
                std::vector<float> sb, lb;
                const auto s = single.run(
                    static_cast<double>(kBlock) / kRate, [&](int i) { return in[i]; }, &sb);
                const auto l = lanes.run(
                    static_cast<double>(kBlock) / kRate, [&](int i) { return in[i]; }, &lb);
                for (int i = 0; i < kBlock; ++i)
                    worst = std::max({worst, static_cast<double>(std::fabs(s[i] - l[i])),
                                      static_cast<double>(std::fabs(sb[i] - lb[i]))});
            }
            EXPECT_LT(worst, 1e-3);
            RecordProperty("worst" + std::to_string(mode) + (warm ? "w" : "c"), std::to_string(worst));
        }
    }
}

// Without the vector unit the lanes run one by one through processBlock with the first
// filter's settings, which the other filters keep as their own afterwards.
TEST(LadderFilterLanes, FallBackToSingleVoiceWithoutTheVectorUnit) {
    LadderFilter a, b, refA, refB;
    for (LadderFilter* f : {&a, &b, &refA, &refB}) f->init(kRate);
    a.mode = refA.mode = refB.mode = LadderFilter::kHp12;
    b.mode = LadderFilter::kLp24;  // ignored: the first filter's mode is used for both
    std::vector<float> data(2 * kBlock), rx(kBlock), ry(kBlock);
    for (int i = 0; i < kBlock; ++i) data[2 * i] = data[2 * i + 1] = rx[i] = ry[i] = std::sin(0.2f * i);
    LadderFilter* lanes[2] = {&a, &b};
    LadderFilter::processLanes(VectorUnit::kScalar, data.data(), 2, lanes, 2, kBlock);
    refA.processBlock(rx.data(), kBlock);
    refB.processBlock(ry.data(), kBlock);
    for (int i = 0; i < kBlock; ++i) {
        EXPECT_EQ(data[2 * i], rx[i]) << i;
        EXPECT_EQ(data[2 * i + 1], ry[i]) << i;
    }
    EXPECT_EQ(b.mode, LadderFilter::kLp24);
}

}  // namespace

// The lane paths draw a block's noise with fill(), four runs of the sequence at once; the
// values and the seed left behind must be those of one call of next() per value, for every
// length around the runs' width.
TEST(FilterNoiseSeed, FillGivesTheValuesOfNextInTurn) {
    for (int count : {0, 1, 3, 4, 5, 7, 8, 9, 64, 130}) {
        SCOPED_TRACE(count);
        FilterNoiseSeed stepped, filled;
        stepped.seed = filled.seed = 0x9e3779b9u;  // any state, not only the start
        std::vector<float> want(static_cast<std::size_t>(count)), got(static_cast<std::size_t>(count) + 1, 7.0f);
        for (float& x : want) x = stepped.next();
        filled.fill(got.data(), count);
        EXPECT_TRUE(want.empty() || std::memcmp(want.data(), got.data(), sizeof(float) * want.size()) == 0);
        EXPECT_EQ(got.back(), 7.0f);  // nothing written past the count
        EXPECT_EQ(filled.seed, stepped.seed);
    }
}
