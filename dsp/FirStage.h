// dsp/FirStage.h: one 2x FIR stage of a resampler: coefficient preparation shared by both kinds,
// the history carried between blocks, and the sliding window over history and block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/AlignedFloats.h"

class FirStage {
public:
    virtual ~FirStage() = default;
    FirStage() = default;
    FirStage(const FirStage&) = delete;
    FirStage& operator=(const FirStage&) = delete;

    // Audio thread. count is the number of lower-rate samples (outputs of a decimator, inputs
    // of an interpolator); count may be 0. in and out must not overlap.
    virtual void process(float* out, const float* in, int count) noexcept = 0;

    // Every second tap outward from a non-negligible centre is zero: a kernel may skip them.
    bool isHalfBand() const noexcept { return halfBand; }
    // Taps per dot product, zero-padded at the front to a multiple of 4.
    int taps() const noexcept { return tapCount; }

protected:
    // Drops leading and trailing coefficients below 1e-10 in magnitude; never returns empty.
    static std::vector<float> trimmed(const float* h, int length);
    static bool detectHalfBand(const std::vector<float>& h);
    static int roundUpTo4(int n) { return (n + 3) & ~3; }
    // Indices of the non-zero entries of c[0 .. n-1], for the half-band kernel.
    static std::vector<int> nonZeroTaps(const float* c, int n);

    // Not for the audio thread: sizes the history (taps - 1 samples, zero) and the join buffer.
    void setTaps(int padded);

    // Calls fn(window, i) for positions i = 0 .. positions-1, where window points at taps()
    // consecutive samples of the stream (history, then in[0 .. inCount-1]) starting at
    // stream index i * stride. Then keeps the last taps() - 1 samples as the new history.
    template <class Fn>
    void slide(const float* in, int inCount, int stride, int positions, Fn&& fn) noexcept {
        const int held = tapCount - 1;
        float* h = history.data();
        float* j = join.data();
        // The first windows straddle history and block: join them (at most held samples of each).
        const int lead = std::min(inCount, held);
        std::memcpy(j, h, sizeof(float) * held);
        std::memcpy(j + held, in, sizeof(float) * lead);
        int i = 0;
        for (; i < positions && i * stride < held; ++i) fn(j + i * stride, i);
        for (; i < positions; ++i) fn(in + (i * stride - held), i);

        if (inCount >= held) {
            std::memcpy(h, in + inCount - held, sizeof(float) * held);
        } else {
            std::memmove(h, h + inCount, sizeof(float) * (held - inCount));
            std::memcpy(h + held - inCount, in, sizeof(float) * inCount);
        }
        // A NaN or infinity would otherwise ring through every later block.
        for (int k = 0; k < held; ++k)
            if (!std::isfinite(h[k])) h[k] = 0.0f;
    }

    bool halfBand = false;
    int tapCount = 4;
    AlignedFloats history;
    AlignedFloats join;
};
