// dsp/Routing.cpp: the filter/shaper orders for one voice and for many voices in lanes.
#include "dsp/Routing.h"

#include <algorithm>

#include "dsp/LadderFilter.h"
#include "dsp/LaneKernels.h"
#include "dsp/Shaper.h"
#include "dsp/WarmCurve.h"

namespace {

// Adds other into buffer element by element; the parallel orders use it to merge the B branch into
// the A branch.
void sumInto(float* buffer, const float* other, int count) {
    for (int i = 0; i < count; ++i) buffer[i] += other[i];
}

}  // namespace

// count goes to each processBlock unchanged, while n (count, or 0 if negative) bounds the copy and
// the sum, so a negative count never reaches std::copy as a reversed range.
void Routing::process(std::int32_t order, float* buffer, const RoutingVoice& voice, int count) noexcept {
    const int n = std::max(count, 0);
    switch (clamped(order)) {
        case kASB:
            voice.filterA.processBlock(buffer, count);
            voice.shaper.processBlock(buffer, count);
            voice.filterB.processBlock(buffer, count);
            break;
        case kSAB:
            voice.shaper.processBlock(buffer, count);
            voice.filterA.processBlock(buffer, count);
            voice.filterB.processBlock(buffer, count);
            break;
        case kABS:
            voice.filterA.processBlock(buffer, count);
            voice.filterB.processBlock(buffer, count);
            voice.shaper.processBlock(buffer, count);
            break;
        // Output is A(S(x)) + B(S(x)): the copy is taken after shaping, so both filters start from
        // the same shaped block, A in buffer and B in work.
        case kSParallelAB:
            voice.shaper.processBlock(buffer, count);
            std::copy(buffer, buffer + n, voice.work);
            voice.filterA.processBlock(buffer, count);
            voice.filterB.processBlock(voice.work, count);
            sumInto(buffer, voice.work, n);
            break;
        // Output is S(A(x) + B(x)): the copy is taken before any filter runs, and the shaper sees
        // the sum.
        case kParallelABS:
            std::copy(buffer, buffer + n, voice.work);
            voice.filterA.processBlock(buffer, count);
            voice.filterB.processBlock(voice.work, count);
            sumInto(buffer, voice.work, n);
            voice.shaper.processBlock(buffer, count);
            break;
    }
}

// Takes the fused chain when a vector level is in use and there is work, and otherwise runs
// separate passes in the same orders as process. A count of 0 or no voices always takes the
// passes, which then do nothing but may still apply the warm curve over zero samples.
void Routing::processLanes(std::int32_t order, VectorUnit::Level level, float* data, const RoutingLanes& lanes,
                           int count) noexcept {
    if (level >= VectorUnit::kSse2 && count > 0 && lanes.voices > 0) {
        processChain(order, level, data, lanes, count);
        return;
    }
    // The lanes are interleaved, so a block of count samples is count x stride floats; the shaper,
    // the copy, the sum and the warm curve all run over that flat length.
    const int n = std::max(count, 0) * lanes.stride;
    auto filtersA = [&](float* x) {
        LadderFilter::processLanes(level, x, lanes.stride, lanes.filtersA, lanes.voices, count);
    };
    auto filtersB = [&](float* x) {
        LadderFilter::processLanes(level, x, lanes.stride, lanes.filtersB, lanes.voices, count);
    };
    // The shaper is memoryless and shared: one pass over every lane.
    auto shape = [&] { lanes.shaper.processBlock(data, n); };
    auto split = [&] { std::copy(data, data + n, lanes.work); };
    switch (clamped(order)) {
        case kASB:
            filtersA(data);
            shape();
            filtersB(data);
            break;
        case kSAB:
            shape();
            filtersA(data);
            filtersB(data);
            break;
        case kABS:
            filtersA(data);
            filtersB(data);
            shape();
            break;
        case kSParallelAB:
            shape();
            split();
            filtersA(data);
            filtersB(lanes.work);
            sumInto(data, lanes.work, n);
            break;
        case kParallelABS:
            split();
            filtersA(data);
            filtersB(lanes.work);
            sumInto(data, lanes.work, n);
            shape();
            break;
    }
    // The warm curve comes last in every order; the chain path gets the same step through
    // job.warmOut.
    if (lanes.warmAfter)
        for (int k = 0; k < n; ++k) data[k] = WarmCurve::sample(data[k]);
}

void Routing::processChain(std::int32_t order, VectorUnit::Level level, float* data, const RoutingLanes& lanes,
                           int count) noexcept {
    // The chain kernel handles at most LaneKernels::kMaxLanes voices, so any beyond that are
    // neither loaded nor stored back.
    const int voices = std::min(lanes.voices, LaneKernels::kMaxLanes);
    LaneKernels::ChainJob job;
    job.stride = lanes.stride;
    job.order = clamped(order);
    // Mode is clamped to the same range Shaper uses, and the gain is 128 x drive, matching the
    // scalar and vector shaper paths, so the chain works in the same table units.
    job.shaperMode = std::clamp<std::int32_t>(lanes.shaper.mode, Shaper::kOff, Shaper::kRectified);
    job.shaperGain = 128.0f * lanes.shaper.drive;
    job.warmOut = lanes.warmAfter;
    // The result for each filter gates both its noise draw and its store-back after the loop.
    job.onA = LadderFilter::loadLanes(lanes.filtersA, voices, count, job.a);
    job.onB = LadderFilter::loadLanes(lanes.filtersB, voices, count, job.b);
    // Each filter draws its noise as its own pass would: all of A's, then all of B's.
    constexpr int kPiece = 128;
    // Two noise values per sample for a piece of at most kPiece samples.
    float noiseA[2 * kPiece], noiseB[2 * kPiece];
    auto draw = [](LadderFilter& f, float* to, int values) {
        FilterNoiseSeed seed = f.noiseSeed();  // a local copy: stores to the data cannot touch it
        seed.fill(to, values);
        f.noiseSeed() = seed;
    };
    // The block goes through in pieces of kPiece; count 300 gives 128, 128 and 44. The seed
    // written back after each piece feeds the next one, so the draws run on across pieces. Noise
    // comes from the first filter of each set.
    for (int from = 0; from < count; from += kPiece) {
        const int length = std::min(count - from, kPiece);
        if (job.onA) draw(*lanes.filtersA[0], noiseA, 2 * length);
        if (job.onB) draw(*lanes.filtersB[0], noiseB, 2 * length);
        // The offset is from x stride floats because each sample holds one float per lane.
        job.data = data + static_cast<std::ptrdiff_t>(from) * lanes.stride;
        job.count = length;
        job.noiseA = noiseA;
        job.noiseB = noiseB;
        LaneKernels::runChain(level, job);
    }
    // The filter state stays in the job across every piece and is written back to the voices only
    // once, at the end.
    if (job.onA) LadderFilter::storeLanes(job.a, lanes.filtersA, voices);
    if (job.onB) LadderFilter::storeLanes(job.b, lanes.filtersB, voices);
}
