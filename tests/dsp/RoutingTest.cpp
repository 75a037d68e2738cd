// tests/dsp/RoutingTest.cpp: the five filter/shaper orders, for one voice and for voices in lanes.
#include "dsp/Routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/LadderFilter.h"
#include "dsp/LaneKernels.h"
#include "dsp/Shaper.h"
#include "dsp/VectorUnit.h"

namespace {

constexpr int kBlock = 32;

// One voice's stage, set up so that every order sounds different: a bright high-pass A, a
// resonant low-pass B and an asymmetric clipper.
struct Stage {
    LadderFilter a, b;
    Shaper shaper;
    std::vector<float> work = std::vector<float>(kBlock);

    Stage() {
        buildShaperTables();
        for (LadderFilter* f : {&a, &b}) f->init(88200);
        a.mode = LadderFilter::kHp12;
        a.setCutoffNow(8.0f);
        a.setCutoffTarget(8.0f);
        b.mode = LadderFilter::kLp24;
        b.setResonance(0.4f);
        b.setCutoffTarget(6.0f);
        shaper.mode = Shaper::kDiode;
        shaper.drive = 3.0f;
    }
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

std::vector<float> input(int block, float scale) {
    std::vector<float> x(kBlock);
    for (int i = 0; i < kBlock; ++i) x[i] = scale * std::sin(0.07f * (block * kBlock + i));
    return x;
}

struct OrderCase { const char* name; std::int32_t order; const char* steps; };
const OrderCase kOrders[] = {
    {"A->S->B", Routing::kASB, "ASB"},
    {"S->A->B", Routing::kSAB, "SAB"},
    {"A->B->S", Routing::kABS, "ABS"},
    {"S->(A+B)", Routing::kSParallelAB, "S|"},
    {"(A+B)->S", Routing::kParallelABS, "|S"},
    {"below the range: first order", -2, "ASB"},
    {"above the range: last order", 9, "|S"},
};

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
    for (VectorUnit::Level level : {VectorUnit::kScalar, VectorUnit::kSse2, VectorUnit::kAvx2, VectorUnit::kAvx512}) {
        if (VectorUnit::detected() < level) continue;
        for (const OrderCase& c : kOrders) {
            SCOPED_TRACE(std::string(c.name) + " (" + VectorUnit::name(level) + ")");
            Stage lanes[kVoices], single[kVoices];
            lanes[0].a.setResonance(0.2f);  // the voices differ
            single[0].a.setResonance(0.2f);
            const int stride = level == VectorUnit::kScalar ? kVoices : VectorUnit::lanes(level) * LaneKernels::vectorsFor(level, kVoices);
            LadderFilter* filtersA[kVoices];
            LadderFilter* filtersB[kVoices];
            for (int j = 0; j < kVoices; ++j) {
                filtersA[j] = &lanes[j].a;
                filtersB[j] = &lanes[j].b;
            }
            alignas(64) float data[kBlock * LaneKernels::kMaxLanes];
            alignas(64) float work[kBlock * LaneKernels::kMaxLanes];
            const RoutingLanes routing{filtersA, filtersB, lanes[0].shaper, work, kVoices, stride};
            double worst = 0.0;
            for (int block = 0; block < 20; ++block) {
                std::vector<float> x[kVoices];
                for (int j = 0; j < kVoices; ++j) x[j] = input(block + 7 * j, 0.8f - 0.3f * j);
                for (int k = 0; k < kBlock; ++k)
                    for (int j = 0; j < stride; ++j) data[k * stride + j] = j < kVoices ? x[j][static_cast<size_t>(k)] : 0.0f;
                Routing::processLanes(c.order, level, data, routing, kBlock);
                for (int j = 0; j < kVoices; ++j) {
                    Routing::process(c.order, x[j].data(), single[j].voice(), kBlock);
                    for (int k = 0; k < kBlock; ++k)
                        worst = std::max(worst, std::fabs(double(data[k * stride + j]) - x[j][static_cast<size_t>(k)]));
                }
            }
            EXPECT_LE(worst, level == VectorUnit::kScalar ? 0.0 : 1e-3);
        }
    }
}

TEST(Routing, ParallelSumIsPlainAddition) {
    Stage s;
    s.a.mode = s.b.mode = LadderFilter::kOff;
    std::vector<float> x = input(0, 0.3f), shaped = x;
    s.shaper.processBlock(shaped.data(), kBlock);
    Routing::process(Routing::kSParallelAB, x.data(), s.voice(), kBlock);
    for (int i = 0; i < kBlock; ++i) EXPECT_EQ(x[i], 2.0f * shaped[i]) << i;
}

}  // namespace
