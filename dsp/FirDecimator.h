// dsp/FirDecimator.h: a 2x decimating FIR stage; output n = sum h[m] x[2n - m], aligned with
// the even input samples.
#pragma once

#include <vector>

#include "dsp/FirStage.h"

class FirDecimator : public FirStage {
public:
    // Not for the audio thread. h[0 .. length-1]; the tap count is made odd.
    FirDecimator(const float* h, int length);

    // Audio thread. Reads 2 * count input samples and writes count outputs; count may be 0.
    void process(float* out, const float* in, int count) noexcept override;

private:
    AlignedFloats coefficients;  // reversed, zero-padded at the front to taps()
    std::vector<int> sparse;     // non-zero taps, for the half-band kernel
};
