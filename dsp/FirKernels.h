// dsp/FirKernels.h: the dot products of the resampler stages, scalar and four-lane vector.
// Both paths add the same products in the same order: lane l sums taps j = l (mod 4), and the
// result is (lane0 + lane2) + (lane1 + lane3), the even-tap and odd-tap partial sums. So the
// vector path agrees with the scalar one bit for bit. Tap counts are multiples of 4; the
// coefficients are 16-byte aligned, the samples need not be.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QV_FIR_HAVE_SSE 1
#include <emmintrin.h>
#endif

namespace FirKernels {

inline float finish(float a0, float a1, float a2, float a3) noexcept {
    return (a0 + a2) + (a1 + a3);
}

inline float dotScalar(const float* c, const float* x, int taps) noexcept {
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    for (int j = 0; j < taps; j += 4) {
        a0 += c[j] * x[j];
        a1 += c[j + 1] * x[j + 1];
        a2 += c[j + 2] * x[j + 2];
        a3 += c[j + 3] * x[j + 3];
    }
    return finish(a0, a1, a2, a3);
}

// The half-band form: only the listed (non-zero) taps, each still added into its own lane, so
// the result equals dotScalar for finite samples (the skipped products are zeros).
inline float dotSparse(const float* c, const int* nonZero, int count, const float* x) noexcept {
    float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        const int j = nonZero[i];
        a[j & 3] += c[j] * x[j];
    }
    return finish(a[0], a[1], a[2], a[3]);
}

#if QV_FIR_HAVE_SSE
inline float finishVector(__m128 acc) noexcept {
    const __m128 pairs = _mm_add_ps(acc, _mm_movehl_ps(acc, acc));  // a0 + a2, a1 + a3
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
}

inline float dotVector(const float* c, const float* x, int taps) noexcept {
    __m128 acc = _mm_setzero_ps();
    for (int j = 0; j < taps; j += 4) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_load_ps(c + j), _mm_loadu_ps(x + j)));
    return finishVector(acc);
}

// Two coefficient sets over the same samples (the interpolator's two phases), loading x once.
inline void dotVector2(const float* c0, const float* c1, const float* x, int taps, float& r0, float& r1) noexcept {
    __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps();
    for (int j = 0; j < taps; j += 4) {
        const __m128 v = _mm_loadu_ps(x + j);
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_load_ps(c0 + j), v));
        acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_load_ps(c1 + j), v));
    }
    r0 = finishVector(acc0);
    r1 = finishVector(acc1);
}
#endif

}  // namespace FirKernels
