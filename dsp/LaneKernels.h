// dsp/LaneKernels.h: the ladder filter across the lanes of vectors: one voice per lane, up to
// sixteen voices per call, on the widest instruction set the processor offers (VectorUnit).
// The voices' samples are interleaved: sample k of lane j sits at data[k * stride + j].
// Each instruction set's kernel is compiled from one source over its own lane type
// (LadderLaneKernel.inc) in a file of its own, built for that set only and called only
// after run-time detection, so the rest of the library runs on any processor.
#pragma once

#include <cstdint>

#include "dsp/Routing.h"
#include "dsp/VectorUnit.h"

namespace LaneKernels {

constexpr int kMaxLanes = 16;   // voices per call
constexpr int kMaxVectors = 4;  // vectors stepped together in one sample loop

// One ladder per lane for a block. States are in table units; the kernels read them, run the
// block and write them back unclamped, with g and k as they stand after the block (so a
// longer block can run in pieces).
struct LadderLanes {
    float inGain = 0.0f;                      // drive into the ladder
    float weights[5] = {};                    // response over (u, y1, y2, y3, y4), output gain included
    alignas(64) float g[kMaxLanes] = {};      // stage gain at the block's start, per lane
    alignas(64) float gStep[kMaxLanes] = {};  // its step per sample
    alignas(64) float k[kMaxLanes] = {};      // feedback gain at the block's start
    alignas(64) float kStep[kMaxLanes] = {};
    // y1..y4, the four stages' previous saturated inputs, and the previous T(y4).
    alignas(64) float state[9][kMaxLanes] = {};
};

// One ladder over interleaved samples, filtered in place.
struct LadderJob {
    float* data = nullptr;         // 64-byte aligned
    int stride = 0;                // lanes per sample: vectors x lanes per vector
    int count = 0;                 // samples per lane
    const float* noise = nullptr;  // 2 x count values: the two noise terms of each sample
    LadderLanes filter;
};

// A voice's whole filter/shaper stage in one sample loop: filter A, the shaper and filter B in
// the routing's order. Filter B's chain of table reads for one sample overlaps filter A's for
// the next, which separate passes cannot do. Same arithmetic as the separate passes.
struct ChainJob {
    float* data = nullptr;  // 64-byte aligned, processed in place
    int stride = 0;
    int count = 0;
    int order = 0;                  // a Routing::Order, clamped
    int shaperMode = 0;             // Shaper::Mode, 0..5
    float shaperGain = 128.0f;      // table units per unit of input: 128 x drive
    bool onA = true, onB = true;    // false: that filter is off and passes its input
    bool warmOut = false;           // the warm amplifier's curve on every sample leaving the chain
    const float* noiseA = nullptr;  // 2 x count values each
    const float* noiseB = nullptr;
    LadderLanes a, b;
};

// The amplifier over interleaved samples, in place: lane j's gain starts at start[j] and moves
// by step[j] per sample, the warm one after the transistor curve. The gain runs as the voice's
// own four-sample loop runs it (four ramps stepped by 4 x step), so the samples are the same.
struct AmpJob {
    float* data = nullptr;  // 64-byte aligned
    int stride = 0;
    int count = 0;
    bool warm = false;
    // When set, lane j's samples go to outs[j][0 .. count-1] for j < voices instead of back
    // into data.
    float* const* outs = nullptr;
    int voices = 0;
    alignas(64) float start[kMaxLanes] = {};
    alignas(64) float step[kMaxLanes] = {};
};

// How the kernels read the tanh segments of 8 or 16 lanes: one load per lane (default) or the
// processor's gather instruction. The benchmark compares them. Not for the audio thread.
void useHardwareGather(bool on);
bool hardwareGather();

// Lanes per vector at a level and the vectors a call of `voices` lanes steps together.
int vectorsFor(VectorUnit::Level level, int voices);

// Audio thread. level >= kSse2; job.stride = lanes(level) x vectorsFor(level, voices).
// Eight-lane jobs take the build with AVX-512's registers when VectorUnit::level() allows it;
// it gives the same samples.
void runLadder(VectorUnit::Level level, LadderJob& job) noexcept;
void runChain(VectorUnit::Level level, ChainJob& job) noexcept;
void runAmp(VectorUnit::Level level, AmpJob& job) noexcept;

namespace detail {
void ladderSse2(LadderJob& job, bool gather) noexcept;
void ladderAvx2(LadderJob& job, bool gather) noexcept;
void ladderAvx2Evex(LadderJob& job, bool gather) noexcept;
void ladderAvx512(LadderJob& job, bool gather) noexcept;
void chainSse2(ChainJob& job, bool gather) noexcept;
void chainAvx2(ChainJob& job, bool gather) noexcept;
void chainAvx2Evex(ChainJob& job, bool gather) noexcept;
void chainAvx512(ChainJob& job, bool gather) noexcept;
void ampSse2(AmpJob& job) noexcept;
void ampAvx2(AmpJob& job) noexcept;
void ampAvx2Evex(AmpJob& job) noexcept;
void ampAvx512(AmpJob& job) noexcept;
}  // namespace detail

}  // namespace LaneKernels
