// dsp/LaneKernels.cpp: dispatch to the instruction set's lane kernel.
#include "dsp/LaneKernels.h"

#include <atomic>

namespace {
// Chooses how the 8- and 16-lane kernels fetch table pairs. Relaxed ordering is enough because
// each kernel call reads the flag once and needs no other data ordered with it.
std::atomic<bool> gatherOn{false};

// Eight-lane kernels may use AVX-512's 32 registers.
bool wideRegisters() {
    // Reads the processor's detected level, not the level a call asks for, so an eight-lane job
    // takes the 32-register build whenever the processor has AVX-512.
    return VectorUnit::level() >= VectorUnit::kAvx512;
}
}  // namespace

namespace LaneKernels {

void useHardwareGather(bool on) {
    gatherOn.store(on, std::memory_order_relaxed);
}
bool hardwareGather() {
    return gatherOn.load(std::memory_order_relaxed);
}

int vectorsFor(VectorUnit::Level level, int voices) {
    const int w = VectorUnit::lanes(level);
    // Voices rounded up to whole vectors, then clamped to 1..kMaxVectors. With four lanes, 10
    // voices give 3 vectors and 0 voices still give 1; with eight lanes, 40 voices give 5, which
    // is cut to 4.
    const int v = (voices + w - 1) / w;
    return v < 1 ? 1 : (v > kMaxVectors ? kMaxVectors : v);
}

void runLadder(VectorUnit::Level level, LadderJob& job) noexcept {
    // Read once, so the whole job uses one fetch method even if the flag changes during the call.
    const bool gather = gatherOn.load(std::memory_order_relaxed);
    switch (level) {
        case VectorUnit::kAvx512: detail::ladderAvx512(job, gather); break;
        case VectorUnit::kAvx2:
            wideRegisters() ? detail::ladderAvx2Evex(job, gather) : detail::ladderAvx2(job, gather);
            break;
        // Every level other than the two above lands here, and the SSE2 kernels ignore the flag.
        default: detail::ladderSse2(job, gather); break;
    }
}

void runChain(VectorUnit::Level level, ChainJob& job) noexcept {
    const bool gather = gatherOn.load(std::memory_order_relaxed);
    switch (level) {
        case VectorUnit::kAvx512: detail::chainAvx512(job, gather); break;
        case VectorUnit::kAvx2:
            wideRegisters() ? detail::chainAvx2Evex(job, gather) : detail::chainAvx2(job, gather);
            break;
        default: detail::chainSse2(job, gather); break;
    }
}

void runAmp(VectorUnit::Level level, AmpJob& job) noexcept {
    switch (level) {
        case VectorUnit::kAvx512: detail::ampAvx512(job); break;
        case VectorUnit::kAvx2: wideRegisters() ? detail::ampAvx2Evex(job) : detail::ampAvx2(job); break;
        default: detail::ampSse2(job); break;
    }
}

}  // namespace LaneKernels
