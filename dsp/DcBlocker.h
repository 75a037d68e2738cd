// dsp/DcBlocker.h: keeps DC and sub-audio swings off one output channel; a fourth-order
// Butterworth high-pass at 15 Hz, two biquad sections designed for the sample rate in use.
#pragma once

#include <cstdint>

class DcBlocker {
public:
    // Fourth order: a 40 Hz bass loses 0.002 dB and 20 Hz 0.4 dB, while 5 Hz (a slow LFO's
    // sweep of a pulse width) falls by 38 dB and 2 Hz by 70 dB. A second-order filter cannot
    // keep 40 Hz within 0.5 dB and take 30 dB off 5 Hz at once.
    static constexpr double kCornerHz = 15.0;
    // Below this rate the corner moves down to a fixed fraction of it, so that the design
    // stays stable at any rate a host can set.
    static constexpr double kMaxCornerFraction = 0.1;

    DcBlocker() { setSampleRate(44100.0); }

    // Not concurrently with processBlock. Redesigns for rateHz (at least 1; NaN or lower rates
    // are ignored). The state is kept, so a change of rate does not click.
    void setSampleRate(double rateHz);
    // Audio thread. Filters in place; count may be 0. A non-finite input sample counts as
    // silence, and a state driven out of range by huge input starts again from silence.
    void processBlock(float* inOut, int count) noexcept;
    // Two channels' blockers at once, faster than two calls and with the same samples (l and
    // r are the same buffer or do not overlap).
    static void processPair(DcBlocker& left, float* l, DcBlocker& right, float* r, int count) noexcept;
    // Any thread but the audio thread's own, or between blocks: back to silence.
    void reset();

    // Magnitude response at hz, computed from the coefficients in use (for tests and docs).
    double gainAt(double hz) const;
    double sampleRate() const { return rate; }

private:
    // Transposed direct form II; double precision, because at high rates the poles sit within
    // 1e-4 of the unit circle, where float coefficients and state would not hold the corner.
    struct Section {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;
    };
    static constexpr int kSections = 2;

    struct Running;
    Section sections[kSections];
    double rate = 0.0;
};
