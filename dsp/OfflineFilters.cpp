// dsp/OfflineFilters.cpp: a weighted least-squares design against the live filter's magnitude.
#include "dsp/OfflineFilters.h"

#include "dsp/FirDesign.h"

namespace {
// The passband is matched a little past its nominal edge, so the fit holds right up to it.
constexpr double kMatchMargin = 0.004;
// Stopband error weighs 100 times the passband's: ~110 dB down with 99 taps, while the
// passband follows the live filter within a few thousandths of a dB.
constexpr double kStopWeight = 100.0;
}  // namespace

std::vector<float> OfflineFilters::design(const float* live, int liveLength) {
    std::vector<FirDesign::Band> bands(2);
    bands[0].lowCycles = 0.0;
    bands[0].highCycles = kMatchCycles + kMatchMargin;
    bands[0].desired = [live, liveLength](double f) { return FirDesign::magnitude(live, liveLength, f); };
    bands[0].weight = 1.0;
    bands[1].lowCycles = kStopCycles;
    bands[1].highCycles = 0.5;
    bands[1].desired = [](double) { return 0.0; };
    bands[1].weight = kStopWeight;
    const std::vector<double> h = FirDesign::leastSquares(kTaps, bands);
    return std::vector<float>(h.begin(), h.end());
}
