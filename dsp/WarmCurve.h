// dsp/WarmCurve.h: the warm amplifier's curve, tanh(x) read from the transistor table with
// linear interpolation. NaN reads the table's centre (0); |x| beyond the table's range reads
// its last entries. The voice's own amplifier and the routing's lanes without a vector unit read
// it here; the lane kernels' sample loop (warmLanes in LadderLaneKernel.inc) does the same
// arithmetic on its own vector types.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "dsp/ShaperTables.h"

namespace WarmCurve {

constexpr float kScale = 128.0f;  // table entries per unit of x
constexpr float kCentre = static_cast<float>(TransistorTable::kZero);
constexpr float kLast = static_cast<float>(TransistorTable::kSize - 2);  // highest position read

inline float sample(float x) noexcept {
    float p = kScale * x + kCentre;
    if (!(p >= 0.0f)) p = p < 0.0f ? 0.0f : kCentre;
    if (p > kLast) p = kLast;
    const int i = static_cast<int>(p);  // p >= 0: truncation is floor in every rounding mode
    const float* t = TransistorTable::values;
    return t[i] + (t[i + 1] - t[i]) * (p - static_cast<float>(i));
}

// The same for four samples: one load per lane brings an entry and the one after it, two
// shuffles sort them.
inline __m128 four(__m128 x) noexcept {
    const __m128 centre = _mm_set1_ps(kCentre);
    __m128 p = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(kScale)), centre);
    p = _mm_or_ps(_mm_and_ps(_mm_cmpord_ps(p, p), p), _mm_andnot_ps(_mm_cmpord_ps(p, p), centre));
    p = _mm_min_ps(_mm_max_ps(p, _mm_setzero_ps()), _mm_set1_ps(kLast));
    const __m128i i = _mm_cvttps_epi32(p);  // positions are >= 0: truncation is floor
    const __m128 f = _mm_sub_ps(p, _mm_cvtepi32_ps(i));
    alignas(16) std::int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), i);
    const float* t = TransistorTable::values;
    auto pairAt = [t](std::int32_t k) { return reinterpret_cast<const __m64*>(t + k); };
    const __m128 lo = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pairAt(index[0])), pairAt(index[1]));
    const __m128 hi = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), pairAt(index[2])), pairAt(index[3]));
    const __m128 base = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 next = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_ps(base, _mm_mul_ps(_mm_sub_ps(next, base), f));
}

}  // namespace WarmCurve
