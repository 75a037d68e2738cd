// dsp/FirInterpolator.cpp: polyphase coefficient layout and the scalar, half-band and vector loops.
#include "dsp/FirInterpolator.h"

#include "dsp/FirKernels.h"
#include "dsp/VectorUnit.h"

FirInterpolator::FirInterpolator(const float* h, int length) {
    const std::vector<float> t = trimmed(h, length);
    halfBand = detectHalfBand(t);
    const int n = static_cast<int>(t.size());
    // Enough taps per phase for both halves: length 7 gives (10 & ~3) / 2 = 4, covering taps 0, 2,
    // 4 and 6.
    perPhase = ((n + 3) & ~3) / 2;
    setTaps(roundUpTo4(perPhase));
    phase0.resize(taps());
    phase1.resize(taps());
    for (int j = 0; j < taps(); ++j) {
        const int k = taps() - 1 - j;  // reversed: tap k weighs the sample k steps back
        const int even = 2 * k, odd = 2 * k + 1;
        // Doubling keeps unity gain after the inserted zeros; positions past the phase or the
        // trimmed length stay zero.
        phase0[j] = (k < perPhase && even < n) ? 2.0f * t[even] : 0.0f;
        phase1[j] = (k < perPhase && odd < n) ? 2.0f * t[odd] : 0.0f;
    }
    sparse0 = nonZeroTaps(phase0.data(), taps());
    sparse1 = nonZeroTaps(phase1.data(), taps());
}

void FirInterpolator::process(float* out, const float* in, int count) noexcept {
    if (count <= 0) return;
    const float* c0 = phase0.data();
    const float* c1 = phase1.data();
    const int n = taps();
#if QV_FIR_HAVE_SSE
    // The vector path takes precedence over the half-band one; per FirKernels both give the same
    // sums.
    if (VectorUnit::available()) {
        // Stride 1: one window per input sample, each yielding an even and an odd output from the
        // same samples.
        slide(in, count, 1, count,
              [&](const float* x, int i) { FirKernels::dotVector2(c0, c1, x, n, out[2 * i], out[2 * i + 1]); });
        return;
    }
#endif
    // Without the vector unit, half-band filters skip the taps missing from each phase's sparse
    // list.
    if (halfBand) {
        const int *nz0 = sparse0.data(), *nz1 = sparse1.data();
        const int count0 = static_cast<int>(sparse0.size()), count1 = static_cast<int>(sparse1.size());
        slide(in, count, 1, count, [&](const float* x, int i) {
            out[2 * i] = FirKernels::dotSparse(c0, nz0, count0, x);
            out[2 * i + 1] = FirKernels::dotSparse(c1, nz1, count1, x);
        });
    } else {
        slide(in, count, 1, count, [&](const float* x, int i) {
            out[2 * i] = FirKernels::dotScalar(c0, x, n);
            out[2 * i + 1] = FirKernels::dotScalar(c1, x, n);
        });
    }
}
