// dsp/LaneKernelsAvx2Evex.cpp: the eight-lane kernels again, built for processors with AVX-512
// (F and VL): the same arithmetic with 32 vector registers instead of 16, so a ladder's state
// stays in registers. Runs only when the processor has AVX-512; the headers come first so that
// their inline functions stay built for the baseline.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "dsp/LaneKernels.h"
#include "dsp/ShaperTables.h"
#include "dsp/TanhTable.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl")
#endif

#include "dsp/LaneKernelsAvx2.inc"

void LaneKernels::detail::ladderAvx2Evex(LadderJob& job, bool gather) noexcept {
    ladderEntry(job, gather);
}
void LaneKernels::detail::chainAvx2Evex(ChainJob& job, bool gather) noexcept {
    chainEntry(job, gather);
}
void LaneKernels::detail::ampAvx2Evex(AmpJob& job) noexcept {
    ampEntry(job);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
