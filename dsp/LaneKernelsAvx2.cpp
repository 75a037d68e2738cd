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

namespace {

#define QV_LANE_INLINE __attribute__((always_inline)) static

struct Lanes {
    using V = __m256;
    using I = __m256i;
    static constexpr bool kGathers = true;
    static constexpr int kWidth = 8;

    QV_LANE_INLINE V load(const float* p) { return _mm256_load_ps(p); }
    // Lanes 4q .. 4q + 3 as a four-lane vector.
    QV_LANE_INLINE __m128 quarter(V x, int q) { return q == 0 ? _mm256_castps256_ps128(x) : _mm256_extractf128_ps(x, 1); }
    QV_LANE_INLINE void store(float* p, V v) { _mm256_store_ps(p, v); }
    QV_LANE_INLINE V set1(float x) { return _mm256_set1_ps(x); }
    QV_LANE_INLINE V zero() { return _mm256_setzero_ps(); }
    QV_LANE_INLINE V max(V a, V b) { return _mm256_max_ps(a, b); }
    QV_LANE_INLINE V min(V a, V b) { return _mm256_min_ps(a, b); }
    QV_LANE_INLINE V ordered(V x) { return _mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q)); }
    QV_LANE_INLINE V abs(V x) { return _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff))); }
    QV_LANE_INLINE bool inside(V pos, V lo, V hi) {
        const V in = _mm256_and_ps(_mm256_cmp_ps(pos, lo, _CMP_GE_OQ), _mm256_cmp_ps(pos, hi, _CMP_LT_OQ));
        return _mm256_movemask_ps(in) == 0xff;
    }
    QV_LANE_INLINE I truncate(V x) { return _mm256_cvttps_epi32(x); }
    QV_LANE_INLINE V toFloat(I i) { return _mm256_cvtepi32_ps(i); }
    QV_LANE_INLINE I mask(I i, int bits) { return _mm256_and_si256(i, _mm256_set1_epi32(bits)); }
    // The two floats at table + kScale x index of every lane, as two vectors. The pairs are
    // fetched as lanes 0, 1, 4, 5 and 2, 3, 6, 7, so that one shuffle per half brings each
    // vector into lane order.
    template <bool gather, int kScale>
    QV_LANE_INLINE void fetch(const float* table, I i, V& first, V& second) {
        __m256 a, c;
        if (gather) {
            const __m256i j = _mm256_permutevar8x32_epi32(i, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
            const double* t = reinterpret_cast<const double*>(table);
            const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
            a = _mm256_castpd_ps(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), t, _mm256_castsi256_si128(j), all, 4 * kScale));
            c = _mm256_castpd_ps(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), t, _mm256_extracti128_si256(j, 1), all, 4 * kScale));
        } else {
            alignas(32) std::int32_t index[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(index), i);
            auto pair = [table](std::int32_t x, std::int32_t y) __attribute__((always_inline)) {
                const __m128 lo = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(table + kScale * static_cast<std::ptrdiff_t>(x))));
                return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(table + kScale * static_cast<std::ptrdiff_t>(y)));
            };
            a = _mm256_set_m128(pair(index[4], index[5]), pair(index[0], index[1]));
            c = _mm256_set_m128(pair(index[6], index[7]), pair(index[2], index[3]));
        }
        first = _mm256_shuffle_ps(a, c, _MM_SHUFFLE(2, 0, 2, 0));
        second = _mm256_shuffle_ps(a, c, _MM_SHUFFLE(3, 1, 3, 1));
    }
};

#include "dsp/LadderLaneKernel.inc"

}  // namespace

void LaneKernels::detail::ladderAvx2(LadderJob& job, bool gather) noexcept { ladderEntry(job, gather); }
void LaneKernels::detail::chainAvx2(ChainJob& job, bool gather) noexcept { chainEntry(job, gather); }
void LaneKernels::detail::ampAvx2(AmpJob& job) noexcept { ampEntry(job); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
