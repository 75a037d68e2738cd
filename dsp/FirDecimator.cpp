// dsp/FirDecimator.cpp: decimator coefficient layout and its scalar, half-band and vector loops.
#include "dsp/FirDecimator.h"

#include "dsp/FirKernels.h"
#include "dsp/VectorUnit.h"

FirDecimator::FirDecimator(const float* h, int length) {
    const std::vector<float> t = trimmed(h, length);
    halfBand = detectHalfBand(t);
    const int n = static_cast<int>(t.size());
    const int odd = n | 1;  // an even count gets a trailing zero tap
    setTaps(roundUpTo4(odd));
    coefficients.resize(taps());
    // Reversed, so a dot product runs forward over the samples; the padding lands in front.
    for (int j = 0; j < taps(); ++j) {
        const int m = taps() - 1 - j;
        coefficients[j] = m < n ? t[m] : 0.0f;
    }
    sparse = nonZeroTaps(coefficients.data(), taps());
}

void FirDecimator::process(float* out, const float* in, int count) noexcept {
    if (count <= 0) return;
    const float* c = coefficients.data();
    const int n = taps();
#if QV_FIR_HAVE_SSE
    if (VectorUnit::available()) {
        slide(in, 2 * count, 2, count, [&](const float* x, int i) { out[i] = FirKernels::dotVector(c, x, n); });
        return;
    }
#endif
    if (halfBand) {
        const int* nz = sparse.data();
        const int nzCount = static_cast<int>(sparse.size());
        slide(in, 2 * count, 2, count,
              [&](const float* x, int i) { out[i] = FirKernels::dotSparse(c, nz, nzCount, x); });
    } else {
        slide(in, 2 * count, 2, count, [&](const float* x, int i) { out[i] = FirKernels::dotScalar(c, x, n); });
    }
}
