// dsp/FirInterpolator.h: a 2x interpolating FIR stage in polyphase form; the even outputs use
// the even coefficients, the odd outputs the odd ones, both doubled to make up for the zeros
// that upsampling inserts.
#pragma once

#include <vector>

#include "dsp/FirStage.h"

class FirInterpolator : public FirStage {
public:
    // Not for the audio thread. h[0 .. length-1].
    FirInterpolator(const float* h, int length);

    // Audio thread. Reads count input samples and writes 2 * count outputs; count may be 0.
    void process(float* out, const float* in, int count) noexcept override;

    // Taps per phase before padding: ((length + 3) rounded down to a multiple of 4) / 2.
    int phaseTaps() const noexcept { return perPhase; }

private:
    int perPhase = 1;
    AlignedFloats phase0;  // h[0], h[2], ... doubled, reversed, zero-padded at the front
    AlignedFloats phase1;  // h[1], h[3], ...
    std::vector<int> sparse0, sparse1;
};
