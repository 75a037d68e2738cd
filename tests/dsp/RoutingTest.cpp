// tests/dsp/RoutingTest.cpp: the five filter/shaper orders, for one voice and for a pair.
#include "dsp/Routing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/LadderFilter.h"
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

// A pair gives each voice what the single-voice routing gives it: exactly without the vector
// unit (two single-voice calls), within the paired kernel's rounding tolerance with it.
TEST(Routing, PairMatchesTwoSingleVoices) {
    for (bool vector : {false, true}) {
        for (const OrderCase& c : kOrders) {
            SCOPED_TRACE(std::string(c.name) + (vector ? " (vector)" : " (scalar)"));
            Stage pairA, pairB, singleA, singleB;
            for (Stage* s : {&pairA, &singleA}) s->a.setResonance(0.2f);  // the voices differ
            VectorUnit::allow(vector);
            double worst = 0.0;
            for (int block = 0; block < 20; ++block) {
                std::vector<float> a = input(block, 0.8f), b = input(block + 7, -0.5f);
                std::vector<float> ra = a, rb = b;
                Routing::processPair(c.order, a.data(), pairA.voice(), b.data(), pairB.voice(), kBlock);
                Routing::process(c.order, ra.data(), singleA.voice(), kBlock);
                Routing::process(c.order, rb.data(), singleB.voice(), kBlock);
                for (int i = 0; i < kBlock; ++i)
                    worst = std::max({worst, std::fabs(double(a[i]) - ra[i]), std::fabs(double(b[i]) - rb[i])});
            }
            VectorUnit::allow(true);
            EXPECT_LE(worst, vector ? 1e-3 : 0.0);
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
