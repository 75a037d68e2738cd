// tests/dsp/RoutingTest.cpp: the five filter/shaper orders, for one voice and for voices in lanes.
#include "dsp/Routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/LadderFilter.h"
#include "dsp/LaneKernels.h"
#include "dsp/Shaper.h"
#include "dsp/VectorUnit.h"

namespace {

// Every buffer in these tests holds kBlock samples per voice, and the lane buffers hold kBlock
// rows of up to LaneKernels::kMaxLanes voices.
constexpr int kBlock = 32;

// One voice's stage, set up so that every order sounds different: a bright high-pass A, a
// resonant low-pass B and an asymmetric clipper.
struct Stage {
    LadderFilter a, b;
    Shaper shaper;
    // Scratch space of one block, handed to the routing as the voice's fourth member; it is sized
    // from kBlock, so a longer block passed to process would overrun it.
    std::vector<float> work = std::vector<float>(kBlock);

    // The shaper tables are built before any stage can shape. Both filters get the same init
    // argument, so a routed stage and its reference stage start from the same state.
    Stage() {
        buildShaperTables();
        for (LadderFilter* f : {&a, &b}) f->init(88200);
        a.mode = LadderFilter::kHp12;
        // A gets both a current and a target cutoff, while B only gets a target, so the two
        // filters start from different states and each order gives its own output.
        a.setCutoffNow(8.0f);
        a.setCutoffTarget(8.0f);
        b.mode = LadderFilter::kLp24;
        b.setResonance(0.4f);
        b.setCutoffTarget(6.0f);
        shaper.mode = Shaper::kDiode;
        shaper.drive = 3.0f;
    }
    // The voice holds this stage's filters, shaper and scratch buffer, so filter state carries
    // from one block to the next as long as the same Stage is used.
    RoutingVoice voice() { return {a, b, shaper, work.data()}; }

    // The order spelled out: A, B, S in series; '|' runs A on the buffer and B on a copy, then sums.
    void reference(const char* steps, float* x) {
        for (const char* c = steps; *c; ++c) {
            if (*c == 'A') a.processBlock(x, kBlock);
            if (*c == 'B') b.processBlock(x, kBlock);
            if (*c == 'S') shaper.processBlock(x, kBlock);
            if (*c == '|') {
                std::vector<float> copy(x, x + kBlock);
                a.processBlock(x, kBlock);
                b.processBlock(copy.data(), kBlock);
                for (int i = 0; i < kBlock; ++i) x[i] += copy[i];
            }
        }
    }
};

// The phase index is block * kBlock + i, so consecutive blocks continue one sine wave without a
// jump. For example, block 1 starts at sin(0.07 * 32) = sin(2.24). The scale argument sets the
// amplitude.
std::vector<float> input(int block, float scale) {
    std::vector<float> x(kBlock);
    for (int i = 0; i < kBlock; ++i) x[i] = scale * std::sin(0.07f * (block * kBlock + i));
    return x;
}

// The name is used for tracing, the order is the value passed to Routing, and the steps are the
// spelled-out reference that reference() runs.
struct OrderCase {
    const char* name;
    std::int32_t order;
    const char* steps;
};
// The last two rows expect out-of-range orders to be clamped: -2 must behave like A->S->B and 9
// like (A+B)->S.
const OrderCase kOrders[] = {
    {"A->S->B", Routing::kASB, "ASB"},         {"S->A->B", Routing::kSAB, "SAB"},
    {"A->B->S", Routing::kABS, "ABS"},         {"S->(A+B)", Routing::kSParallelAB, "S|"},
    {"(A+B)->S", Routing::kParallelABS, "|S"}, {"below the range: first order", -2, "ASB"},
    {"above the range: last order", 9, "|S"},
};

// Two fresh stages run side by side for 20 blocks, so filter state built up over earlier blocks is
// tested too. The vector == demands bit-equal samples, so any change in the order of float
// operations fails the test.
TEST(Routing, AppliesTheChosenOrder) {
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        Stage routed, expected;
        for (int block = 0; block < 20; ++block) {
            std::vector<float> x = input(block, 0.8f), y = x;
            Routing::process(c.order, x.data(), routed.voice(), kBlock);
            expected.reference(c.steps, y.data());
            ASSERT_EQ(x, y) << "block " << block;
        }
    }
}

// Voices in lanes get what the single-voice routing gives each of them: exactly without the
// vector unit (one voice at a time), within the lane kernel's rounding tolerance with it, on
// every instruction set the processor has. Five voices, so lanes beyond the first vector and
// idle lanes are both in play.
TEST(Routing, LanesMatchSingleVoices) {
    constexpr int kVoices = 5;
    // A level above what VectorUnit::detected() reports is skipped; the scalar run compares
    // against single voices exactly.
    for (VectorUnit::Level level : {VectorUnit::kScalar, VectorUnit::kSse2, VectorUnit::kAvx2, VectorUnit::kAvx512}) {
        if (VectorUnit::detected() < level) continue;
        for (const OrderCase& c : kOrders) {
            SCOPED_TRACE(std::string(c.name) + " (" + VectorUnit::name(level) + ")");
            Stage lanes[kVoices], single[kVoices];
            // Only voice 0's filter A gets a different resonance. It is changed in both sets, so
            // every lane still has an identical single-voice twin.
            lanes[0].a.setResonance(0.2f);  // the voices differ
            single[0].a.setResonance(0.2f);
            // Without a vector unit the voices are packed at stride kVoices. Otherwise the stride
            // is rounded up to whole vectors. For example, 4 lanes and two vectors would give a
            // stride of 8, leaving lanes 5 to 7 idle.
            const int stride = level == VectorUnit::kScalar
                                   ? kVoices
                                   : VectorUnit::lanes(level) * LaneKernels::vectorsFor(level, kVoices);
            LadderFilter* filtersA[kVoices];
            LadderFilter* filtersB[kVoices];
            for (int j = 0; j < kVoices; ++j) {
                filtersA[j] = &lanes[j].a;
                filtersB[j] = &lanes[j].b;
            }
            // Sample k of voice j sits at k * stride + j. The 64-byte alignment suits the widest
            // vector loads.
            alignas(64) float data[kBlock * LaneKernels::kMaxLanes];
            alignas(64) float work[kBlock * LaneKernels::kMaxLanes];
            // All voices share lanes[0].shaper. Every Stage's shaper has the same settings, so
            // using one is equivalent to using each voice's own.
            const RoutingLanes routing{filtersA, filtersB, lanes[0].shaper, work, kVoices, stride};
            double worst = 0.0;
            for (int block = 0; block < 20; ++block) {
                std::vector<float> x[kVoices];
                // Each voice gets its own phase (block + 7 * j) and amplitude (0.8 - 0.3 * j).
                // Voice 4 therefore gets -0.4, an inverted wave.
                for (int j = 0; j < kVoices; ++j) x[j] = input(block + 7 * j, 0.8f - 0.3f * j);
                // The buffer is interleaved, and idle lanes past kVoices are filled with zeros.
                for (int k = 0; k < kBlock; ++k)
                    for (int j = 0; j < stride; ++j)
                        data[k * stride + j] = j < kVoices ? x[j][static_cast<size_t>(k)] : 0.0f;
                Routing::processLanes(c.order, level, data, routing, kBlock);
                for (int j = 0; j < kVoices; ++j) {
                    // Each single voice is processed in place. Its output is then compared with
                    // lane j of the same sample.
                    Routing::process(c.order, x[j].data(), single[j].voice(), kBlock);
                    for (int k = 0; k < kBlock; ++k)
                        worst = std::max(worst, std::fabs(double(data[k * stride + j]) - x[j][static_cast<size_t>(k)]));
                }
            }
            // The scalar path must match exactly, while vector paths may differ by up to 1e-3.
            EXPECT_LE(worst, level == VectorUnit::kScalar ? 0.0 : 1e-3);
        }
    }
}

// With a vector unit the whole stage runs in one sample loop; it must give exactly what the
// separate passes give (filter A across the lanes, the shaper over every lane, filter B), in
// every order, with every shaper curve and with either filter off.
TEST(Routing, OneLoopEqualsSeparatePasses) {
    // Ten voices require more than one vector on every level.
    constexpr int kVoices = 10;
    struct Case {
        int shaper;
        int modeA;
        int modeB;
    };
    // Together the cases cover six shaper modes, filter modes with differing types, and A off, B
    // off and both off.
    const Case cases[] = {
        {Shaper::kOff, LadderFilter::kHp12, LadderFilter::kLp24},
        {Shaper::kTransistor, LadderFilter::kLp24, LadderFilter::kLp24},
        {Shaper::kDiode, LadderFilter::kBp24, LadderFilter::kLp12},
        {Shaper::kClip, LadderFilter::kLp24, LadderFilter::kOff},
        {Shaper::kSine, LadderFilter::kOff, LadderFilter::kBp12},
        {Shaper::kRectified, LadderFilter::kOff, LadderFilter::kOff},
    };
    // There is no scalar level here, because only the vector path runs the single sample loop.
    for (VectorUnit::Level level : {VectorUnit::kSse2, VectorUnit::kAvx2, VectorUnit::kAvx512}) {
        if (VectorUnit::detected() < level) continue;
        for (const Case& c : cases) {
            // This loop relies on the five orders being consecutive integers from kASB to
            // kParallelABS.
            for (int order = Routing::kASB; order <= Routing::kParallelABS; ++order) {
                SCOPED_TRACE(std::string(VectorUnit::name(level)) + ", shaper " + std::to_string(c.shaper) +
                             ", order " + std::to_string(order));
                Stage loop[kVoices], passes[kVoices];
                // All filters of one set draw from one seed. Equal seeds at the end show that both
                // paths drew noise the same number of times.
                FilterNoiseSeed loopSeed, passSeed;  // one sequence per instance, as in the engine
                LadderFilter* aLoop[kVoices];
                LadderFilter* bLoop[kVoices];
                LadderFilter* aPass[kVoices];
                LadderFilter* bPass[kVoices];
                for (int j = 0; j < kVoices; ++j) {
                    for (Stage* s : {&loop[j], &passes[j]}) {
                        s->a.mode = c.modeA;
                        s->b.mode = c.modeB;
                        // Resonance rises with the voice: voice 0 gets 0 and voice 9 gets 0.9.
                        s->a.setResonance(0.1f * j);
                        s->shaper.mode = c.shaper;
                        s->a.setNoiseSeed(s == &loop[j] ? &loopSeed : &passSeed);
                        s->b.setNoiseSeed(s == &loop[j] ? &loopSeed : &passSeed);
                    }
                    aLoop[j] = &loop[j].a, bLoop[j] = &loop[j].b;
                    aPass[j] = &passes[j].a, bPass[j] = &passes[j].b;
                }
                // The stride covers every active voice rounded up to whole vectors; lanes at or
                // above kVoices stay idle.
                const int stride = VectorUnit::lanes(level) * LaneKernels::vectorsFor(level, kVoices);
                // x goes through the single loop and y through the separate passes. copy holds the
                // parallel B branch, and work is the routing's scratch space.
                alignas(64) float x[kBlock * LaneKernels::kMaxLanes], y[kBlock * LaneKernels::kMaxLanes];
                alignas(64) float work[kBlock * LaneKernels::kMaxLanes], copy[kBlock * LaneKernels::kMaxLanes];
                const RoutingLanes routing{aLoop, bLoop, loop[0].shaper, work, kVoices, stride};
                // n counts idle lanes as well, so the separate shaper pass also runs over their
                // zeros.
                const int n = kBlock * stride;
                bool same = true;
                for (int block = 0; block < 20; ++block) {
                    // Both buffers get the same input. Amplitude falls with j, from 1.5 down to
                    // -0.3 for voice 9, and frequency scales with j + 1.
                    for (int k = 0; k < kBlock; ++k)
                        for (int j = 0; j < stride; ++j)
                            x[k * stride + j] = y[k * stride + j] =
                                j < kVoices ? (1.5f - 0.2f * j) * std::sin(0.05f * (block * kBlock + k) * (j + 1))
                                            : 0.0f;
                    Routing::processLanes(order, level, x, routing, kBlock);
                    auto filterA = [&](float* d) {
                        LadderFilter::processLanes(level, d, stride, aPass, kVoices, kBlock);
                    };
                    auto filterB = [&](float* d) {
                        LadderFilter::processLanes(level, d, stride, bPass, kVoices, kBlock);
                    };
                    // The shaper works sample by sample, so one processBlock call over the
                    // interleaved buffer shapes every lane with the shared settings.
                    auto shape = [&] { passes[0].shaper.processBlock(y, n); };
                    auto parallel = [&] {
                        std::copy(y, y + n, copy);
                        filterA(y);
                        filterB(copy);
                        for (int i = 0; i < n; ++i) y[i] += copy[i];
                    };
                    // The default branch serves kParallelABS, the only order left in the loop's
                    // range.
                    switch (order) {
                        case Routing::kASB: filterA(y), shape(), filterB(y); break;
                        case Routing::kSAB: shape(), filterA(y), filterB(y); break;
                        case Routing::kABS: filterA(y), filterB(y), shape(); break;
                        case Routing::kSParallelAB: shape(), parallel(); break;
                        default: parallel(), shape(); break;
                    }
                    // memcmp compares bit patterns, so a differing NaN or sign of zero also counts
                    // as a mismatch. Only active voices are checked.
                    for (int k = 0; k < kBlock; ++k)
                        for (int j = 0; j < kVoices; ++j)
                            same = same && std::memcmp(&x[k * stride + j], &y[k * stride + j], sizeof(float)) == 0;
                }
                EXPECT_TRUE(same);
                // After 20 blocks the filters' internal stages must also match bit for bit, not
                // just their outputs.
                for (int j = 0; j < kVoices; ++j) {
                    EXPECT_EQ(std::memcmp(loop[j].a.stage, passes[j].a.stage, sizeof loop[j].a.stage), 0);
                    EXPECT_EQ(std::memcmp(loop[j].b.stage, passes[j].b.stage, sizeof loop[j].b.stage), 0);
                }
                EXPECT_EQ(loopSeed.seed, passSeed.seed);
            }
        }
    }
}

// With both filters off, each parallel branch passes the shaped signal unchanged, so the sum must
// be exactly twice the shaped sample. Doubling a float is exact, which allows EXPECT_EQ.
TEST(Routing, ParallelSumIsPlainAddition) {
    Stage s;
    s.a.mode = s.b.mode = LadderFilter::kOff;
    std::vector<float> x = input(0, 0.3f), shaped = x;
    s.shaper.processBlock(shaped.data(), kBlock);
    Routing::process(Routing::kSParallelAB, x.data(), s.voice(), kBlock);
    for (int i = 0; i < kBlock; ++i) EXPECT_EQ(x[i], 2.0f * shaped[i]) << i;
}

}  // namespace

// The voice bank asks for the warm amplifier's curve at the end of the stage (warmAfter). On
// every path, with or without a vector unit and with one filter or both, it must give what
// the amplifier's own warm pass gives at unit gain, bit for bit, huge and NaN samples included.
TEST(Routing, WarmCurveAfterTheStageIsTheAmplifiers) {
    constexpr int kVoices = 6;
    for (VectorUnit::Level level : {VectorUnit::kScalar, VectorUnit::kSse2, VectorUnit::kAvx2, VectorUnit::kAvx512}) {
        // Even the scalar level needs SSE2, because the reference amplifier pass and the lane
        // layout use at least SSE2.
        if (VectorUnit::detected() < std::max(level, VectorUnit::kSse2)) continue;
        for (int modeB : {LadderFilter::kLp24, LadderFilter::kOff}) {
            SCOPED_TRACE(std::string(VectorUnit::name(level)) +
                         (modeB == LadderFilter::kOff ? ", one filter" : ", two filters"));
            Stage warm[kVoices], plain[kVoices];
            LadderFilter* aWarm[kVoices];
            LadderFilter* bWarm[kVoices];
            LadderFilter* aPlain[kVoices];
            LadderFilter* bPlain[kVoices];
            for (int j = 0; j < kVoices; ++j) {
                warm[j].b.mode = plain[j].b.mode = modeB;
                aWarm[j] = &warm[j].a, bWarm[j] = &warm[j].b, aPlain[j] = &plain[j].a, bPlain[j] = &plain[j].b;
            }
            // The scalar level is raised to the SSE2 layout, for the stride and for the amplifier
            // kernel alike.
            const VectorUnit::Level lanes = std::max(level, VectorUnit::kSse2);
            const int stride = VectorUnit::lanes(lanes) * LaneKernels::vectorsFor(lanes, kVoices);
            alignas(64) float x[kBlock * LaneKernels::kMaxLanes], y[kBlock * LaneKernels::kMaxLanes];
            alignas(64) float work[kBlock * LaneKernels::kMaxLanes];
            // The final true asks the routing to apply the warm curve at the end of the stage. The
            // second set runs without it.
            const RoutingLanes withCurve{aWarm, bWarm, warm[0].shaper, work, kVoices, stride, true};
            const RoutingLanes without{aPlain, bPlain, plain[0].shaper, work, kVoices, stride, false};
            for (int block = 0; block < 8; ++block) {
                // Every lane is filled, idle lanes included, with a wave that runs on across
                // blocks.
                for (int i = 0; i < kBlock * stride; ++i)
                    x[i] = y[i] = 2.5f * std::sin(0.37f * (block * kBlock * stride + i));
                // Sample 0 of voice 5 is 1e30 in every block except block 3, where it is NaN.
                x[5] = y[5] = block == 3 ? std::nanf("") : 1e30f;
                Routing::processLanes(Routing::kASB, level, x, withCurve, kBlock);
                Routing::processLanes(Routing::kASB, level, y, without, kBlock);
                // The reference adds the amplifier's warm pass after the plain routing. It runs
                // over all stride lanes at a constant gain of 1 (start 1, step 0).
                LaneKernels::AmpJob amp;
                amp.data = y;
                amp.stride = stride;
                amp.count = kBlock;
                amp.warm = true;
                for (int j = 0; j < stride; ++j) amp.start[j] = 1.0f, amp.step[j] = 0.0f;
                LaneKernels::runAmp(lanes, amp);
                for (int k = 0; k < kBlock; ++k)
                    for (int j = 0; j < kVoices; ++j)
                        ASSERT_EQ(std::memcmp(&x[k * stride + j], &y[k * stride + j], sizeof(float)), 0)
                            << "block " << block << ", sample " << k << ", voice " << j;
            }
        }
    }
}
