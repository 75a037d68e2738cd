// dsp/LaneKernelsAvx512.cpp: the lane kernels on sixteen-lane AVX-512 vectors. Everything after
// the target pragma is built for AVX-512F and runs only when the processor has it; the headers
// come first so that their inline functions stay built for the baseline.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "dsp/LaneKernels.h"
#include "dsp/ShaperTables.h"
#include "dsp/TanhTable.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

namespace {

// Forces each lane helper to be inlined into the kernels from LadderLaneKernel.inc, so the helpers
// run under this file's AVX-512 target; static lets the kernels call them as Lanes::load and the
// like.
#define QV_LANE_INLINE __attribute__((always_inline)) static

struct Lanes {
    using V = __m512;
    using I = __m512i;
    // Unlike the SSE2 type, fetch here has a gather path to take.
    static constexpr bool kGathers = true;
    static constexpr int kWidth = 16;

    QV_LANE_INLINE V load(const float* p) { return _mm512_load_ps(p); }
    // Lanes 4q .. 4q + 3 as a four-lane vector.
    QV_LANE_INLINE __m128 quarter(V x, int q) {
        // Quarter 0 is a plain cast that needs no instruction; 1 and 2 are extracts, and any other
        // q gives the top quarter.
        switch (q) {
            case 0: return _mm512_castps512_ps128(x);
            case 1: return _mm512_extractf32x4_ps(x, 1);
            case 2: return _mm512_extractf32x4_ps(x, 2);
            default: return _mm512_extractf32x4_ps(x, 3);
        }
    }
    QV_LANE_INLINE void store(float* p, V v) { _mm512_store_ps(p, v); }
    QV_LANE_INLINE V set1(float x) { return _mm512_set1_ps(x); }
    QV_LANE_INLINE V zero() { return _mm512_setzero_ps(); }
    QV_LANE_INLINE V max(V a, V b) { return _mm512_max_ps(a, b); }
    QV_LANE_INLINE V min(V a, V b) { return _mm512_min_ps(a, b); }
    // Comparing x with itself is unordered only for NaN, so NaN lanes become 0 and every other
    // lane passes unchanged.
    QV_LANE_INLINE V ordered(V x) { return _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(x, x, _CMP_ORD_Q), x); }
    QV_LANE_INLINE V abs(V x) {
        return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(x), _mm512_set1_epi32(0x7fffffff)));
    }
    QV_LANE_INLINE bool inside(V pos, V lo, V hi) {
        // The second compare tests only the lanes that passed the first, and NaN fails both. The
        // result is true only when all 16 lanes lie in [lo, hi), so a single lane equal to hi
        // gives 0x7fff and false.
        const __mmask16 in = _mm512_mask_cmp_ps_mask(_mm512_cmp_ps_mask(pos, lo, _CMP_GE_OQ), pos, hi, _CMP_LT_OQ);
        return in == 0xffff;
    }
    QV_LANE_INLINE I truncate(V x) { return _mm512_cvttps_epi32(x); }
    QV_LANE_INLINE V toFloat(I i) { return _mm512_cvtepi32_ps(i); }
    QV_LANE_INLINE I mask(I i, int bits) { return _mm512_and_si512(i, _mm512_set1_epi32(bits)); }
    // The two floats at table + kScale x index of every lane, as two vectors of eight pairs,
    // split by two permutes.
    template <bool gather, int kScale>
    QV_LANE_INLINE void fetch(const float* table, I i, V& first, V& second) {
        __m512 a, c;
        if (gather) {
            const double* t = reinterpret_cast<const double*>(table);
            // Each pair of floats is read as one double, so eight gathered doubles bring eight
            // lanes' pairs: the low eight indices fill a and the high eight fill c. The byte scale
            // 4 x kScale must be a valid gather scale, which holds only for kScale 1 or 2.
            a = _mm512_castpd_ps(_mm512_i32gather_pd(_mm512_castsi512_si256(i), t, 4 * kScale));
            c = _mm512_castpd_ps(_mm512_i32gather_pd(_mm512_extracti64x4_epi64(i, 1), t, 4 * kScale));
        } else {
            // Without gather the indices go through memory, and each 64-bit pair is loaded by
            // hand: two lanes per four-lane part and four parts per vector.
            alignas(64) std::int32_t index[16];
            _mm512_store_si512(index, i);
            auto pair = [table](std::int32_t x, std::int32_t y) __attribute__((always_inline)) {
                const __m128 lo = _mm_castsi128_ps(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + kScale * static_cast<std::ptrdiff_t>(x))));
                return _mm_loadh_pi(lo,
                                    reinterpret_cast<const __m64*>(table + kScale * static_cast<std::ptrdiff_t>(y)));
            };
            auto four = [&](int from) __attribute__((always_inline)) {
                __m512 v = _mm512_castps128_ps512(pair(index[from], index[from + 1]));
                v = _mm512_insertf32x4(v, pair(index[from + 2], index[from + 3]), 1);
                v = _mm512_insertf32x4(v, pair(index[from + 4], index[from + 5]), 2);
                return _mm512_insertf32x4(v, pair(index[from + 6], index[from + 7]), 3);
            };
            a = four(0);
            c = four(8);
        }
        // a holds the (first, second) floats of lanes 0..7 and c those of lanes 8..15; permute
        // indices 16..31 pick from c. Even indices collect the first floats and odd the second:
        // lane 9's first float sits at c's element 2, which is index 18, and lands in lane 9.
        const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        first = _mm512_permutex2var_ps(a, even, c);
        second = _mm512_permutex2var_ps(a, odd, c);
    }
};

#include "dsp/LadderLaneKernel.inc"

}  // namespace

// Unlike the SSE2 entry points, these pass the gather choice on to the kernel.
void LaneKernels::detail::ladderAvx512(LadderJob& job, bool gather) noexcept {
    ladderEntry(job, gather);
}
void LaneKernels::detail::chainAvx512(ChainJob& job, bool gather) noexcept {
    chainEntry(job, gather);
}
void LaneKernels::detail::ampAvx512(AmpJob& job) noexcept {
    ampEntry(job);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
