// dsp/TableLookup.h: pieces shared by the table-reading kernels (filters, shaper): index
// rounding that ignores the FPU rounding mode, argument clamps that keep every read inside its
// table, and four-lane linear-interpolating reads.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace TableLookup {

// x rounded to the nearest integer, ties to even, whatever the FPU rounding mode (the engine
// renders with rounding toward negative infinity). |x| < 2^30.
inline int roundHalfEven(float x) {
    const int t = static_cast<int>(x);          // truncates in every mode
    const float r = x - static_cast<float>(t);  // exact: the bits of x below 1
    const int odd = t & 1;
    return t + (r > 0.5f || (r == 0.5f && odd)) - (r < -0.5f || (r == -0.5f && odd));
}

// v limited to lo..hi; NaN gives 0. lo <= 0 <= hi.
inline float clampArgument(float v, float lo, float hi) {
    if (v >= lo) return v <= hi ? v : hi;
    return v < lo ? lo : 0.0f;
}
inline double clampArgument(double v, double lo, double hi) {
    if (v >= lo) return v <= hi ? v : hi;
    return v < lo ? lo : 0.0;
}
inline __m128 clampArgument(__m128 v, __m128 lo, __m128 hi) {
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN lanes become 0
    return _mm_min_ps(_mm_max_ps(v, lo), hi);
}

// Interpolating read of four lanes: pos >= 0 and the entries at index[k] and index[k] + 1
// exist; index = integer part of pos unless given separately.
inline __m128 lerpGather4(const float* table, __m128i index, __m128 frac) {
    alignas(16) std::int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    __m128 lo = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + i[0]));
    lo = _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(table + i[1]));
    __m128 hi = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + i[2]));
    hi = _mm_loadh_pi(hi, reinterpret_cast<const __m64*>(table + i[3]));
    const __m128 base = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 next = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_ps(base, _mm_mul_ps(_mm_sub_ps(next, base), frac));
}

// The same for lanes 0 and 1 only (a voice pair); lanes 2 and 3 repeat them.
inline __m128 lerpGather2(const float* table, __m128i index, __m128 frac) {
    const int i0 = _mm_cvtsi128_si32(index);
    const int i1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, _MM_SHUFFLE(1, 1, 1, 1)));
    __m128 pair = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + i0));
    pair = _mm_loadh_pi(pair, reinterpret_cast<const __m64*>(table + i1));
    const __m128 base = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 next = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_ps(base, _mm_mul_ps(_mm_sub_ps(next, base), frac));
}

}  // namespace TableLookup
