// dsp/LaneKernelsAvx512.cpp: the lane kernels on sixteen-lane AVX-512 vectors. Everything after
// the target pragma is built for AVX-512F and runs only when the processor has it; the headers
// come first so that their inline functions stay built for the baseline.
#include <immintrin.h>

#include <cstdint>

#include "dsp/LaneKernels.h"
#include "dsp/TanhTable.h"

#pragma GCC push_options
#pragma GCC target("avx512f")

namespace {

struct Lanes {
    using V = __m512;
    static constexpr int kWidth = 16;

    static V load(const float* p) { return _mm512_load_ps(p); }
    static void store(float* p, V v) { _mm512_store_ps(p, v); }
    static V set1(float x) { return _mm512_set1_ps(x); }
    static V zero() { return _mm512_setzero_ps(); }
    static V max(V a, V b) { return _mm512_max_ps(a, b); }
    static V min(V a, V b) { return _mm512_min_ps(a, b); }
    static V ordered(V x) { return _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(x, x, _CMP_ORD_Q), x); }
    static bool inside(V pos, V lo, V hi) {
        const __mmask16 in = _mm512_mask_cmp_ps_mask(_mm512_cmp_ps_mask(pos, lo, _CMP_GE_OQ), pos, hi, _CMP_LT_OQ);
        return in == 0xffff;
    }
    // Sixteen {base, slope} segments as two vectors of eight pairs, split by two permutes.
    template <bool gather>
    __attribute__((always_inline)) static V read(V pos) {
        const __m512i i = _mm512_cvttps_epi32(pos);
        const V f = _mm512_sub_ps(pos, _mm512_cvtepi32_ps(i));
        const TanhTable::SegmentSingle* s = TanhTable::segmentsSingle;
        __m512 a, c;
        if (gather) {
            const double* table = reinterpret_cast<const double*>(s);
            a = _mm512_castpd_ps(_mm512_i32gather_pd(_mm512_castsi512_si256(i), table, 8));
            c = _mm512_castpd_ps(_mm512_i32gather_pd(_mm512_extracti64x4_epi64(i, 1), table, 8));
        } else {
            alignas(64) std::int32_t index[16];
            _mm512_store_si512(index, i);
            auto pair = [s](std::int32_t x, std::int32_t y) {
                const __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(s + x));
                return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(s + y));
            };
            auto four = [&](int from) {
                __m512 v = _mm512_castps128_ps512(pair(index[from], index[from + 1]));
                v = _mm512_insertf32x4(v, pair(index[from + 2], index[from + 3]), 1);
                v = _mm512_insertf32x4(v, pair(index[from + 4], index[from + 5]), 2);
                return _mm512_insertf32x4(v, pair(index[from + 6], index[from + 7]), 3);
            };
            a = four(0);
            c = four(8);
        }
        const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        const V base = _mm512_permutex2var_ps(a, even, c);
        const V slope = _mm512_permutex2var_ps(a, odd, c);
        return _mm512_add_ps(base, _mm512_mul_ps(slope, f));
    }
};

#include "dsp/LadderLaneKernel.inc"

}  // namespace

void LaneKernels::detail::ladderAvx512(LadderJob& job, bool gather) noexcept { ladderEntry(job, gather); }

#pragma GCC pop_options
