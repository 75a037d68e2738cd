// dsp/FirDesign.h: linear-phase FIR design by weighted least squares over bands of desired
// magnitude, the gaps between them left free. Runs at set-up time, never on the audio thread.
#pragma once

#include <functional>
#include <vector>

class FirDesign {
public:
    // A band of the design: [lowCycles, highCycles] in cycles per sample (0 .. 0.5), the
    // magnitude wanted there and how much its squared error weighs.
    struct Band {
        double lowCycles = 0.0;
        double highCycles = 0.0;
        std::function<double(double cycles)> desired;
        double weight = 1.0;
    };

    // Not for the audio thread (allocates). A symmetric filter of taps coefficients (made odd)
    // whose magnitude best meets the bands in the weighted least-squares sense; all zeros if
    // the bands leave the system singular.
    static std::vector<double> leastSquares(int taps, const std::vector<Band>& bands);

    // |H| of h[0 .. length-1] at cycles per sample.
    static double magnitude(const double* h, int length, double cycles);
    static double magnitude(const float* h, int length, double cycles);
    // Group delay of h[0 .. length-1] in samples near 0 Hz: sum n h[n] / sum h[n].
    static double lowFrequencyDelay(const float* h, int length);
};
