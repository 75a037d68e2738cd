// dsp/LaneKernelsSse2.cpp: the lane kernels on four-lane SSE2 vectors.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "dsp/LaneKernels.h"
#include "dsp/ShaperTables.h"
#include "dsp/TanhTable.h"

namespace {

#define QV_LANE_INLINE __attribute__((always_inline)) static

struct Lanes {
    using V = __m128;
    using I = __m128i;
    static constexpr bool kGathers = false;
    static constexpr int kWidth = 4;

    QV_LANE_INLINE V load(const float* p) { return _mm_load_ps(p); }
    // Lanes 4q .. 4q + 3 as a four-lane vector.
    QV_LANE_INLINE __m128 quarter(V x, int) { return x; }
    QV_LANE_INLINE void store(float* p, V v) { _mm_store_ps(p, v); }
    QV_LANE_INLINE V set1(float x) { return _mm_set1_ps(x); }
    QV_LANE_INLINE V zero() { return _mm_setzero_ps(); }
    QV_LANE_INLINE V max(V a, V b) { return _mm_max_ps(a, b); }
    QV_LANE_INLINE V min(V a, V b) { return _mm_min_ps(a, b); }
    QV_LANE_INLINE V ordered(V x) { return _mm_and_ps(x, _mm_cmpord_ps(x, x)); }
    QV_LANE_INLINE V abs(V x) { return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))); }
    QV_LANE_INLINE bool inside(V pos, V lo, V hi) {
        return _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(pos, lo), _mm_cmplt_ps(pos, hi))) == 0xf;
    }
    QV_LANE_INLINE I truncate(V x) { return _mm_cvttps_epi32(x); }
    QV_LANE_INLINE V toFloat(I i) { return _mm_cvtepi32_ps(i); }
    QV_LANE_INLINE I mask(I i, int bits) { return _mm_and_si128(i, _mm_set1_epi32(bits)); }
    // The two floats at table + kScale x index of every lane, as two vectors: one load per
    // pair of lanes, deinterleaved by two shuffles.
    template <bool gather, int kScale>
    QV_LANE_INLINE void fetch(const float* table, I i, V& first, V& second) {
#if defined(__x86_64__)
        // The indices leave the vector through general registers, two at a time: shorter
        // than a store and four reloads on the chain of dependent reads.
        const long long i01 = _mm_cvtsi128_si64(i);
        const long long i23 = _mm_cvtsi128_si64(_mm_unpackhi_epi64(i, i));
        const std::int32_t index[4] = {static_cast<std::int32_t>(i01), static_cast<std::int32_t>(i01 >> 32),
                                       static_cast<std::int32_t>(i23), static_cast<std::int32_t>(i23 >> 32)};
#else
        alignas(16) std::int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), i);
#endif
        auto at = [table](std::int32_t x) __attribute__((always_inline)) {
            return table + kScale * static_cast<std::ptrdiff_t>(x);
        };
        __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(index[0]))));
        lo = _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(at(index[1])));
        __m128 hi = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(index[2]))));
        hi = _mm_loadh_pi(hi, reinterpret_cast<const __m64*>(at(index[3])));
        first = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
        second = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    }
};

#include "dsp/LadderLaneKernel.inc"

}  // namespace

void LaneKernels::detail::ladderSse2(LadderJob& job, bool) noexcept {
    ladderEntry(job, false);
}
void LaneKernels::detail::chainSse2(ChainJob& job, bool) noexcept {
    chainEntry(job, false);
}
void LaneKernels::detail::ampSse2(AmpJob& job) noexcept {
    ampEntry(job);
}
