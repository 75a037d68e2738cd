// dsp/LaneKernelsSse2.cpp: the lane kernels on four-lane SSE2 vectors.
#include <emmintrin.h>

#include <cstdint>

#include "dsp/LaneKernels.h"
#include "dsp/TanhTable.h"

namespace {

struct Lanes {
    using V = __m128;
    static constexpr int kWidth = 4;

    static V load(const float* p) { return _mm_load_ps(p); }
    static void store(float* p, V v) { _mm_store_ps(p, v); }
    static V set1(float x) { return _mm_set1_ps(x); }
    static V zero() { return _mm_setzero_ps(); }
    static V max(V a, V b) { return _mm_max_ps(a, b); }
    static V min(V a, V b) { return _mm_min_ps(a, b); }
    static V ordered(V x) { return _mm_and_ps(x, _mm_cmpord_ps(x, x)); }
    static bool inside(V pos, V lo, V hi) {
        return _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(pos, lo), _mm_cmplt_ps(pos, hi))) == 0xf;
    }
    // Four segments, two per load: {base, slope} pairs deinterleaved by two shuffles.
    template <bool gather>
    __attribute__((always_inline)) static V read(V pos) {
        const __m128i i = _mm_cvttps_epi32(pos);
        const V f = _mm_sub_ps(pos, _mm_cvtepi32_ps(i));
        alignas(16) std::int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), i);
        const TanhTable::SegmentSingle* s = TanhTable::segmentsSingle;
        __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(s + index[0]));
        lo = _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(s + index[1]));
        __m128 hi = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(s + index[2]));
        hi = _mm_loadh_pi(hi, reinterpret_cast<const __m64*>(s + index[3]));
        const V base = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        const V slope = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
        return _mm_add_ps(base, _mm_mul_ps(slope, f));
    }
};

#include "dsp/LadderLaneKernel.inc"

}  // namespace

void LaneKernels::detail::ladderSse2(LadderJob& job, bool) noexcept { ladderEntry(job, false); }
