// dsp/FirStage.cpp: coefficient preparation shared by the decimator and the interpolator.
#include "dsp/FirStage.h"

std::vector<float> FirStage::trimmed(const float* h, int length) {
    constexpr float kNegligible = 1e-10f;
    int first = 0, last = length - 1;
    if (h) {
        while (first <= last && std::fabs(h[first]) < kNegligible) ++first;
        while (last >= first && std::fabs(h[last]) < kNegligible) --last;
    }
    // A null pointer, or every tap below 1e-10 in magnitude, leaves a single zero tap.
    if (!h || first > last) return {0.0f};  // nothing left: a stage that outputs silence
    return std::vector<float>(h + first, h + last + 1);
}

bool FirStage::detectHalfBand(const std::vector<float>& h) {
    const int n = static_cast<int>(h.size());
    if (n < 7 || n % 2 == 0) return false;  // needs a centre tap
    const int centre = n / 2;
    if (std::fabs(h[centre]) < 1e-10f) return false;
    // Only the even offsets from the centre must be exactly zero; the odd offsets may hold
    // anything.
    for (int k = 2; centre - k >= 0; k += 2)
        if (h[centre - k] != 0.0f || h[centre + k] != 0.0f) return false;
    return true;
}

std::vector<int> FirStage::nonZeroTaps(const float* c, int n) {
    // Indices come out ascending, so a kernel walks the taps in order.
    std::vector<int> taps;
    for (int j = 0; j < n; ++j)
        if (c[j] != 0.0f) taps.push_back(j);
    return taps;
}

void FirStage::setTaps(int padded) {
    tapCount = padded;
    // A window needs taps - 1 earlier samples; join holds that history followed by up to as many
    // block samples.
    history.resize(padded - 1);
    join.resize(2 * (padded - 1));
}
