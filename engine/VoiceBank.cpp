// engine/VoiceBank.cpp: grouping, interleaving and the lane pass of the voice bank.
#include "engine/VoiceBank.h"

#include <emmintrin.h>

#include <algorithm>

#include "dsp/Routing.h"

VoiceBank::VoiceBank() : VoiceBank(VectorUnit::level()) {}

VoiceBank::VoiceBank(VectorUnit::Level level) : isa(level) {}

VoiceBank::Plan VoiceBank::planFor(VectorUnit::Level level, int voices, bool oneFilter) {
    // The filters are bound by the latency of their table reads, not by arithmetic, so what
    // counts is the sample loops a group needs. Measured (bench/FilterBench, voice-samples per
    // second): up to eight voices, one or two four-lane vectors beat one wider vector with idle
    // lanes; above eight, sixteen AVX-512 lanes beat two AVX2 vectors, which beat three SSE2.
    // With one filter on, the chain steps all vectors interleaved (quorvelan-cpubench, "Init
    // Saw" at twelve voices): on AVX2 processors three four-lane vectors, with no idle lanes,
    // beat two eight-lane ones by 2-7 %; with AVX-512's registers two eight-lane vectors do as
    // well as three, and above twelve voices two eight-lane vectors win.
    if (oneFilter && voices > 8 && voices <= 12 && level == VectorUnit::kAvx2) return {VectorUnit::kSse2, 3};
    if (oneFilter && voices > 8 && level >= VectorUnit::kAvx2) return {VectorUnit::kAvx2, 2};
    if (voices > 8 && level >= VectorUnit::kAvx2) return {level, LaneKernels::vectorsFor(level, voices)};
    return {VectorUnit::kSse2, LaneKernels::vectorsFor(VectorUnit::kSse2, voices)};
}

void VoiceBank::render(Voice* const* voices, int count, float* const* outs, int n, const float* ext) noexcept {
    n = std::clamp(n, 0, Voice::kMaxBlock);
    if (isa < VectorUnit::kSse2) {
        for (int j = 0; j < count; ++j) voices[j]->render(outs[j], n, ext);
        return;
    }
    // Voices of the first one's parameter set go together; others (never in one engine) alone.
    Voice* group[LaneKernels::kMaxLanes];
    float* groupOut[LaneKernels::kMaxLanes];
    int m = 0;
    const VoiceParams* shared = count > 0 ? &voices[0]->settings() : nullptr;
    for (int j = 0; j < count; ++j) {
        if (&voices[j]->settings() != shared) {
            voices[j]->render(outs[j], n, ext);
            continue;
        }
        group[m] = voices[j];
        groupOut[m] = outs[j];
        if (++m == LaneKernels::kMaxLanes) {
            renderGroup(group, m, groupOut, n, ext);
            m = 0;
        }
    }
    // One voice takes its own (reference) path, which is as fast, unless both filters run in
    // the order A->S->B: then the lanes step A one sample ahead of B, two chains of table reads
    // side by side, which measured 30 % faster for a lone voice.
    if (m == 1 && !stepsFiltersTogether(group[0]->settings())) group[0]->render(groupOut[0], n, ext);
    else if (m > 0) renderGroup(group, m, groupOut, n, ext);
}

bool VoiceBank::stepsFiltersTogether(const VoiceParams& p) {
    auto on = [&](int j) {
        return std::clamp<std::int32_t>(p.filterMode[j], LadderFilter::kLp24, LadderFilter::kOff) != LadderFilter::kOff;
    };
    return std::clamp<std::int32_t>(p.routing, Routing::kASB, Routing::kParallelABS) == Routing::kASB && on(0) && on(1);
}

void VoiceBank::renderGroup(Voice* const* voices, int count, float* const* outs, int n, const float* ext) noexcept {
    const VoiceParams& p = voices[0]->settings();
    auto off = [&](int j) {
        return std::clamp<std::int32_t>(p.filterMode[j], LadderFilter::kLp24, LadderFilter::kOff) == LadderFilter::kOff;
    };
    const Plan plan = planFor(isa, count, off(0) != off(1));
    const int stride = VectorUnit::lanes(plan.level) * plan.vectors;
    // The warm amplifier's curve runs in the filters' sample loop, where its table reads fill
    // time the filters' chains leave idle; the amplifier pass then only applies the gains.
    const bool warm = p.ampWarm != 0;
    auto chain = [&] {
        LadderFilter* filtersA[LaneKernels::kMaxLanes];
        LadderFilter* filtersB[LaneKernels::kMaxLanes];
        for (int j = 0; j < count; ++j) {
            const RoutingVoice stage = voices[j]->chainStage();
            filtersA[j] = &stage.filterA;
            filtersB[j] = &stage.filterB;
        }
        interleave(voices, count, stride, n);
        const RoutingLanes lanes{filtersA, filtersB, voices[0]->chainStage().shaper, work, count, stride, warm};
        Routing::processLanes(p.routing, plan.level, data, lanes, n);
    };
    auto amplifiers = [&] {
        if (n <= 0) return;
        // The amplifiers in the same lanes, each voice's samples written out of the rows.
        LaneKernels::AmpJob amp;
        amp.data = data;
        amp.stride = stride;
        amp.count = n;
        amp.warm = false;  // the curve ran with the filters
        amp.outs = outs;
        amp.voices = count;
        for (int j = 0; j < count; ++j) voices[j]->amplifierRamp(n, amp.start[j], amp.step[j]);
        LaneKernels::runAmp(plan.level, amp);
    };
    Voice::renderBlock(voices, count, n, ext, chain, amplifiers);
}

void VoiceBank::interleave(Voice* const* voices, int count, int stride, int n) noexcept {
    // Four samples of four voices at a time, turned into four rows of four lanes; lanes past
    // the last voice filter silence.
    const __m128 zero = _mm_setzero_ps();
    for (int j = 0; j < stride; j += 4) {
        const float* from[4];
        for (int v = 0; v < 4; ++v) from[v] = j + v < count ? voices[j + v]->mixed() : nullptr;
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            __m128 r0 = from[0] ? _mm_load_ps(from[0] + k) : zero;
            __m128 r1 = from[1] ? _mm_load_ps(from[1] + k) : zero;
            __m128 r2 = from[2] ? _mm_load_ps(from[2] + k) : zero;
            __m128 r3 = from[3] ? _mm_load_ps(from[3] + k) : zero;
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_store_ps(data + k * stride + j, r0);
            _mm_store_ps(data + (k + 1) * stride + j, r1);
            _mm_store_ps(data + (k + 2) * stride + j, r2);
            _mm_store_ps(data + (k + 3) * stride + j, r3);
        }
        for (; k < n; ++k)
            for (int v = 0; v < 4; ++v) data[k * stride + j + v] = from[v] ? from[v][k] : 0.0f;
    }
}
