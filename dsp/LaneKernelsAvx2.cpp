// dsp/LaneKernelsAvx2.cpp: the lane kernels on eight-lane AVX2 vectors. Everything after the
// target pragma is built for AVX2 and runs only when the processor has it; the headers come
// first so that their inline functions stay built for the baseline.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "dsp/LaneKernels.h"
#include "dsp/ShaperTables.h"
#include "dsp/TanhTable.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "dsp/LaneKernelsAvx2.inc"

void LaneKernels::detail::ladderAvx2(LadderJob& job, bool gather) noexcept {
    ladderEntry(job, gather);
}
void LaneKernels::detail::chainAvx2(ChainJob& job, bool gather) noexcept {
    chainEntry(job, gather);
}
void LaneKernels::detail::ampAvx2(AmpJob& job) noexcept {
    ampEntry(job);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
