// dsp/OfflineFilters.h: the offline path's 2x decimator and interpolator, designed at set-up
// time from the live tables: the same magnitude as the live filter up to 18 kHz (at a 44.1 kHz
// host rate), at least 100 dB down from 24.1 kHz, where an alias would fold back below 20 kHz.
#pragma once

#include <vector>

class OfflineFilters {
public:
    static constexpr int kTaps = 99;  // linear phase: 49 doubled-rate samples of delay
    // Band edges as fractions of the doubled rate: 18 kHz and 24.1 kHz at 88.2 kHz. At higher
    // host rates both lie further below the audible limit they protect, so one design serves.
    static constexpr double kMatchCycles = 18000.0 / 88200.0;
    static constexpr double kStopCycles = 24100.0 / 88200.0;

    // Not for the audio thread (allocates). A table of kTaps coefficients for a resampler stage
    // whose magnitude follows that of live[0 .. liveLength-1] below kMatchCycles.
    static std::vector<float> design(const float* live, int liveLength);
    // The design's delay in doubled-rate samples.
    static constexpr int delay() { return kTaps / 2; }
};
